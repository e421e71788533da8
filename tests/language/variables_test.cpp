// The variable banks and the reference texts that name their variables.
#include <gtest/gtest.h>

#include <string>

#include "language/variables.h"
#include "shell/levels.h"

namespace {

// The tests reach the variable banks in two ways, through reference texts such as "@4" and through
// direct calls with a bank and an index, and check that both see the same values. A single mark
// selects the local bank numbered by sources.current, a doubled mark the global one. Banks and
// level are state shared by the whole program, so the fixture resets them before and after each
// test.
class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_variables();
    sources.current = 0;
  }
  void TearDown() override {
    reset_variables();
    sources.current = 0;
  }
};

TEST_F(VariablesTest, ReferencesNameTheBankAndNumber) {
  // Level 3 makes the local bank number differ from both 0 and the global bank 11, so a mix-up
  // would show.
  sources.current = 3;
  struct Case {
    const char* text;
    bool ok;
    int16_t kind;
    int16_t bank;
    int index;
  } cases[] = {
      {"@0", true, VARIABLE_NUMBER, 3, 0},
      {"@15", true, VARIABLE_NUMBER, 3, 15},
      {"@@1", true, VARIABLE_NUMBER, 11, 1},
      {"!2", true, VARIABLE_STRING, 3, 2},
      {"!!15", true, VARIABLE_STRING, 11, 15},
      {"@007", true, VARIABLE_NUMBER, 3, 7},  // leading zeros
      {"@16", false, 0, 0, 0},                // past the last variable
      {"!!99", false, 0, 0, 0},               // far past it
      {"@", false, 0, 0, 0},                  // no number
      {"@@@1", false, 0, 0, 0},               // no such bank
      {"!!!1", false, 0, 0, 0},               // no such bank
      {"@1x", false, 0, 0, 0},                // something behind the number
      {"#1", false, 0, 0, 0},                 // not a variable mark
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VariableRef ref;
    ASSERT_EQ(parse_variable_ref(c.text, ref), c.ok ? 1 : 0);
    // A refused text has no reference to compare; the zeros in those rows only fill the table.
    if (!c.ok) continue;
    EXPECT_EQ(ref.kind, c.kind);
    EXPECT_EQ(ref.bank, c.bank);
    EXPECT_EQ(ref.index, c.index);
  }
}

TEST_F(VariablesTest, AReferenceMayStandInFrontOfMoreText) {
  VariableRef ref;
  size_t length = 0;
  // With a length argument the text may go on behind the number: two marks and two digits are 4
  // characters, and "[3]" is left to the caller. Without it, the same text is refused.
  ASSERT_EQ(parse_variable_ref("!!12[3]", ref, &length), 1);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(ref.index, 12);
  EXPECT_EQ(parse_variable_ref("!!12[3]", ref), 0);
}

TEST_F(VariablesTest, LocalBanksBelongToTheLevelAndTheGlobalBankToAll) {
  sources.current = 2;
  ASSERT_EQ(write_variable_number("@4", 44), 1);
  ASSERT_EQ(write_variable_number("@@4", 99), 1);
  // Bank 1 is still zero from the reset, while the global 99 is visible from here too.
  sources.current = 1;
  int32_t v = 0;
  ASSERT_EQ(read_variable_number("@4", v), 1);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(read_variable_number("@@4", v), 1);
  EXPECT_EQ(v, 99);
  // Going back finds 44 again: changing the level selects a bank and clears nothing.
  sources.current = 2;
  ASSERT_EQ(read_variable_number("@4", v), 1);
  EXPECT_EQ(v, 44);
  EXPECT_EQ(number_variable(2, 4), 44);
  EXPECT_EQ(number_variable(GLOBAL_BANK, 4), 99);
}

TEST_F(VariablesTest, StringVariablesHoldAtMostSeventyNineCharacters) {
  const std::string fits(79, 'x');
  EXPECT_EQ(write_variable_text("!1", fits), 1);
  EXPECT_EQ(string_variable(0, 1), fits);
  EXPECT_EQ(write_variable_text("!1", fits + "y"), 0);
  EXPECT_EQ(string_variable(0, 1), fits) << "a refused text changes nothing";
  // Both calls are one past the end: indexes run from 0 to 15, and the highest bank is the global
  // one, 11.
  EXPECT_EQ(set_string_variable(0, 16, "a"), 0);
  EXPECT_EQ(set_string_variable(12, 0, "a"), 0);
}

TEST_F(VariablesTest, TextsAndNumbersConvertAtTheirBorders) {
  std::string text;
  write_variable_number("@1", 255);
  ASSERT_EQ(read_variable_text("@1", text), 1);
  EXPECT_EQ(text, "000000FFH");
  // Going through text keeps the 32-bit pattern, so -1 comes out as eight F digits and not with a
  // sign.
  ASSERT_EQ(write_variable_number("!1", -1), 1);
  EXPECT_EQ(string_variable(0, 1), "FFFFFFFFH");
  ASSERT_EQ(write_variable_text("@2", "$1F"), 1);
  EXPECT_EQ(number_variable(0, 2), 31);
  EXPECT_EQ(write_variable_text("@2", "1F"), 0);
  EXPECT_EQ(number_variable(0, 2), 31) << "an unreadable text changes nothing";
  EXPECT_EQ(read_variable_text("@16", text), 0);
}

TEST_F(VariablesTest, TextsReadAsNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"10", true, 10},        {"$1F", true, 31},   {"1FH", true, 31}, {"1fh", true, 31},
      {"$1FH", true, 31},      {"12\\n", true, 12}, {"", true, 0},     {"0FFFFFFFFH", true, -1},
      {"4294967297", true, 1},  // accumulated in 32 bits without a check
      {"1F", false, 0},         // hexadecimal needs "$" or "H"
      {"-5", false, 0},         // no sign
      {"1 2", false, 0},        // no blanks
      {"$G", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 12345, so a success that stored nothing would be noticed.
    int32_t v = 12345;
    EXPECT_EQ(number_from_text(c.text, v), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST_F(VariablesTest, StatusValueHasASetter) {
  EXPECT_EQ(status_value(), 0);
  set_status_value(-1);
  EXPECT_EQ(status_value(), -1);
  // Set back by hand, because the first check of this test counts on zero.
  set_status_value(0);
}

}  // namespace
