// The PNG encoder for builds without libpng: the image data in deflate's stored blocks (no
// compression), which every PNG reader takes. A 640 x 400 picture is 769 KB this way.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/shared/checksum/crc32.h"
#include "platform/shared/png/png_writer.h"

namespace picture {

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, platform::shared::crc32(std::span<const uint8_t>(out).subspan(typeStart)));
}

}  // namespace

bool encodePngStored(std::FILE* file, const Image& image, std::string& error) {
  // The raw scan lines, each led by filter type 0.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.height) * (static_cast<size_t>(image.width) * 3 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const Rgb& pixel = image.at(x, y);
      raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b});
    }
  }
  // A zlib stream of stored blocks of at most 65535 bytes, then the Adler-32 of the raw data.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  size_t position = 0;
  do {
    const size_t length = std::min<size_t>(65535, raw.size() - position);
    const bool last = position + length == raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.insert(zlib.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(position),
                raw.begin() + static_cast<std::ptrdiff_t>(position + length));
    position += length;
  } while (position < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(zlib, (b << 16) | a);

  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(image.width));
  putBigEndian(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", zlib);
  putChunk(out, "IEND", {});
  if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
    error = "short write";
    return false;
  }
  return true;
}

}  // namespace picture
