// Numbers as text, checked against an independent reading: for any finite single, the text reads
// back to the value's exact decimal expansion rounded half up to 7 significant digits, written in
// fixed notation exactly when that needs no more than 7 places, and in exponent notation otherwise.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// Exact decimal digits of a non-negative finite float, by big-integer arithmetic in base 10^9:
// returns the digit string and the power of ten of its last digit.
std::pair<std::string, int> exactDecimal(float value) {
  int binaryExponent = 0;
  const float fraction = std::frexp(value, &binaryExponent);
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  std::vector<uint32_t> limbs = {static_cast<uint32_t>(mantissa % 1000000000u), static_cast<uint32_t>(mantissa / 1000000000u)};
  auto multiply = [&limbs](uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(product % 1000000000u);
      carry = product / 1000000000u;
    }
    while (carry) {
      limbs.push_back(static_cast<uint32_t>(carry % 1000000000u));
      carry /= 1000000000u;
    }
  };
  int decimalExponent = 0;
  if (binaryExponent >= 0) {
    for (int i = 0; i < binaryExponent; ++i) multiply(2);
  } else {
    for (int i = 0; i < -binaryExponent; ++i) multiply(5);  // m / 2^k = m * 5^k / 10^k
    decimalExponent = binaryExponent;
  }
  std::string digits;
  for (size_t i = limbs.size(); i-- > 0;) {
    char chunk[16];
    std::snprintf(chunk, sizeof chunk, digits.empty() ? "%u" : "%09u", limbs[i]);
    digits += chunk;
  }
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  return {digits, decimalExponent};
}

// Rounds half up to 7 significant digits and drops trailing zeros.
std::pair<std::string, int> roundToSeven(std::string digits, int exponent) {
  if (digits.size() > 7) {
    const bool up = digits[7] >= '5';
    exponent += static_cast<int>(digits.size()) - 7;
    digits.resize(7);
    if (up) {
      int i = 6;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i < 0) digits.insert(digits.begin(), '1'); else ++digits[static_cast<size_t>(i)];
      if (digits.size() > 7) {
        digits.resize(7);
        ++exponent;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (digits == "0") exponent = 0;
  return {digits, exponent};
}

[[noreturn]] void fault(const char* what, float value, const std::string& text) {
  std::fprintf(stderr, "%s: value %.9g gave \"%s\"\n", what, static_cast<double>(value), text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, 4);
  if (!std::isfinite(value)) return 0;
  const std::string text = console::Console::numberText(value);
  if (console::Console::formatNumber(value) != text + " ") fault("formatNumber is not numberText and a blank", value, text);
  if (text.empty() || text[0] != (value < 0 ? '-' : ' ')) fault("sign", value, text);

  // Read the text back: digits with an optional point, then an optional exponent.
  const std::string body = text.substr(1);
  const size_t e = body.find('E');
  const std::string mantissa = body.substr(0, e);
  int exponent = 0;
  if (e != std::string::npos) {
    if (e + 4 > body.size() || (body[e + 1] != '+' && body[e + 1] != '-')) fault("exponent form", value, text);
    exponent = std::atoi(body.c_str() + e + 1);
    const size_t expDigits = body.size() - e - 2;
    if (expDigits != (std::abs(exponent) >= 100 ? 3u : 2u)) fault("exponent digits", value, text);
  }
  const size_t point = mantissa.find('.');
  std::string digits = mantissa;
  if (point != std::string::npos) {
    digits.erase(point, 1);
    exponent -= static_cast<int>(mantissa.size() - point - 1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) fault("digits", value, text);
  const size_t first = digits.find_first_not_of('0');
  std::string significant = first == std::string::npos ? "0" : digits.substr(first);
  while (significant.size() > 1 && significant.back() == '0') {
    significant.pop_back();
    ++exponent;
  }
  if (significant == "0") exponent = 0;

  auto [exactDigits, exactExponent] = exactDecimal(std::fabs(value));
  auto [expectedDigits, expectedExponent] = roundToSeven(exactDigits, exactExponent);
  if (significant != expectedDigits || exponent != expectedExponent) fault("value", value, text);

  // The form: fixed exactly when |e| <= 7 and e + n <= 7; no zero before the point.
  const int n = static_cast<int>(expectedDigits.size());
  const bool fixed = std::abs(expectedExponent) <= 7 && expectedExponent + n <= 7;
  if (fixed != (e == std::string::npos)) fault("notation", value, text);
  if (fixed && mantissa.size() > 1 && mantissa[0] == '0') fault("leading zero", value, text);
  if (!fixed && (mantissa[0] == '0' || (point != std::string::npos && point != 1))) fault("exponent mantissa", value, text);
  return 0;
}
