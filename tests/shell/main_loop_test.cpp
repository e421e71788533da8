/*
 * Runs whole command lines through the main loop and checks what is dispatched, printed, journaled
 * and restored. A line comes from the keyboard, a pending function key, a part of a split line, or
 * the innermost batch or macro level; it is then echoed, has its variables replaced, and is looked
 * up and handed to a handler. Recording handlers stand at the end of that path, and take_screen()
 * returns the text shown since it was last called. Levels save the prompt and echo mode when
 * pushed and give them back when they end, so the order of pushing and changing state matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/levels.h"
#include "shell/logfiles.h"
#include "shell_fixture.h"

namespace {

// A target handler that records what it was given.
std::vector<std::vector<std::string>> dump_calls;
// Copies the words into strings, so the record does not depend on the argument pointers after the
// call. The printed text makes the order of handler output and shell messages visible.
int16_t recording_dump(int16_t count, char** words) {
  std::vector<std::string> w;
  for (int i = 0; i < count; ++i) w.push_back(words[i]);
  dump_calls.push_back(w);
  put_text("dump output\n");
  return 1;
}
// append_output only buffers its text; it reaches the screen because report_error flushes before
// it prints.
int16_t failing_fill(int16_t, char**) {
  append_output("half a listing\n");
  return report_error(-4);
}

std::vector<std::string> host_texts;
// A null pointer is recorded as a visible word, since building a std::string from null is
// undefined.
int16_t recording_host(const char* text) {
  host_texts.push_back(text ? text : "(null)");
  return 1;
}
// 0 is the failure result, opposite to the 1 of recording_host.
int16_t failing_host(const char*) { return 0; }

class MainLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    dump_calls.clear();
    host_texts.clear();
    install_target_handler(ICE_DUMP, recording_dump);
  }
  // A batch file with this text, pushed as the current level.
  void push_batch(const std::string& text, const std::string& name = "JOB") {
    // Written by size and not as a C string, so that text with zero bytes reaches the file whole.
    // A failing ASSERT in this helper leaves only the helper, not the test that called it.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    ASSERT_EQ(push_batch_level(f, name), 1);
  }
  // Runs main-loop turns until the keyboard level is reached again.
  void run_levels() {
    // The limit of 1000 turns makes a level that never ends fail its test instead of hanging the
    // run. Waiting parts and a pending key keep the loop going even at keyboard level.
    for (int i = 0; i < 1000 && (sources.current > 0 || multi_command.active || shell.pending_key); ++i) {
      run_main_loop_turn();
    }
  }
};

TEST_F(MainLoopTest, UnknownTargetCommandPrintsErrorTwo) {
  run("XYZ 1 2");
  EXPECT_EQ(take_screen(), "EMU : What ?!? - Unknown command  \"XYZ\".\n");
  EXPECT_TRUE(error_shown());
}

// The message takes the name from the table and not from the input: "G" is reported as GO, and
// host names appear with their capitals, as in "BAtch".
TEST_F(MainLoopTest, CommandsWithoutHandlersSayTheyAreNotAvailable) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"G", "KEV : GO is not available yet.\n"},
      {"$$IODIRECT 100", "KEV : $$IODIRECT is not available yet.\n"},
      {"BATCH x", "KEV : BAtch is not available yet.\n"},
      {"J log", "KEV : Journal is not available yet.\n"},
      {"C 1+2", "KEV : Calculation is not available yet.\n"},
  };
  for (const auto& c : cases) {
    run(c.line);
    EXPECT_EQ(take_screen(), c.text) << c.line;
  }
}

// Blanks and commas both separate words and leading blanks are skipped, but the command word
// arrives as typed, "du", not as the full name.
TEST_F(MainLoopTest, TargetHandlersGetTheSplitWords) {
  run("  du 100,1FF /BYTE");
  ASSERT_EQ(dump_calls.size(), 1u);
  EXPECT_EQ(dump_calls[0], (std::vector<std::string>{"du", "100", "1FF", "/BYTE"}));
  EXPECT_EQ(take_screen(), "dump output\n");
}

TEST_F(MainLoopTest, OutputOfAFailedCommandIsDiscarded) {
  install_target_handler(ICE_FILL, failing_fill);
  run("FILL 1");
  // The error report flushes what came before it; nothing after it shows.
  EXPECT_EQ(take_screen(), "half a listing\nEMU : Syntax error - Re-enter command.\n");
  EXPECT_TRUE(pending_output().empty());
}

// The text starts after the blanks behind the command word, keeps its quotes, and ends before a
// Ctrl-Z. For a label the text is the name without the colon.
TEST_F(MainLoopTest, HostCommandsGetArgumentTextOrWords) {
  install_host_handler(HOST_KEY, recording_host);  // a text command
  install_host_handler(HOST_LABEL, recording_host);
  run("KEY   1 = \"DUMP 100\"\x1a");
  run("  :again");
  EXPECT_EQ(host_texts, (std::vector<std::string>{"1 = \"DUMP 100\"", "again"}));
}

// PROMPT takes one argument and NOLOG none. The count is checked before dispatch, so the handler
// never sees the bad line; REM accepts any number of words.
TEST_F(MainLoopTest, TooManyHostArgumentsIsAParameterError) {
  install_host_handler(HOST_PROMPT, recording_host);
  run("PROMPT a b");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  EXPECT_TRUE(host_texts.empty());
  run("NOLOG x");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("REM any number of words here");
  EXPECT_EQ(take_screen(), "");
}

// The handler result is turned round for scripts: 1 gives status 0, and 0 gives status -1.
TEST_F(MainLoopTest, FileCommandsSetTheStatusValue) {
  install_host_handler(HOST_OPEN, recording_host);
  install_host_handler(HOST_CLOSE, failing_host);
  run("OPEN #1 x");
  EXPECT_EQ(shell.status_value, 0);
  run("CLOSE #1");
  EXPECT_EQ(shell.status_value, -1);
}

// The first turn only splits, then each turn runs one part with its outer blanks removed. The line
// stays active until its last part has been taken.
TEST_F(MainLoopTest, MultiCommandLineRunsOnePartPerTurn) {
  run("DUMP 100; d 200 ;xyz2");
  EXPECT_TRUE(multi_command.active);
  EXPECT_TRUE(dump_calls.empty()) << "nothing runs in the turn that splits the line";
  run_main_loop_turn();
  ASSERT_EQ(dump_calls.size(), 1u);
  EXPECT_EQ(dump_calls[0][1], "100");
  run_main_loop_turn();
  ASSERT_EQ(dump_calls.size(), 2u);
  EXPECT_EQ(dump_calls[1], (std::vector<std::string>{"d", "200"}));
  run_main_loop_turn();
  EXPECT_FALSE(multi_command.active);
  EXPECT_EQ(take_screen(), "dump output\ndump output\nEMU : What ?!? - Unknown command  \"xyz2\".\n");
}

// Both quote styles protect the ";", but they differ in the word that comes out: single quotes
// stay in it, double quotes are stripped.
TEST_F(MainLoopTest, SemicolonsInsideQuotesDoNotSplit) {
  run("DUMP 'a;b'");
  EXPECT_FALSE(multi_command.active);
  ASSERT_EQ(dump_calls.size(), 1u);
  EXPECT_EQ(dump_calls[0][1], "'a;b'");
  // A part may hold a quoted ";" of its own.
  run("DUMP \"x;y\";DUMP 2");
  run_levels();
  ASSERT_EQ(dump_calls.size(), 3u);
  EXPECT_EQ(dump_calls[1][1], "x;y");
}

// Parts 0 to 39 fill the forty slots, and the five after them never run.
TEST_F(MainLoopTest, FortyPartsRunAndTheRestIsDropped) {
  std::string line;
  for (int i = 0; i < 45; ++i) line += "D " + std::to_string(i) + ";";
  run(line);
  run_levels();
  ASSERT_EQ(dump_calls.size(), 40u);
  EXPECT_EQ(dump_calls.back()[1], "39");
}

// The middle part has 42 characters. The size is checked while splitting, so even "D 1" in front
// of it does not run.
TEST_F(MainLoopTest, APartTooLongForItsSlotStopsTheWholeLine) {
  run("D 1;D " + std::string(40, '7') + ";D 3");
  EXPECT_FALSE(multi_command.active);
  EXPECT_TRUE(dump_calls.empty());
  EXPECT_EQ(take_screen(), "KEV : Size Over error.\n");
  // 38 characters still fit.
  run("D 1;D " + std::string(36, '7'));
  run_levels();
  EXPECT_EQ(dump_calls.size(), 2u);
}

TEST_F(MainLoopTest, TypedLinesAreJournaledOnceAndPartsAreNot) {
  FILE* journal = std::tmpfile();
  log_files.journal = journal;
  run("DUMP 1;DUMP 2");
  run_levels();
  run("NOJ");  // never journaled itself
  // The stream is taken back from the shell before it is rewound, so nothing more can be written
  // to it while the test reads and closes it.
  log_files.journal = nullptr;
  std::rewind(journal);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, journal);
  EXPECT_EQ(std::string(buf, n), "DUMP 1;DUMP 2\n");
  std::fclose(journal);
}

// Echo mode decides only about the typed line; the error message reaches the log in both modes.
TEST_F(MainLoopTest, TypedLinesAreLoggedOnlyWhileTheEchoModeIsOn) {
  FILE* log = std::tmpfile();
  log_files.log = log;
  run("XYZ1");
  shell.echo_mode = ECHO_OFF;
  run("XYZ2");
  log_files.log = nullptr;
  std::rewind(log);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(buf, n),
            "XYZ1\nEMU : What ?!? - Unknown command  \"XYZ1\".\n"
            "EMU : What ?!? - Unknown command  \"XYZ2\".\n");
}

// run_main_loop comes back by itself once the flag is set, leaving the second batch line unread.
TEST_F(MainLoopTest, QuitInABatchFileEndsTheProgramAfterThatLine) {
  push_batch("Q\nDUMP 1\n");
  run_main_loop();
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_TRUE(dump_calls.empty());
  EXPECT_EQ(take_screen(), "JOB>Q\nexiting KEV.\n");
}

// pending_key holds the key number and is cleared when its text is taken, as the same key would
// otherwise run again on the next turn.
TEST_F(MainLoopTest, PendingKeyRunsItsTextWithoutTheEnterMark) {
  set_key_definition(3, "DUMP 300\\N");
  shell.pending_key = 3;
  run_main_loop_turn();
  EXPECT_EQ(shell.pending_key, 0);
  ASSERT_EQ(dump_calls.size(), 1u);
  EXPECT_EQ(dump_calls[0][1], "300");
  // Key lines are echoed like batch lines.
  EXPECT_EQ(take_screen(), "DUMP 300\ndump output\n");
}

TEST_F(MainLoopTest, BatchLinesShowPromptAndLineAndEndWithAMessage) {
  push_batch("DUMP 1\r\nECHO OFF\nDUMP 2\n", "JOB");
  EXPECT_EQ(shell.prompt_name, "JOB");
  run_levels();
  EXPECT_EQ(dump_calls.size(), 2u);
  // ECHO OFF is never shown; under OFF neither prompt nor line is echoed;
  // the completion message is only shown under ON or LOG; the caller's echo
  // mode and prompt come back.
  EXPECT_EQ(take_screen(), "JOB>DUMP 1\ndump output\ndump output\n");
  EXPECT_EQ(shell.echo_mode, ECHO_ON);
  EXPECT_EQ(shell.prompt_name, "KEV");
  EXPECT_EQ(sources.batch_depth, 0);
}

// REM produces no output, so what remains is the echoed line and the completion message, which
// echo mode ON allows.
TEST_F(MainLoopTest, BatchCompletionIsAnnounced) {
  push_batch("REM nothing\n", "B1");
  run_levels();
  EXPECT_EQ(take_screen(), "B1>REM nothing\nBatch file B1 completed.\n");
}

// The line has 304 characters. Were the rest read as a line of its own, it would show up as an
// unknown command next to the size error.
TEST_F(MainLoopTest, LongBatchLinesAreRefusedNotContinuedAsTheNextLine) {
  install_host_handler(HOST_KEY, recording_host);
  push_batch("KEY " + std::string(300, 'x') + "\n");
  // Set after the push, so that it affects this level only and keeps prompts out of the compared
  // text.
  shell.echo_mode = ECHO_OFF;
  run_levels();
  EXPECT_TRUE(host_texts.empty()) << "neither piece of the line runs";
  EXPECT_EQ(take_screen(), "KEV : Size Over error.\n");
}

TEST_F(MainLoopTest, BinaryBytesInABatchFileDoNotCutLines) {
  // The explicit length is needed because a plain C string would stop at the zero byte after "DU".
  // Zero bytes are dropped while reading, which makes the line "DUMP 7". The twelfth byte is the
  // literal's own terminator; it follows the last line feed and must produce no output.
  push_batch(std::string("DU\0MP 7\n\x01\xff\n", 12));
  shell.echo_mode = ECHO_OFF;
  run_levels();
  ASSERT_EQ(dump_calls.size(), 1u);
  EXPECT_EQ(dump_calls[0][1], "7");
  EXPECT_EQ(take_screen(), "dump output\nEMU : What ?!? - Unknown command  \"\x01\xff\".\n");
}

// Batch files and macros share one limit: ten batch levels also leave no room for a macro, though
// the message names the kind that was refused.
TEST_F(MainLoopTest, NestingIsLimitedToTenLevels) {
  for (int i = 0; i < 10; ++i) push_batch("REM\n", "L" + std::to_string(i));
  FILE* f = std::tmpfile();
  EXPECT_EQ(push_batch_level(f, "ELEVEN"), 0);
  // A refused push does not take over the stream, so the caller still has to close it.
  std::fclose(f);
  EXPECT_EQ(take_screen(), "KEV : Maximum nesting of batchfiles reached.\n");
  // One element although the count passed is 0, as C++ has no arrays of length zero.
  const std::string no_args[1];
  EXPECT_EQ(push_macro_level("M", "REM\r", no_args, 0), 0);
  EXPECT_EQ(take_screen(), "KEV : Maximum nesting of macros reached.\n");
}

TEST_F(MainLoopTest, CtrlTAbortsEveryLevelInnermostFirst) {
  push_batch("REM\n", "OUTER");
  // Changed after the push on purpose: the level saved ECHO_ON when it was pushed, and that value
  // has to come back after the abort.
  shell.echo_mode = ECHO_OFF;
  const std::string args[1] = {"x"};
  push_macro_level("inner", "REM\r", args, 1);
  EXPECT_EQ(shell.prompt_name, "INNER");
  run("DUMP 1;DUMP 2");
  abort_all_levels();
  cancel_multi_command();
  EXPECT_EQ(sources.current, 0);
  EXPECT_EQ(sources.macro_depth, 0);
  EXPECT_EQ(sources.batch_depth, 0);
  EXPECT_FALSE(multi_command.active);
  EXPECT_EQ(shell.prompt_name, "KEV");
  EXPECT_EQ(shell.echo_mode, ECHO_ON);
  EXPECT_EQ(take_screen(), "\nMacro command INNER aborted.\n\nBatch file OUTER aborted.\n");
}

// Valid numbers are 1 to 10, and the longest run of digits counts: "%10X" is the empty tenth
// argument and an "X", not argument 1 followed by "0X". "%0", "%11" and "%01" name no argument and
// stay as they are, while an argument that was not given is replaced by nothing.
TEST_F(MainLoopTest, MacroParametersAreReplacedOutsideQuotes) {
  MacroRun m;
  m.arguments[0] = "A";
  m.arguments[1] = "B";
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%1%2", "AB"},
      {"%10X", "X"},
      {"'%1' \"%2\"", "'%1' \"%2\""},
      {"% %0 %11 %01 %A", "% %0 %11 %01 %A"},
      {"x%2y%1", "xByA"},
      {"%3end", "end"},
      {"100%", "100%"},
  };
  for (const auto& c : cases) {
    std::string line = c.in;
    EXPECT_TRUE(substitute_macro_parameters(line, m)) << c.in;
    EXPECT_EQ(line, c.out) << c.in;
  }
}

// Replaced text is scanned again, which is how "%1" becomes "%2" and then "done". With "%1%1" each
// replacement adds another reference, so the function has to give up and return false.
TEST_F(MainLoopTest, SelfReferringMacroArgumentsDoNotLoopForEver) {
  MacroRun m;
  m.arguments[0] = "%1%1";
  std::string line = "%1";
  EXPECT_FALSE(substitute_macro_parameters(line, m));
  m.arguments[0] = "%2";
  m.arguments[1] = "done";
  line = "%1";
  EXPECT_TRUE(substitute_macro_parameters(line, m));
  EXPECT_EQ(line, "done");
}

// Lines of a macro body end in CR. They are echoed without a prompt, and the name is shown in
// capitals.
TEST_F(MainLoopTest, MacroLevelRunsItsBodyWithArguments) {
  const std::string args[2] = {"100", "200"};
  push_macro_level("show", "DUMP %1\rDUMP %2,%1\r", args, 2);
  run_levels();
  ASSERT_EQ(dump_calls.size(), 2u);
  EXPECT_EQ(dump_calls[1], (std::vector<std::string>{"DUMP", "200", "100"}));
  EXPECT_EQ(take_screen(), "DUMP 100\ndump output\nDUMP 200,100\ndump output\n\nMacro SHOW completed.\n");
}

// An empty value still counts as a word, so the seven words keep their positions and later
// arguments do not move up.
TEST_F(MainLoopTest, VariableWordsAreReplacedBeforeDispatch) {
  run("DUMP !3 !!15 !x !BSYM @1 @@2");
  ASSERT_EQ(dump_calls.size(), 1u);
  // No variables are defined yet: strings are empty, numbers are 0.
  EXPECT_EQ(dump_calls[0], (std::vector<std::string>{"DUMP", "", "", "", "", "00H", "00H"}));
}

// String numbers stop at 15, and a line may hold four number variables: the fifth is refused
// although each of the five is in range. One bad word keeps the whole command from running.
TEST_F(MainLoopTest, VariableNumbersOutOfRangeStopTheCommand) {
  run("DUMP !16");
  EXPECT_EQ(take_screen(), "KEV : string valiable error \n");
  run("DUMP @1 @2 @3 @4 @5");
  EXPECT_EQ(take_screen(), "KEV : number variable error \n");
  run("DUMP @99");
  EXPECT_EQ(take_screen(), "KEV : number variable error \n");
  EXPECT_TRUE(dump_calls.empty());
  run("DUMP @1 @2 @3 @4");
  EXPECT_EQ(dump_calls.size(), 1u);
}

// Here the word ECHO must be written out, so "EC OFF" gives -1 although the host table accepts
// "EC". The mode is compared by its leading letters, which lets "OFFX" pass. ECHO ON also gives
// -1, like any ordinary line.
TEST_F(MainLoopTest, EchoModeLinesAreRecognisedByTheirFirstWords) {
  const struct {
    const char* line;
    int mode;
  } cases[] = {{"ECHO OFF", ECHO_OFF},
               {"  echo  kill", ECHO_KILL},
               {"Echo log", ECHO_LOG},
               {"ECHO ON", -1},
               {"ECHO", -1},
               {"ECHOOFF", -1},
               {"ECHO OFFX", ECHO_OFF},
               {"EC OFF", -1}};
  for (const auto& c : cases) EXPECT_EQ(echo_mode_line(c.line), c.mode) << c.line;
}

// The goodbye comes before the files are closed, and the closed journal pointer is set to null so
// that nothing writes to it later.
TEST_F(MainLoopTest, QuitSaysGoodbyeAndClosesTheFiles) {
  log_files.journal = std::tmpfile();
  run("QUIT");
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_EQ(log_files.journal, nullptr);
  EXPECT_EQ(take_screen(), "exiting KEV.\nCommand journalling stopped.\n");
}

}  // namespace

namespace {

// A batch line longer than 254 characters is refused whole; the lines
// around it, and lines that just reach the limit, run as they are.
TEST_F(MainLoopTest, ABatchLinePastTheLimitIsRefusedAndNoneOfItRuns) {
  const std::string at_limit = "DUMP " + std::string(BATCH_LINE_MAX - 6, 'a');  // 253 characters + LF
  // The tail is a valid DUMP command, so running the rest of the refused line would raise the dump
  // count.
  const std::string over = "REM " + std::string(300, 'x') + " DUMP tail";
  const struct {
    std::string text;
    size_t dumps;        // DUMP calls made
    const char* screen;  // the messages shown
  } cases[] = {
      {at_limit + "\n", 1, "dump output\n"},
      {at_limit + "\r\n", 1, "dump output\n"},  // CR LF at the limit ends the line there
      {over + "\nDUMP 2\n", 1, "KEV : Size Over error.\ndump output\n"},
      {over, 0, "KEV : Size Over error.\n"},  // no line end at the end of the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    dump_calls.clear();
    // Reading the screen empties it, so text from the previous case cannot slip into this one.
    take_screen();
    push_batch(c.text);
    run_levels();
    EXPECT_EQ(dump_calls.size(), c.dumps);
    std::string screen = take_screen();
    // Only the messages: drop the prompts and the completion line.
    std::string messages;
    for (size_t at = 0; at < screen.size();) {
      size_t end = screen.find('\n', at);
      std::string line = screen.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      // Batch prompts begin with "JOB>", so a line starting with "KEV" is a message of the shell.
      if (line.rfind("KEV", 0) == 0 || line == "dump output\n") messages += line;
      // Needed to end the loop: npos + 1 is 0, which would start the scan again from the
      // beginning.
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_EQ(messages, c.screen);
  }
}

}  // namespace
