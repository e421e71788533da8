// Expressions: their values, their assignments, and every way they fail.
#include <gtest/gtest.h>

#include <string>

#include "language/expression.h"
#include "language/variables.h"
#include "shell/errors.h"
#include "tests/language/language_fixture.h"

namespace {

class ExpressionTest : public LanguageTest {
 protected:
  // The value of an expression, which must succeed.
  int32_t value_of(const std::string& text) {
    Expression e;
    int32_t value = 0;
    int16_t error = 0;
    EXPECT_EQ(evaluate_expression_text(text.c_str(), e, value, error), 1) << text << " error " << error;
    return value;
  }
  // The control error of an expression that must fail.
  int16_t error_of(const std::string& text) {
    Expression e;
    int32_t value = 0;
    int16_t error = 0;
    EXPECT_EQ(evaluate_expression_text(text.c_str(), e, value, error), 0) << text << " gave " << value;
    return error;
  }
  const std::string& text_var(int n) { return string_variable(0, n); }
};

TEST_F(ExpressionTest, NumbersAndOperators) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"5", 5},
      {"10", 10},        // decimal digits are decimal
      {"10H", 16},       // a trailing H is hexadecimal
      {"1fh", 31},       // in either case
      {"1A", 26},        // anything else is read by the value parser, radix 16
      {"0FFFF", 65535},  // which wants a leading digit
      {"(2-1)+3", 4},    // and groups in parentheses
      {"-1", -1},        // an empty operand is 0
      {"", 0},           // even alone
      {"1 - 2 - 3", 2},  // no precedence: 1 - (2 - 3)
      {"2 * 3 + 1", 8},  // 2 * (3 + 1)
      {"7 / 2", 3},      // truncating
      {"-7 / 2", -3},    // 0 - (7 / 2)
      {"6 & 3", 2},
      {"6 | 3", 7},
      {"6 ^ 3", 5},
      {"3 == 3", 1},
      {"3 <> 3", 0},
      {"3 >< 4", 1},
      {"3 >= 4", 0},
      {"3 <= 3", 1},
      {"0FFFFFFFFH < 0", 1},  // comparisons are signed
      {"0FFFFFFFFH > 1", 0},
      {"0FFFFFFFFH + 2", 1},                  // arithmetic wraps
      {"10000H * 10000H", 0},                 // the low 32 bits of the product
      {"80000000H / 0FFFFFFFFH", INT32_MIN},  // the one quotient that overflows wraps
      {"4294967297", 1},                      // literals are not checked for overflow
      {"#STS", 0},
      {"#iceerr", 0},       // any case
      {"  5  ==  5  ", 1},  // blanks around everything
      {"5==5", 1},          // and none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(value_of(c.text), c.value);
  }
}

TEST_F(ExpressionTest, NumberAssignmentsStoreTheirRightSide) {
  EXPECT_EQ(value_of("@1 = 5"), 5);
  EXPECT_EQ(value_of("@1 = @1 + 1"), 6);
  EXPECT_EQ(number_variable(0, 1), 6);
  EXPECT_EQ(value_of("@1 == 6"), 1);
  EXPECT_EQ(value_of("@1 = 9"), 9) << "an assignment is true when it stores a nonzero value";
  EXPECT_EQ(value_of("@1 = 0"), 0);
  EXPECT_EQ(value_of("@1 = 10 - 4 - 3"), 9) << "the right side groups from the right";
  EXPECT_EQ(number_variable(0, 1), 9);
  EXPECT_EQ(value_of("@1 = -1"), -1);
  EXPECT_EQ(value_of("@2 = @1 * 3"), -3);
  EXPECT_EQ(value_of("@@1 = 7"), 7);
  sources.current = 4;
  EXPECT_EQ(value_of("@@1 + @1"), 7) << "the global bank is seen at every level, the local one is not";
  sources.current = 0;
}

TEST_F(ExpressionTest, StatusAndErrorValuesAreReadOnly) {
  set_status_value(-1);
  EXPECT_EQ(value_of("#STS"), -1);
  EXPECT_EQ(error_of("#STS = 1"), CTRL_UNKNOWN_ITEM);
  EXPECT_EQ(status_value(), -1);
  report_error(ERR_SYNTAX);
  EXPECT_EQ(value_of("#ICEERR"), 1);
  clear_error_shown();
  EXPECT_EQ(value_of("#ICEERR"), 0);
}

TEST_F(ExpressionTest, AddressExpressionsMayHoldNumberVariables) {
  value_of("@1 = 10H");
  EXPECT_EQ(value_of("(@1+1)"), 0x11);
  EXPECT_EQ(value_of("(@@1+1)"), 1);
  EXPECT_EQ(error_of("(@16+1)"), CTRL_UNKNOWN_ITEM);
}

