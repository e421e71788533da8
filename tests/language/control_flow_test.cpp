// IF, ELSE, ENDI, WHILE, ENDW, REPEAT, ENDR, LOOPOUT, labels and GOTO, each
// scenario run both from a batch file and from a macro body, which keep
// their places differently (byte offsets, positions in the body).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "language/level_tables.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// DUMP stands for any target command: it notes its first word.
std::string trace;
// Joins the first arguments with single blanks, so a whole run compares with one string such as "a
// c". A DUMP without arguments leaves "-", which keeps the call visible in the trace.
int16_t tracing_dump(int16_t count, char** words) {
  if (!trace.empty()) trace += ' ';
  trace += count > 1 ? words[1] : "-";
  return 1;
}

class ControlFlowTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    trace.clear();
    install_target_handler(ICE_DUMP, tracing_dump);
    shell.echo_mode = ECHO_OFF;  // only what the commands print is shown
  }
  void run_as_batch(const std::string& lines) {
    push_batch(lines);
    run_levels();
  }
  // Lines in a macro body end in a carriage return, so the newlines of the shared case text are
  // converted first.
  void run_as_macro(const std::string& lines) {
    std::string body = lines;
    for (char& c : body) {
      if (c == '\n') c = '\r';
    }
    // C++ has no arrays of length zero, so one unused element is passed along with a count of 0.
    const std::string no_arguments[1];
    // A failed ASSERT leaves only this helper; the calling test still goes on to its own
    // comparisons.
    ASSERT_EQ(push_macro_level("M", body, no_arguments, 0), 1);
    run_levels();
  }
};

// lines is a std::string because some cases are generated by nested_ifs and labels. trace is the
// expected record of DUMP words, and shown is the complete screen text, so an unexpected message
// fails the case too.
struct Case {
  const char* what;
  std::string lines;
  const char* trace;
  const char* shown;
};

// Builds n true IFs around one DUMP, closed by n ENDIs. With n = 17 the last IF is refused but
// "in" still runs; sixteen ENDIs close the open blocks, and the seventeenth finds none and gives
// the second error.
std::string nested_ifs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "IF 1\n";
  text += "DUMP in\n";
  for (int i = 0; i < n; ++i) text += "ENDI\n";
  return text + "DUMP out\n";
}

// labels(21) defines L0 to L20, and L20 is the one over the limit. The DUMP behind them shows that
// a refused label does not end the source.
std::string labels(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += ":L" + std::to_string(i) + "\n";
  return text + "DUMP end\n";
}

