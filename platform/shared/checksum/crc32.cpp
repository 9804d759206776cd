/*
 * Computes a CRC-32 one byte at a time, using a table that holds the result of eight bit steps for
 * each byte value.
 */
#include "platform/shared/checksum/crc32.h"

#include <array>

namespace platform::shared {

namespace {

std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
  // Built once, on the first call. Empty input returns 0.
  static const std::array<uint32_t, 256> table = makeTable();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace platform::shared