TEST_F(ExpressionTest, StringAssignmentsAndJoins) {
  EXPECT_EQ(value_of("!1 = \"ABC\""), -1) << "a string assignment is true";
  EXPECT_EQ(text_var(1), "ABC");
  value_of("!2 = !1 + \"X\"");
  EXPECT_EQ(text_var(2), "ABCX");
  value_of("!3 = \"say \"\"hi\"\"\"");
  EXPECT_EQ(text_var(3), "say \"hi\"") << "two double quotes stand for one";
  value_of("@1 = 5");
  value_of("@2 = 7");
  value_of("!4 = @1 + @2");
  EXPECT_EQ(text_var(4), "0000000CH") << "numbers alone are added, then written in hexadecimal";
  value_of("!4 = @1");
  EXPECT_EQ(text_var(4), "00000005H");
  value_of("!5 = !1 + @1");
  EXPECT_EQ(text_var(5), "ABC00000005H") << "a number joined to a text is written in hexadecimal";
  value_of("!!6 = \"G\"");
  EXPECT_EQ(string_variable(GLOBAL_BANK, 6), "G");
  value_of("!6 = \"\"");
  EXPECT_EQ(text_var(6), "");
}

TEST_F(ExpressionTest, CharactersOfAStringVariable) {
  value_of("!1 = \"ABC\"");
  value_of("!1[0] = 65 + 32");
  EXPECT_EQ(text_var(1), "aBC") << "a number stores its low 8 bits";
  value_of("!1[3] = \"DEF\"");
  EXPECT_EQ(text_var(1), "aBCD") << "k equal to the length appends the first character";
  value_of("!1[1] = 323");
  EXPECT_EQ(text_var(1), "aCCD") << "323 is 143H: its low 8 bits are 'C'";
  value_of("@3 = 2");
  value_of("!1[@3] = \"z\"");
  EXPECT_EQ(text_var(1), "aCzD") << "k is an operand itself";
  EXPECT_EQ(error_of("!1[5] = 65"), CTRL_UNKNOWN_ITEM) << "k beyond the length";
  EXPECT_EQ(text_var(1), "aCzD");
  EXPECT_EQ(value_of("@1 = !1[2]"), 'z') << "where a number is needed, the character's code";
  EXPECT_EQ(value_of("!1[9] == \"\""), 1) << "reading beyond the end gives an empty text";
  value_of("!2 = \"a\\nb\"");
  value_of("!3 = !2[1]");
  EXPECT_EQ(text_var(3), "\\n") << "a backslash comes with the character after it";
}

TEST_F(ExpressionTest, StringComparisons) {
  value_of("!1 = \"ABC\"");
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"!1 == \"ABC\"", 1}, {"!1 < \"M\"", 1},    {"!1 > \"M\"", 0},
      {"!1 <> \"ABD\"", 1}, {"!1 < \"ABCD\"", 1},  // a prefix sorts first
      {"!1 >= \"AB\"", 1},  {"!1 <= \"ABC\"", 1}, {"!1 == \"abc\"", 0},
      {"!1 < \"\xc0\"", 1},  // bytes compare unsigned
      {"!2 == \"\"", 1},     // an unused variable is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(value_of(c.text), c.value);
  }
}

TEST_F(ExpressionTest, StringsWhereNumbersAreNeeded) {
  value_of("!1 = \"$1F\"");
  EXPECT_EQ(value_of("@1 = !1"), 31);
  value_of("!1 = \"12\\n\"");
  EXPECT_EQ(value_of("@2 = !1 + 1"), 13) << "a trailing \\n is dropped";
  value_of("!1 = \"1F\"");
  EXPECT_EQ(error_of("@1 = !1"), CTRL_UNKNOWN_ITEM);
}

TEST_F(ExpressionTest, SymbolAndEventNamesComeFromTheirHooks) {
  ExpressionHooks saved = expression_hooks;
  expression_hooks.symbol_at = [](uint32_t address) {
    return address == 0x400 ? std::string("crt0._start") : std::string();
  };
  expression_hooks.event_name = [] { return std::string("MAIN.BRK"); };
  EXPECT_EQ(value_of("SYM(400H) == \"crt0._start\""), 1);
  EXPECT_EQ(value_of("SYM(402H) == \"\""), 1);
  EXPECT_EQ(value_of("!BSYM == \"MAIN.BRK\""), 1);
  value_of("!1 = !bsym");
  EXPECT_EQ(text_var(1), "MAIN.BRK");
  EXPECT_EQ(error_of("SYM(400H"), CTRL_UNKNOWN_ITEM) << "the parenthesis must close the operand";
  expression_hooks = saved;
}

