// Tests of number_text, to_number and round_half_even.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace vx {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(NumberText, Table) {
  struct Row {
    float input;
    const char* expected;
  };
  const Row rows[] = {
      // Plain form: sign blank, no trailing zeros or point, no zero before it.
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.5f, " .5"},
      {0.25f, " .25"},
      {2.5f, " 2.5"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {-7.0f, "-7"},
      {12.0f, " 12"},
      {100.0f, " 100"},
      {65535.0f, " 65535"},
      {1000000.0f, " 1000000"},
      {1234567.0f, " 1234567"},
      {3.14159265f, " 3.141593"},
      {-3.14159265f, "-3.141593"},
      {1234.5678f, " 1234.568"},
      {0.1f, " .1"},
      {-0.75f, "-.75"},
      // Rounding of the exact binary value; an exact tie goes to the even digit.
      {1234567.5f, " 1234568"},
      {1234568.5f, " 1234568"},
      {std::nextafter(1.0f, 0.0f), " .9999999"},
      {999999.9375f, " 999999.9"},
      {99999.9921875f, " 99999.99"},
      {9.99999905f, " 9.999999"},
      // Rounding up across a power of ten: 0.01f is 0.0099999998 in binary.
      {0.01f, " .01"},
      {std::nextafter(0.01f, 0.0f), " .009999999"},
      {std::nextafter(1e-16f, 0.0f), " 1.000000E-16"},
      // Upper threshold: below 10000000 plain, from it on exponent form.
      {9999999.0f, " 9999999"},
      {-9999999.0f, "-9999999"},
      {9999999.4f, " 9999999"},
      {9999999.6f, " 1.000000E+07"},  // the float is 10000000
      {1e7f, " 1.000000E+07"},
      {-1e7f, "-1.000000E+07"},
      {16777216.0f, " 1.677722E+07"},
      {123456789.0f, " 1.234568E+08"},
      {-1.5e10f, "-1.500000E+10"},
      {1e38f, " 1.000000E+38"},
      // Lower threshold: .001 plain, below it exponent form.
      {0.001f, " .001"},
      {-0.001f, "-.001"},
      {0.0012345678f, " .001234568"},
      {std::nextafter(0.001f, 0.0f), " 9.999999E-04"},
      {0.00099999f, " 9.999900E-04"},
      {0.0005f, " 5.000000E-04"},
      {-0.0005f, "-5.000000E-04"},
      {1e-10f, " 1.000000E-10"},
      // Ends of the float range; infinity prints as the largest finite value.
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {kInf, " 3.402823E+38"},
      {-kInf, "-3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {FLT_TRUE_MIN, " 1.401298E-45"},
      {-FLT_TRUE_MIN, "-1.401298E-45"},
      {std::numeric_limits<float>::quiet_NaN(), " 0"},
      {-std::numeric_limits<float>::quiet_NaN(), " 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "input " << std::hexfloat << row.input);
    EXPECT_EQ(number_text(row.input), row.expected);
  }
}

TEST(ToNumber, Table) {
  struct Row {
    std::string input;
    float expected;
  };
  const std::string zeros250(250, '0');
  const Row rows[] = {
      // No number gives 0.
      {"", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"-.", 0.0f},
      {"--5", 0.0f},
      {"+-5", 0.0f},
      {"e5", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {"0x10", 0.0f},
      {"\r7", 0.0f},  // only blank, tab and line feed are skipped
      {"\xC3\xA9" "5", 0.0f},
      // Digits, point, sign; the first other character ends the number.
      {"12abc", 12.0f},
      {"0", 0.0f},
      {"-0", 0.0f},
      {"7", 7.0f},
      {"+5", 5.0f},
      {"-5", -5.0f},
      {"1.5", 1.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-.25", -0.25f},
      {"007.50", 7.5f},
      {"1.2.3", 1.2f},
      {"1,5", 1.0f},
      {"3-4", 3.0f},
      {std::string("1\0" "2", 3), 1.0f},
      // Blanks, tabs and line feeds are skipped anywhere.
      {" 1 2", 12.0f},
      {"- 5", -5.0f},
      {"\t\n 7", 7.0f},
      {" 1 . 5 e 2 ", 150.0f},
      {"1 e - 2", 0.01f},
      // Exponents: E or D, either case, optional sign; without digits ignored.
      {"1e3", 1000.0f},
      {"1E+3", 1000.0f},
      {"1d3", 1000.0f},
      {"1D-2", 0.01f},
      {"2.5e-1", 0.25f},
      {".5E1", 5.0f},
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"1e-x", 1.0f},
      {"1ee2", 1.0f},
      {"1e0000000000000000000002", 100.0f},
      {"0e999999", 0.0f},
      // Correct rounding to single precision.
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // tie: to even
      {"16777219", 16777220.0f},
      {"16777217.000000000000000001", 16777218.0f},
      {"16777217" + zeros250 + "1e-251", 16777218.0f},  // beyond the kept digits
      {"16777217" + zeros250 + "e-250", 16777216.0f},
      {"12345678901234567890", 12345678901234567890.0f},
      {"0." + zeros250 + "1e250", 0.1f},
      {"1" + zeros250 + "e-250", 1.0f},
      // Range: beyond it clamped, below it the denormal or 0.
      {"3.4028235e38", FLT_MAX},
      {"3.4028236e38", FLT_MAX},
      {"1e39", FLT_MAX},
      {"-1e39", -FLT_MAX},
      {"1e400", FLT_MAX},
      {"1e99999999999999999999", FLT_MAX},
      {std::string(1000, '9'), FLT_MAX},
      {"1.17549435e-38", FLT_MIN},
      {"1e-45", FLT_TRUE_MIN},
      {"7e-46", 0.0f},
      {"1e-46", 0.0f},
      {"1e-50", 0.0f},
      {"1e-99999999999999999999", 0.0f},
      // Hexadecimal and octal.
      {"&H10", 16.0f},
      {"&hff", 255.0f},
      {"&HfF", 255.0f},
      {"&HFFFFFF", 16777215.0f},
      {"&HFFFFFFFF", 4294967296.0f},
      {"&H1000001", 16777216.0f},  // tie: to even
      {"&H1000003", 16777220.0f},
      {"&H10000010000000000000001", 0x1.000002p+88f},  // sticky past 64 bits
      {"&H" + std::string(40, 'F'), FLT_MAX},
      {"&H" + std::string(1000, '0') + "7", 7.0f},
      {"&H", 0.0f},
      {"&HG", 0.0f},
      {"&H1G", 1.0f},
      {"&H1.5", 1.0f},
      {" & H 1 0", 16.0f},
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"&17", 15.0f},
      {"&18", 1.0f},
      {"&9", 0.0f},
      {"&", 0.0f},
      {"&-1", 0.0f},
      {"-&H10", 0.0f},
      {"&O" + std::string(100, '7'), FLT_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("input \"" + row.input.substr(0, 40) + "\"");
    EXPECT_EQ(to_number(row.input), row.expected);
  }
}

TEST(ToNumber, ToleratesAnyBytes) {
  std::mt19937 gen(7);
  const char alphabet[] = "0123456789012345678901234567890+-.eEdDhHoO& \t\nxF\0\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string text(i % 4 ? gen() % 24 : gen() % 400, ' ');  // long: past the kept digits
    for (char& c : text) c = alphabet[gen() % (sizeof alphabet - 1)];
    const float v = to_number(text);
    ASSERT_FALSE(std::isnan(v) || std::isinf(v)) << text;
  }
}

TEST(RoundHalfEven, Table) {
  struct Row {
    float input;
    long expected;
  };
  const Row rows[] = {
      {0.0f, 0},           {-0.0f, 0},          {0.4f, 0},
      {0.5f, 0},           {0.6f, 1},           {1.5f, 2},
      {2.5f, 2},           {3.5f, 4},           {-0.5f, 0},
      {-1.5f, -2},         {-2.5f, -2},         {-3.5f, -4},
      {-0.6f, -1},         {2.4999998f, 2},     {7.0f, 7},
      {-7.0f, -7},         {8388609.0f, 8388609}, {16777216.0f, 16777216},
      {1e9f, 1000000000},  {-1e9f, -1000000000},
      {999999936.0f, 999999936},                // the float just below 1e9
      {1e10f, 1000000000}, {-1e30f, -1000000000},
      {kInf, 1000000000},  {-kInf, -1000000000},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {FLT_TRUE_MIN, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "input " << row.input);
    EXPECT_EQ(round_half_even(row.input), row.expected);
  }
}

// True when the text has one of the two forms: plain (no zero before the
// point, no trailing zero or point, at most 7 digits) or d.ddddddE±xx.
bool well_formed(const std::string& t) {
  if (t.size() < 2 || (t[0] != ' ' && t[0] != '-')) return false;
  const std::string body = t.substr(1);
  if (body.size() == 12 && body[1] == '.' && body[8] == 'E' &&
      (body[9] == '+' || body[9] == '-')) {
    return body.find_first_not_of("0123456789", 10) == std::string::npos &&
           body[0] >= '1' && body[0] <= '9' &&
           body.substr(2, 6).find_first_not_of("0123456789") == std::string::npos;
  }
  if (body == "0") return true;
  if (body.find_first_not_of("0123456789.") != std::string::npos) return false;
  const size_t point = body.find('.');
  if (point != std::string::npos &&
      (body.find('.', point + 1) != std::string::npos || body.back() == '0' ||
       body.back() == '.'))
    return false;
  if (body[0] == '0') return false;
  const size_t first = body.find_first_not_of("0.");
  size_t digits = 0;
  for (size_t i = first; i < body.size(); ++i) digits += body[i] != '.';
  return digits <= 7;
}

// to_number(number_text(x)) is the float nearest to x's 7-digit decimal,
// which lies within half a unit of the 7th digit of x.
TEST(NumberText, RoundTrip) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> decade(-3.5, 7.5);
  for (int i = 0; i < 6000; ++i) {
    float x;
    if (i % 2 == 0) {  // any finite bit pattern
      std::uint32_t bits = gen();
      std::memcpy(&x, &bits, sizeof x);
      if (!std::isfinite(x)) continue;
    } else {  // around and inside the plain range
      x = static_cast<float>(std::pow(10.0, decade(gen)) * (gen() % 2 ? 1 : -1));
    }
    const std::string text = number_text(x);
    SCOPED_TRACE(testing::Message() << std::hexfloat << x << " as " << text);
    ASSERT_TRUE(well_formed(text));
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%.6e", static_cast<double>(x));
    const float back = to_number(text);
    EXPECT_EQ(back, std::strtof(decimal, nullptr));
    if (x != 0.0f) {
      const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 6);
      EXPECT_LE(std::fabs(static_cast<double>(back) - x), 0.5 * unit + std::fabs(x) * 1e-7);
    }
  }
}