// Some cases need tracing. In the prefix case the skip counts IFFY as an IF, so the first ENDI
// closes that one and DUMP x stays skipped. In REPEAT 0, @1 is raised before the test, so passes 1
// to 3 dump and the fourth leaves. In the failing WHILE, 10/2 and 10/1 are true and give two
// dumps, then 10/0 cannot be evaluated and the loop ends. A LOOPOUT without a loop has already
// removed the IF when it fails, so the ENDI after it fails as well.
const Case cases[] = {
    {"a true IF runs its part, not the ELSE part", "IF 1\nDUMP a\nELSE\nDUMP b\nENDI\nDUMP c\n", "a c", ""},
    {"a false IF runs the ELSE part", "IF 0\nDUMP a\nELSE\nDUMP b\nENDI\nDUMP c\n", "b c", ""},
    {"a false IF without ELSE skips to its ENDI", "IF 0\nDUMP a\nENDI\nDUMP c\n", "c", ""},
    {"the skip counts nested IFs", "IF 0\nIF 1\nDUMP x\nELSE\nDUMP y\nENDI\nDUMP z\nENDI\nDUMP c\n", "c", ""},
    {"nested ELSE parts are matched", "IF 1\nIF 0\nDUMP x\nELSE\nDUMP y\nENDI\nELSE\nDUMP z\nENDI\n", "y",
     ""},
    {"closing words are whole lines: ENDI with a blank is not one",
     "IF 0\nDUMP a\nENDI \nDUMP b\nENDI\nDUMP c\n", "c", ""},
    {"closing words in any case; indented lines", "IF 0\n  DUMP a\n  endi\nDUMP c\n", "c", ""},
    {"opening words are prefixes", "IF 0\nIFFY\nENDI\nDUMP x\nENDI\nDUMP c\n", "c", ""},
    {"an assignment in IF stores and tests its value", "IF @1 = 9\nDUMP @1\nENDI\nIF @1 = 0\nDUMP no\nENDI\n",
     "09H", ""},
    {"REPEAT 3", "REPEAT 3\nDUMP r\nENDR\nDUMP end\n", "r r r end", ""},
    {"REPEAT 1", "REPEAT 1\nDUMP r\nENDR\nDUMP end\n", "r end", ""},
    {"REPEAT takes its count from an expression", "LET @1 = 2\nREPEAT @1 * 2\nDUMP r\nENDR\n", "r r r r", ""},
    {"REPEAT 0 repeats until LOOPOUT",
     "REPEAT 0\nLET @1 = @1 + 1\nIF @1 == 4\nLOOPOUT\nENDI\nDUMP r\nENDR\nDUMP end\n", "r r r end", ""},
    {"WHILE counts down", "LET @1 = 3\nWHILE @1 > 0\nDUMP @1\nLET @1 = @1 - 1\nENDW\nDUMP end\n",
     "03H 02H 01H end", ""},
    {"a WHILE false at entry skips its body, nested loops included",
     "WHILE 0\nWHILE 1\nDUMP x\nENDW\nDUMP y\nENDW\nDUMP z\n", "z", ""},
    {"LOOPOUT leaves the innermost loop only",
     "REPEAT 2\nREPEAT 0\nDUMP i\nIF 1\nLOOPOUT\nENDI\nENDR\nDUMP o\nENDR\nDUMP end\n", "i o i o end", ""},
    {"LOOPOUT out of a WHILE inside a REPEAT", "REPEAT 2\nWHILE 1\nDUMP w\nLOOPOUT\nENDW\nENDR\nDUMP end\n",
     "w w end", ""},
    {"GOTO forwards across an IF block", "GOTO skip\nIF 1\nDUMP no\nENDI\n:skip\nDUMP yes\n", "yes", ""},
    {"GOTO backwards to a label seen before",
     "LET @1 = 0\n:top\nLET @1 = @1 + 1\nDUMP @1\nIF @1 < 3\nGOTO top\nENDI\nDUMP end\n", "01H 02H 03H end",
     ""},
    {"GOTO backwards to a label passed by a forward GOTO",
     "GOTO two\n:one\nDUMP one\nGOTO three\n:two\nDUMP two\nGOTO one\n:three\nDUMP three\n", "two one three",
     ""},
    {"labels compare with case, without the blanks around them",
     ":Top \nIF @1 == 0\nLET @1 = 1\nGOTO Top\nENDI\n"
     "GOTO top\nDUMP never\n",
     "", "CTRL : Label not found error.\n"},
    {"a GOTO to a missing label ends the source", "GOTO nowhere\nDUMP never\n", "",
     "CTRL : Label not found error.\n"},
    {"a label of more than 9 characters", ":LONGLABEL1\nGOTO LONGLABEL1\nDUMP after\n", "after",
     "CTRL : Unknown item error.\nCTRL : Unknown item error.\n"},
    {"the twenty-first label", labels(21), "end", "CTRL : Label maximum error.\n"},
    {"ENDI with no block open", "ENDI\nDUMP after\n", "after", "CTRL : Nest error.\n"},
    {"ENDW with no block open", "ENDW\nDUMP after\n", "after", "CTRL : Nest error.\n"},
    {"ENDW with an IF innermost", "IF 1\nENDW\nENDI\nDUMP after\n", "after", "CTRL : Nest error.\n"},
    {"ENDR with a WHILE innermost", "WHILE 1\nENDR\nLOOPOUT\nENDW\nDUMP after\n", "after",
     "CTRL : Nest error.\n"},
    {"LOOPOUT with no loop open pops the IFs and fails", "IF 1\nLOOPOUT\nENDI\nDUMP after\n", "after",
     "CTRL : Nest error.\nCTRL : Nest error.\n"},
    {"a seventeenth block is not opened", nested_ifs(17), "in out",
     "CTRL : Nest overflow error.\nCTRL : Nest error.\n"},
    {"sixteen blocks are allowed", nested_ifs(16), "in out", ""},
    {"a missing ENDW at the end of the source", "WHILE 0\nDUMP x\n", "", "CTRL : Nest error.\n"},
    {"a missing ENDI at the end of the source", "IF 0\nELSE\nDUMP x\n", "x", ""},
    {"an IF that cannot be evaluated opens nothing", "IF !1\nDUMP a\nENDI\nDUMP b\n", "a b",
     "CTRL : Unknown item error.\nCTRL : Nest error.\n"},
    {"a WHILE condition that fails on a later pass ends the loop",
     "LET @1 = 2\nWHILE 10 / @1\nLET @1 = @1 - 1\nDUMP w\nENDW\nDUMP after\n", "w w after",
     "CTRL : Unknown item error.\n"},
    {"EXIT and REM change nothing", "REM IF 0\nEXIT\nDUMP after\n", "after", ""},
};

