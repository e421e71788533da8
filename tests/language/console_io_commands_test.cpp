// CGET and CPUT: the variables they name, what CGET stores from a typed
// line, and what CPUT shows of each item.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "language/expression.h"
#include "language/file_commands.h"
#include "language/variables.h"
#include "shell/logfiles.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// Runs CGET and CPUT lines and compares the screen, the variables and the log with what is
// expected. break_event supplies the text that CPUT shows for !BSYM, and SetUp hooks it in after
// the base set-up. Tests queue the keys with type() before the command that reads them. Most lines
// go through command(), which returns the screen text of that one line; the log tests call
// cget_host_command directly with the text that would follow the command word.
std::string break_event() { return "MAIN.STOP"; }

class ConsoleIoTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    expression_hooks.event_name = break_event;
  }
  std::string command(const std::string& line) {
    // Drops whatever earlier steps left on the screen, so the returned text belongs to this line
    // alone.
    take_screen();
    run(line);
    return take_screen();
  }
  // Needs a log opened for reading and writing. The flush and rewind make everything written so
  // far readable from the start. Reading up to EOF leaves the position at the end, so a later
  // write appends, and C allows that switch from reading to writing without another seek.
  std::string log_text() {
    std::string text;
    std::fflush(log_files.log);
    std::rewind(log_files.log);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(log_files.log)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(ConsoleIoTest, CgetNamesOneVariableAndNothingBehindIt) {
  // The kind of variable selects the message for a bad index: @ and @@ give the number error, !
  // the string error. Index 16 is refused here, while the next test stores into @@15.
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"CGET", "CTRL : Argument number error.\n"},
      {"CGET 1", "CTRL : Argument number error.\n"},
      {"CGET #1", "CTRL : Argument number error.\n"},
      {"CGET @16", "CTRL : Number variable error.\n"},
      {"CGET @@99", "CTRL : Number variable error.\n"},
      {"CGET @", "CTRL : Number variable error.\n"},  // no number
      {"CGET @x", "CTRL : Number variable error.\n"},
      {"CGET @1 x", "CTRL : Number variable error.\n"},  // text behind the variable
      {"CGET @1,2", "CTRL : Number variable error.\n"},
      {"CGET !16", "CTRL : String variable error.\n"},
      {"CGET !", "CTRL : String variable error.\n"},
      {"CGET !1 x", "CTRL : Number variable error.\n"},  // text behind the variable, either kind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Set again for each line, so that a command that wrote the status would be noticed.
    shell.status_value = 5;
    EXPECT_EQ(command(c.line), c.shown);
    EXPECT_EQ(shell.status_value, 5);  // CGET leaves #STS alone
  }
}