// The texts of whole numbers below 10000000 are told by their form alone:
// exactly those that number_text writes for such a number.
TEST(NumberText, WholeNumberTextsAreToldByTheirForm) {
  for (int i = -9999999; i <= 9999999; i += (i > -1000 && i < 1000) ? 1 : 997) {
    SCOPED_TRACE(i);
    const std::string text = number_text(static_cast<float>(i));
    EXPECT_TRUE(is_whole_number_text(text));
    EXPECT_EQ(to_number(text), static_cast<float>(i));
  }
  for (const char* text : {" 9999999", "-9999999", " 0", " 1", "-1"}) EXPECT_TRUE(is_whole_number_text(text)) << text;
  const char* others[] = {"", " ", "-", "0", "5", " 05", "-0", " 00", " 5.0", " 5 ", "+5", " 1E+07",
                          " 10000000", "- 5", " 5x", "\t5", " &H5", " .5", "-.5"};
  for (const char* text : others) {
    EXPECT_FALSE(is_whole_number_text(text)) << text;
    const float x = to_number(text);
    // None of them is the text number_text writes for a whole number.
    const bool whole = std::fabs(x) < 1e7f && std::trunc(x) == x;
    EXPECT_FALSE(whole && number_text(x) == text) << text;
  }
}

}  // namespace
}  // namespace vx