TEST_F(ControlFlowTest, FromABatchFile) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace.clear();
    // Variables outlive the level that set them, and several cases count from an @1 they never
    // set. Without this reset, REPEAT 0 would start from the value an earlier case left.
    reset_language_state();
    run_as_batch(c.lines);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(take_screen(), c.shown);
    // The source must be finished in every case, including those where a GOTO finds no label or a
    // skip runs to the end of the text.
    EXPECT_EQ(sources.current, 0);
  }
}

TEST_F(ControlFlowTest, FromAMacro) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace.clear();
    reset_language_state();
    // The expectations are the same as for the batch file, so a case added to the table has to
    // hold for both kinds of source.
    run_as_macro(c.lines);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(take_screen(), c.shown);
    EXPECT_EQ(sources.current, 0);
  }
}

TEST_F(ControlFlowTest, EachLevelHasItsOwnBlocksAndLabels) {
  // The outer file opens a loop and a label; the inner one must not see them.
  FILE* inner = std::fopen("ctrl_inner.cmd", "wb");
  ASSERT_NE(inner, nullptr);
  // ENDW finds no block of its own level, although the outer file has a loop open. GOTO top then
  // finds no label and ends the inner file before its DUMP. The outer loop is undisturbed and
  // makes two passes, so the pair of errors appears twice.
  std::fputs("ENDW\nGOTO top\nDUMP inner\n", inner);
  std::fclose(inner);
  // BAT is given the bare name, so the inner file must stand in the working directory, and .cmd is
  // added to it.
  run_as_batch(":top\nREPEAT 2\nBAT ctrl_inner\nDUMP outer\nENDR\n");
  std::remove("ctrl_inner.cmd");
  EXPECT_EQ(trace, "outer outer");
  EXPECT_EQ(take_screen(),
            "CTRL : Nest error.\nCTRL : Label not found error.\nCTRL : Nest error.\nCTRL : Label not found "
            "error.\n");
}

TEST_F(ControlFlowTest, TheKeyboardHasNoFileToSkipIn) {
  for (const char* line :
       {"IF 1", "ELSE", "ENDI", "WHILE 1", "ENDW", "REPEAT 2", "ENDR", "LOOPOUT", ":here", "GOTO here"}) {
    SCOPED_TRACE(line);
    run(line);
    EXPECT_EQ(take_screen(), "KEV : Command error.\n");
  }
  // The refused opening words must not leave a block behind at level 0.
  EXPECT_EQ(level_tables[0].blocks.depth, 0);
  // Only the block and jump words are refused at the keyboard; LET still works there.
  run("LET @1 = 1");
  EXPECT_EQ(take_screen(), "");
}

TEST_F(ControlFlowTest, AFileThatCannotBePositionedGivesTheReadError) {
  // A pipe reads like a file but cannot be sent back.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "WHILE 1\nENDW\nDUMP after\n";
  // Nothing reads the pipe yet, so the text has to fit into its buffer or this write would block.
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // With the writing end closed, the reader gets end of file after the last line; left open, it
  // would wait for more.
  close(fds[1]);
  // The stream takes over fds[0], so the descriptor must not be closed separately.
  FILE* pipe = fdopen(fds[0], "rb");
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(push_batch_level(pipe, "PIPE"), 1);
  run_levels();
  // Repeating the loop means going back to the WHILE line, which a pipe cannot do. The error is
  // shown once, the loop is given up, and the run goes on behind ENDW.
  EXPECT_EQ(trace, "after");
  EXPECT_EQ(take_screen(), "CTRL : Batch file read error error.\n");
}

TEST_F(ControlFlowTest, GotoWithoutANameIsAParameterError) {
  // Both a missing name and a second word are refused. Unlike a GOTO to an unknown label, neither
  // ends the source, so the DUMP still runs.
  run_as_batch("GOTO\nGOTO a b\nDUMP after\n");
  EXPECT_EQ(trace, "after");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\nKEV : Command parameter error.\n");
}

}  // namespace