TEST_F(ExpressionTest, FailuresAndTheirCodes) {
  value_of("!1 = \"" + std::string(40, 'a') + "\"");
  value_of("!2 = \"" + std::string(40, 'b') + "\"");
  struct Case {
    std::string text;
    int16_t error;
  } cases[] = {
      {"!1", CTRL_UNKNOWN_ITEM},             // a string alone has no value
      {"\"A\" + \"B\"", CTRL_UNKNOWN_ITEM},  // nor a string sum without an assignment
      {"!1 - \"A\"", CTRL_UNKNOWN_ITEM},
      {"!3 = !1 + !2", CTRL_NEST_OVERFLOW},                           // 80 characters joined
      {"!3 = \"" + std::string(80, 'c') + "\"", CTRL_NEST_OVERFLOW},  // a quoted text of 80
      {"!3 = !1 - !2", CTRL_UNKNOWN_ITEM},                            // texts are joined with + only
      {"5 / 0", CTRL_UNKNOWN_ITEM},                                   // division by zero
      {"@1 = 5 / (0)", CTRL_UNKNOWN_ITEM},
      {"@16 = 1", CTRL_UNKNOWN_ITEM},  // no variable 16
      {"!16 = \"x\"", CTRL_UNKNOWN_ITEM},
      {"@@@1 = 1", CTRL_UNKNOWN_ITEM},  // no such bank
      {"!!!1 == \"x\"", CTRL_UNKNOWN_ITEM},
      {"@ = 1", CTRL_UNKNOWN_ITEM},  // no variable number
      {"5 = 1", CTRL_UNKNOWN_ITEM},  // only a variable takes a value
      {"\"x\" = \"y\"", CTRL_UNKNOWN_ITEM},
      {"1 + 2 = 3", CTRL_UNKNOWN_ITEM},           // "=" only as the first operator
      {"1 +", CTRL_UNKNOWN_ITEM},                 // an operator at the end
      {"1 2", CTRL_UNKNOWN_ITEM},                 // no operator between operands
      {"1 + 2 + 3 + 4", CTRL_UNKNOWN_ITEM},       // a third operator without an assignment
      {"@1 = 1 + 2 + 3 + 4", CTRL_UNKNOWN_ITEM},  // a fourth one after it
      {"\"open", CTRL_UNKNOWN_ITEM},              // a quote that never closes
      {"\"ab\"cd", CTRL_UNKNOWN_ITEM},            // text behind the closing quote
      {std::string(80, '1'), CTRL_UNKNOWN_ITEM},  // an operand of 80 characters
      {"!1[2 = 65", CTRL_UNKNOWN_ITEM},           // "[" without "]"
      {"!1[]x == 1", CTRL_UNKNOWN_ITEM},
      {"NOSUCHSYMBOL", CTRL_UNKNOWN_ITEM},  // the value parser refuses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(c.text), c.error);
  }
  EXPECT_EQ(text_var(3), "") << "no failure stored anything";
}

TEST_F(ExpressionTest, SeventyNineCharactersFitAndTheEightiethDoesNot) {
  value_of("!1 = \"" + std::string(79, 'x') + "\"");
  EXPECT_EQ(text_var(1).size(), 79u);
  EXPECT_EQ(error_of("!1[79] = 65"), CTRL_NEST_OVERFLOW);
  value_of("!2 = \"" + std::string(39, 'a') + "\"");
  value_of("!3 = !2 + !2 + \"b\"");
  EXPECT_EQ(text_var(3), std::string(78, 'a') + "b");
  EXPECT_EQ(value_of(std::string(79, '1') + " == 0"), 0) << "an operand of 79 characters is allowed";
}

TEST_F(ExpressionTest, LetShowsItsFailures) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"LET @1 + 1", "CTRL : Unknown item error.\n"},  // no assignment
      {"LET @16 = 1", "CTRL : Unknown item error.\n"},
      {"LET !1 = \""
       "0123456789012345678901234567890123456789"
       "\" + \""
       "0123456789012345678901234567890123456789"
       "\"",
       "CTRL : Nest overflow error.\n"},
      {"LET @1 = NOSUCH",
       "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\nCTRL : Unknown item error.\n"},
      {"LET @1 = 5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    EXPECT_EQ(take_screen(), c.shown);
  }
  EXPECT_EQ(number_variable(0, 1), 5);
  EXPECT_EQ(string_variable(0, 1), "");
}

}  // namespace
