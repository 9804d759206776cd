#pragma once
// CRC-32 (polynomial 0xEDB88320, reflected, starting and ending with all bits set): the checksum of
// PNG chunks and of the recording format's chunks.
#include <cstdint>
#include <span>

namespace platform::shared {

uint32_t crc32(std::span<const uint8_t> bytes);

}  // namespace platform::shared
