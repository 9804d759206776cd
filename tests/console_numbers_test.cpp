// Numbers as text and the random numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "tests/support/test_platform.h"

namespace {

using console::Console;

TEST(NumberText, FixedAndExponentNotation) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {500.0f, " 500"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {-3.0f, "-3"},
      {1.5f, " 1.5"},
      {0.05f, " .05"},  // exactly 0.0500000007...: no zero before the point
      {-0.5f, "-.5"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {23328000.0f, " 2.3328E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {1234567.0f, " 1234567"},
      {123456.7f, " 123456.7"},
      {1e-7f, " .0000001"},      // e = -7: still fixed
      {1.5e-7f, " 1.5E-07"},     // e = -8
      {1.2e-6f, " .0000012"},
      {1e-8f, " 1E-08"},
      {3.0e38f, " 3E+38"},
      {1.0e-45f, " 1.401298E-45"},  // the smallest single, and an exponent of two digits
      {1.0e-40f, " 9.999946E-41"},  // a subnormal: 9.99994610...E-41
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Console::numberText(c.value), c.text) << c.value;
    EXPECT_EQ(Console::formatNumber(c.value), std::string(c.text) + " ") << c.value;
  }
}

// The rounding works on the exact decimal value, half up, with carries through the digits.
TEST(NumberText, RoundsTheExactValueHalfUpWithCarries) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {10000005.0f, " 1.000001E+07"},  // a tie: half up, where half to even would give 1E+07
      {12345665.0f, " 1.234567E+07"},
      {12345675.0f, " 1.234568E+07"},
      {16777215.0f, " 1.677722E+07"},
      {0.99999994f, " .9999999"},  // 0.99999994039...: the 8th digit 4 keeps
      {0.9999999f, " .9999999"},   // 0.99999988079...: rounds up in the 7th digit only
      // Carries through all seven digits into one more place:
      {0.01f, " .01"},             // 0.0099999997764...
      {1e-4f, " .0001"},           // 0.0000999999974...
      {1e-6f, " .000001"},         // 0.0000009999999974...
      {1e-9f, " 1E-09"},           // 0.00000000099999997...
      {1e11f, " 1E+11"},           // 99999997952
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Console::numberText(c.value), c.text) << static_cast<double>(c.value);
  }
}

struct RandomNumbers : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
};

TEST_F(RandomNumbers, SequenceFromTheStartState) {
  EXPECT_EQ(console.randomState(), 0x050000u);
  const char* expected[] = {" .7055475", " .533424", " .5795186", " .2895625", " .301948"};
  for (const char* text : expected) EXPECT_EQ(Console::numberText(console.rnd()), text);
}

TEST_F(RandomNumbers, RandomizeReplacesBits8To23WithTheUpperWordsOfTheSeed) {
  struct Case {
    double seed;
    uint32_t upperWords;  // w2 XOR w3 of the double's bytes
  };
  const Case cases[] = {
      {0.0, 0x0000},
      {1.0, 0x3FF0},           // 3FF00000 00000000
      {-2.0, 0xC000},          // C0000000 00000000
      {43234.56, 0x40E5 ^ 0x1C51},  // 40E51C51 EB851EB8: w3 w2 w1 w0
  };
  for (const Case& c : cases) {
    console.rnd();
    const uint32_t low = console.randomState() & 0xFF;
    console.randomize(c.seed);
    EXPECT_EQ(console.randomState(), (c.upperWords << 8) | low) << c.seed;
  }
}

TEST_F(RandomNumbers, TheSameSeedAndEarlierStateGiveTheSameSequence) {
  // The states as whole numbers (rnd() x 2^24), worked out by hand from the generator's formula:
  // three draws from the start state 0x050000, then the seed's words w2 XOR w3 in bits 8-23.
  const std::vector<float> afterThreeDraws = {3212996, 11573879, 5532510, 3232937, 11633864, 10236011};
  const auto draws = [](console::Console& numbers, int before, double seed, size_t count) {
    for (int i = 0; i < before; ++i) numbers.rnd();
    numbers.randomize(seed);
    std::vector<float> states;
    for (size_t i = 0; i < count; ++i) states.push_back(numbers.rnd() * 16777216.0f);
    return states;
  };
  testing_support::TestPlatform otherPlatform;
  console::Host otherHost{otherPlatform};
  console::Console other{otherHost};
  EXPECT_EQ(draws(console, 3, 51234.5, 6), afterThreeDraws);
  EXPECT_EQ(draws(other, 3, 51234.5, 6), afterThreeDraws);
  // The earlier state's low byte stays: the same seed without the three draws goes elsewhere.
  testing_support::TestPlatform freshPlatform;
  console::Host freshHost{freshPlatform};
  console::Console fresh{freshHost};
  EXPECT_EQ(draws(fresh, 0, 51234.5, 3), (std::vector<float>{1668035, 15601530, 10999893}));
  // A different seed gives a different sequence.
  testing_support::TestPlatform seededPlatform;
  console::Host seededHost{seededPlatform};
  console::Console seeded{seededHost};
  EXPECT_EQ(draws(seeded, 3, 51235.5, 1), std::vector<float>{11626180});
}

}  // namespace
