#include "language/calculator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Two symbols: START at 1000H and the odd name 12AB (a text that starts with
// a digit but is no number is a symbol name).
int16_t lookup(const char* name, uint32_t* value) {
  if (std::strcmp(name, "START") == 0) return *value = 0x1000, 1;
  if (std::strcmp(name, "MAIN.LOOP") == 0) return *value = 0x20, 1;
  if (std::strcmp(name, "12AB") == 0) return *value = 7, 1;
  return 0;
}

struct Case {
  const char* text;
  uint32_t value;
};

TEST(Calculator, EvaluatesWellFormedExpressions) {
  const Case cases[] = {
      {"10+20", 30},                   // decimal by default
      {"-1", 0xFFFFFFFF},              // unary minus
      {"+5", 5},                       // unary plus
      {"1FH*2", 0x3E},                 // hexadecimal suffix
      {"1fh", 0x1F},                   // suffixes in any case
      {"101B", 5},                     // binary
      {"17O", 15},                     // octal with O
      {"17Q", 15},                     // octal with Q
      {"99D", 99},                     // explicit decimal
      {"0FFFFFFFFH", 0xFFFFFFFF},      // the largest number
      {"'A'", 0x41},                   // one character
      {"'AB'", 0x4142},                // two characters
      {"''''", 0x27},                  // a doubled quote is one quote
      {"' '", 0x20},                   // a blank inside quotes is kept
      {"' A'", 0x2041},                //   and counts as a character
      {"1 + 2 * 3", 7},                // blanks are dropped; * before +
      {"(1+2)*3", 9},                  // parentheses first
      {"((((5))))", 5},                // nested parentheses
      {"10-4-3", 3},                   // same level: left to right
      {"100/10/5", 2},                 // left to right again
      {"-7/2", 0xFFFFFFFD},            // signed division truncates toward 0
      {"7.MOD.3", 1},                  // remainder
      {"-7.mod.3", 0xFFFFFFFF},        // signed, in any case
      {"1<<4", 16},                    // shift left
      {"-1>>28", 0xF},                 // shift right is unsigned
      {"1<<256", 1},                   // only the low 8 bits count: 256 is 0
      {"1<<32", 0},                    // a shift of 32 or more gives 0
      {"0F0H&3CH", 0x30},              // and
      {"0F0H|0FH", 0xFF},              // or
      {"0FFH^0FH", 0xF0},              // exclusive or
      {"~0", 0xFFFFFFFF},              // not
      {"~1+1", 0xFFFFFFFD},            // ~ binds looser than +: ~(1+1)
      {"~1&3", 2},                     // and tighter than &: (~1)&3
      {"1|2&3", 3},                    // & before |
      {"1^3|4", 6},                    // | and ^ share a level: left to right
      {"1+~1", 0xFFFFFFFF},            // ~ where an operand may stand
      {"-2*3", 0xFFFFFFFA},            // unary minus binds tightest
      {"-(2+3)", 0xFFFFFFFB},          // unary minus before "("
      {"(-2)*(-3)", 6},                // unary minus right after "("
      {"START+10H", 0x1010},           // a symbol
      {"MAIN.LOOP*2", 0x40},           // a module name with its dot
      {"12AB", 7},                     // starts with a digit, is no number: a symbol
      {"80000000H/(-1)", 0x80000000},  // the one quotient that does not fit wraps
      {"80000000H.MOD.(-1)", 0},       //   and its remainder is 0
      {"0FFFFFFFFH+2", 1},             // arithmetic wraps modulo 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t value = 0xDEADBEEF;
    ASSERT_EQ(calculate(c.text, lookup, &value), CALC_OK);
    EXPECT_EQ(value, c.value);
  }
}

TEST(Calculator, RefusesMalformedExpressions) {
  const struct {
    const char* text;
    CalcStatus status;
  } cases[] = {
      {"", CALC_EMPTY},               // no text
      {"   ", CALC_EMPTY},            // blanks only
      {"7/0", CALC_DIVIDE_ZERO},      // division by zero
      {"7.MOD.0", CALC_DIVIDE_ZERO},  // remainder by zero
      {"(1+2", CALC_SYNTAX},          // "(" never closed
      {"1+2)", CALC_SYNTAX},          // more ")" than "("
      {")(", CALC_SYNTAX},            // ")" before its "("
      {"()", CALC_SYNTAX},            // nothing inside
      {"1+", CALC_SYNTAX},            // ends with an operator
      {"*2", CALC_SYNTAX},            // starts with a binary operator
      {"1**2", CALC_SYNTAX},          // two operators in a row
      {"1*-2", CALC_SYNTAX},          // a sign only at the start or after "("
      {"--1", CALC_SYNTAX},           // likewise
      {"1~2", CALC_SYNTAX},           // ~ is no binary operator
      {"2(3)", CALC_SYNTAX},          // "(" right after an operand
      {"(1)2", CALC_SYNTAX},          // an operand right after ")"
      {"'AB", CALC_SYNTAX},           // no closing quote
      {"''", CALC_OPERAND},           // no character
      {"'ABC'", CALC_OPERAND},        // three characters
      {"'\x01'", CALC_OPERAND},       // not printable
      {"NOSUCH", CALC_OPERAND},       // unknown symbol
      {"12B", CALC_OPERAND},          // 2 is no binary digit, and no symbol
      {"100000000H", CALC_OPERAND},   // does not fit in 32 bits
      {"4294967296", CALC_OPERAND},   //   in any radix
      {"1+NOSUCH*2", CALC_OPERAND},   // an unknown symbol anywhere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t value = 0x1234;
    EXPECT_EQ(calculate(c.text, lookup, &value), c.status);
    EXPECT_EQ(value, 0x1234u);  // nothing changed
  }
}

TEST(Calculator, KnowsNoSymbolWithoutALookup) {
  uint32_t value = 0;
  EXPECT_EQ(calculate("START", nullptr, &value), CALC_OPERAND);
  EXPECT_EQ(calculate(nullptr, nullptr, &value), CALC_EMPTY);
}

TEST(Calculator, RefusesATextLongerThanACommandLine) {
  uint32_t value = 0;
  std::string sum;
  for (size_t i = 0; i < CALCULATOR_TEXT_MAX / 2; ++i) sum += i ? "+1" : "1";
  ASSERT_LE(sum.size(), CALCULATOR_TEXT_MAX);
  EXPECT_EQ(calculate(sum.c_str(), nullptr, &value), CALC_OK);
  EXPECT_EQ(value, CALCULATOR_TEXT_MAX / 2);
  EXPECT_EQ(calculate((sum + "+1+1").c_str(), nullptr, &value), CALC_SYNTAX);
  // Deep nesting within the limit is fine.
  std::string nested = std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_EQ(calculate(nested.c_str(), nullptr, &value), CALC_OK);
  EXPECT_EQ(value, 1u);
}

TEST(Calculator, ShowsFourRadices) {
  EXPECT_EQ(calculation_lines(30),
            "Hex = 1E\nDec = 30(30)\nOct = 36\nBin = 0000,0000,0000,0000,0000,0000,0001,1110\n");
  EXPECT_EQ(calculation_lines(0xFFFFFFFF),
            "Hex = FFFFFFFF\nDec = 4294967295(-1)\nOct = 37777777777\n"
            "Bin = 1111,1111,1111,1111,1111,1111,1111,1111\n");
  EXPECT_EQ(calculation_lines(0x80000001),
            "Hex = 80000001\nDec = 2147483649(-2147483647)\nOct = 20000000001\n"
            "Bin = 1000,0000,0000,0000,0000,0000,0000,0001\n");
}

}  // namespace
