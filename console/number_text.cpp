// Numbers as text: the exact decimal value of the single, rounded half up to 7 significant digits,
// shown in fixed notation when it fits in 7 places and in exponent notation otherwise.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

namespace {

// A whole number as decimal digits, least significant first.
using Digits = std::vector<uint8_t>;

void multiplyBy(Digits& digits, unsigned factor) {
  unsigned carry = 0;
  for (uint8_t& d : digits) {
    const unsigned product = d * factor + carry;
    d = static_cast<uint8_t>(product % 10);
    carry = product / 10;
  }
  while (carry) {
    digits.push_back(static_cast<uint8_t>(carry % 10));
    carry /= 10;
  }
}

// |value| = digits (most significant first) x 10^exponent, exactly.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal exactDecimal(float magnitude) {
  // A whole number is its own exact decimal; the rounding below drops the trailing zeros that the
  // long way gives it, so both ways end in the same text.
  if (magnitude < 0x1p63f && std::trunc(magnitude) == magnitude) {
    return {std::to_string(static_cast<uint64_t>(magnitude)), 0};
  }
  int binaryExponent = 0;
  const float fraction = std::frexp(magnitude, &binaryExponent);
  // A single has 24 significant bits: magnitude = mantissa x 2^(binaryExponent - 24).
  auto mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  int power = binaryExponent - 24;
  Digits digits;
  for (; mantissa; mantissa /= 10) digits.push_back(static_cast<uint8_t>(mantissa % 10));
  Decimal result;
  if (power >= 0) {
    for (int i = 0; i < power; ++i) multiplyBy(digits, 2);
  } else {
    // m x 2^-k = m x 5^k x 10^-k.
    for (int i = 0; i < -power; ++i) multiplyBy(digits, 5);
    result.exponent = power;
  }
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) result.digits.push_back(static_cast<char>('0' + *it));
  return result;
}

constexpr size_t kSignificantDigits = 7;

// Rounds to 7 significant digits, the 8th digit 5 or more rounding up, then drops trailing zeros.
Decimal roundedDecimal(Decimal d) {
  if (d.digits.size() > kSignificantDigits) {
    const bool roundUp = d.digits[kSignificantDigits] >= '5';
    d.exponent += static_cast<int>(d.digits.size() - kSignificantDigits);
    d.digits.resize(kSignificantDigits);
    if (roundUp) {
      int i = static_cast<int>(d.digits.size()) - 1;
      for (; i >= 0 && d.digits[static_cast<size_t>(i)] == '9'; --i) d.digits[static_cast<size_t>(i)] = '0';
      if (i >= 0) {
        ++d.digits[static_cast<size_t>(i)];
      } else {
        d.digits.insert(d.digits.begin(), '1');
      }
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

std::string digitsText(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  const int placesBeforePoint = e + n;
  if (std::abs(e) <= 7 && placesBeforePoint <= 7) {
    if (placesBeforePoint >= 1) {
      if (placesBeforePoint >= n) return d.digits + std::string(static_cast<size_t>(placesBeforePoint - n), '0');
      return d.digits.substr(0, static_cast<size_t>(placesBeforePoint)) + "." +
             d.digits.substr(static_cast<size_t>(placesBeforePoint));
    }
    return "." + std::string(static_cast<size_t>(-placesBeforePoint), '0') + d.digits;
  }
  std::string text(1, d.digits[0]);
  if (n > 1) text += "." + d.digits.substr(1);
  const int powerOfTen = e + n - 1;
  text += powerOfTen < 0 ? "E-" : "E+";
  std::string power = std::to_string(std::abs(powerOfTen));
  if (power.size() < 2) power.insert(power.begin(), '0');
  return text + power;
}

}  // namespace

std::string Console::numberText(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  // Never produced by the game; shown plainly rather than expanded.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return sign + "Inf";
  const float magnitude = std::fabs(value);
  if (magnitude == 0) return sign + "0";
  return sign + digitsText(roundedDecimal(exactDecimal(magnitude)));
}

std::string Console::formatNumber(float value) { return numberText(value) + " "; }

}  // namespace console
