// Random numbers: a 24-bit linear congruential generator, seeded from the bytes of a double.
#include <cstring>

#include "console/console.h"

namespace console {

namespace {
constexpr uint32_t kStateMask = 0xFFFFFF;
constexpr uint64_t kMultiplier = 0xFD43FD;
constexpr uint64_t kIncrement = 0xC39EC3;
}  // namespace

void Console::randomize(double seed) {
  // The words w0-w3 of the double's little-endian bytes: w2 and w3 are its upper 32 bits.
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);  // std::bit_cast is missing from some standard libraries
  const auto w2 = static_cast<uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<uint32_t>((bits >> 48) & 0xFFFF);
  randomState_ = (randomState_ & 0xFF) | ((w2 ^ w3) << 8);
}

float Console::rnd() {
  randomState_ = static_cast<uint32_t>((randomState_ * kMultiplier + kIncrement) & kStateMask);
  return static_cast<float>(randomState_) / 16777216.0f;
}

}  // namespace console