TEST_F(ConsoleIoTest, CgetStoresTheTypedLineInTheVariableItNames) {
  struct Case {
    const char* line;
    const char* typed;
    int16_t bank;
    int index;
    bool number;
    int32_t value;
    const char* text;
  } cases[] = {
      {"CGET @1", "1FH", 0, 1, true, 31, ""},
      {"CGET @1", "-12", 0, 1, true, -12, ""},
      {"CGET @@15  ", "ffh", GLOBAL_BANK, 15, true, 255, ""},  // blanks behind the variable
      {"CGET @01", "7", 0, 1, true, 7, ""},
      {"CGET !!2", "some text", GLOBAL_BANK, 2, false, 0, "some text"},
      {"CGET !0", "", 0, 0, false, 0, ""},
      {"CGET !3", "  blanks kept  ", 0, 3, false, 0, "  blanks kept  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Both kinds get an old value first, so a CGET that stored nothing would fail. This matters
    // most for the !0 case, where the empty line has to replace "old" with an empty text.
    set_number_variable(c.bank, c.index, 12345);
    set_string_variable(c.bank, c.index, "old");
    type(std::string(c.typed) + "\n");
    EXPECT_EQ(command(c.line), std::string(c.typed) + "\n");  // the typed keys are echoed
    if (c.number) {
      EXPECT_EQ(number_variable(c.bank, c.index), c.value);
    } else {
      EXPECT_EQ(string_variable(c.bank, c.index), c.text);
    }
  }
}

TEST_F(ConsoleIoTest, CgetCutsALongLineToTheVariablesSize) {
  // The line must be longer than STRING_VARIABLE_MAX for a cut to show. If that constant reached
  // 120, substr would return the whole text and the test would no longer prove anything.
  std::string typed(120, 'k');
  type(typed + "\n");
  command("CGET !4");
  EXPECT_EQ(string_variable(0, 4), typed.substr(0, STRING_VARIABLE_MAX));
}

TEST_F(ConsoleIoTest, CgetEndedByEscStoresNothing) {
  set_string_variable(0, 1, "old");
  // ESC comes after three characters, so a line already begun has to be dropped; no newline
  // follows.
  type("new\x1b");
  command("CGET !1");
  EXPECT_EQ(string_variable(0, 1), "old");
  EXPECT_TRUE(shell.abort_flag);
}

TEST_F(ConsoleIoTest, CgetInABatchFileStoresInThatLevelsBank) {
  push_batch("CGET @2\nCGET !!2\n");
  type("33\ntyped\n");
  run_levels();
  // The file runs at level 1, so @2 lands in bank 1 and bank 0 stays untouched. !!2 goes to the
  // global bank whatever the level.
  EXPECT_EQ(number_variable(1, 2), 33);
  EXPECT_EQ(number_variable(0, 2), 0);
  EXPECT_EQ(string_variable(GLOBAL_BANK, 2), "typed");
}

TEST_F(ConsoleIoTest, CgetWritesTheTypedLineToTheLog) {
  log_files.log = std::tmpfile();
  ASSERT_NE(log_files.log, nullptr);
  type("abc\n");
  cget_host_command("!1");
  EXPECT_EQ(log_text(), "abc\n");
  // KILL stops the logging but not the input: "def" is still stored below.
  shell.echo_mode = ECHO_KILL;
  type("def\n");
  cget_host_command("!1");
  EXPECT_EQ(log_text(), "abc\n");  // nothing is logged with KILL
  EXPECT_EQ(string_variable(0, 1), "def");
}

TEST_F(ConsoleIoTest, CgetStoresNothingWhenTheLogCannotBeWritten) {
  // On Linux /dev/full opens normally and then fails writes as if the disk were full, so the error
  // comes from writing the log and not from opening it.
  log_files.log = std::fopen("/dev/full", "w");
  ASSERT_NE(log_files.log, nullptr);
  set_number_variable(0, 1, 9);
  type("5\n");
  take_screen();
  EXPECT_EQ(cget_host_command("@1"), 0);
  // The echo, then the report (the report itself may fail to be logged too).
  EXPECT_EQ(take_screen().rfind("5\nKEV : File write error.\n", 0), 0u);
  // The old 9 remains because a failed log write ends CGET without storing the 5.
  EXPECT_EQ(number_variable(0, 1), 9);
}

TEST_F(ConsoleIoTest, CputShowsItsItemsLeftToRight) {
  set_number_variable(0, 1, 255);
  // CPUT shows numbers with eight hexadecimal digits and an H, so -1 appears as FFFFFFFFH and 255
  // as 000000FFH.
  set_number_variable(GLOBAL_BANK, 1, -1);
  set_string_variable(0, 2, "local");
  set_string_variable(GLOBAL_BANK, 2, "global");
  // The variable holds a backslash and the letter n, not a line break; the conversion happens when
  // CPUT shows it.
  set_string_variable(0, 3, "two\\nlines");
  // Items are shown as they are reached, not after the whole line has been checked. In the case
  // with x, the "a" is therefore already on the screen when the error follows.
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"CPUT \"text\"", "text"},
      {"CPUT \"a\\nb\"", "a\nb"},  // a backslash and n is a new line
      {"CPUT \"ring\\b\"", "ring\a"},
      {"CPUT \"x\\y\"", "x\\y"},  // other backslashes stay
      {"CPUT \"Value \\n\" @1", "Value \n000000FFH"},
      {"CPUT @@1", "FFFFFFFFH"},
      {"CPUT !2, !!2", "localglobal"},  // nothing is added between items
      {"CPUT !3", "two\nlines"},        // the escapes work in variables too
      {"CPUT \"say \"\"hi\"\"\"", "say \"hi\""},
      {"CPUT \"a\" ,, \t\"b\",\"c\"", "abc"},
      {"CPUT \"\"", ""},
      {"CPUT !BSYM, \"\\n\"", "MAIN.STOP\n"},
      {"CPUT !bsym", "MAIN.STOP"},
      {"CPUT", ""},
      {"CPUT \"a\", x, \"b\"", "aCTRL : Argument number error.\n"},  // the rest is not shown
      {"CPUT @16", "CTRL : Argument number error.\n"},
      {"CPUT !!16", "CTRL : Argument number error.\n"},
      {"CPUT @", "CTRL : Argument number error.\n"},
      {"CPUT \"open", "CTRL : Argument number error.\n"},  // a quote that never closes
      {"CPUT #STS", "CTRL : Argument number error.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    shell.status_value = 5;
    EXPECT_EQ(command(c.line), c.shown);
    EXPECT_EQ(shell.status_value, 5);  // CPUT leaves #STS alone
  }
}

TEST_F(ConsoleIoTest, CputShowsNothingWithEchoKill) {
  // KILL suppresses the text altogether, whereas ECHO OFF in a batch file hides only the command
  // lines.
  shell.echo_mode = ECHO_KILL;
  EXPECT_EQ(command("CPUT \"hidden\""), "");
}

}  // namespace
