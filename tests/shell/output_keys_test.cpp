/*
 * Checks what keys do while output is being written, and how control keys act when the main loop
 * polls. The same output calls are tried with two keyboards: one marked interactive, where
 * put_text, put_char and show_messagef look at waiting keys, and the fixture's default script
 * input, where they must leave them for the next reader. Results of 0 tell the caller to stop,
 * while the abort and quit flags carry the request further.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/host_commands.h"
#include "shell/keys.h"
#include "shell/keywords.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell_fixture.h"

namespace {

// Keys typed by a person at a terminal: the output key checks look at them.
class InteractiveKeysTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The second argument marks the input as a terminal. It follows the base SetUp, whose keys_in
    // it uses.
    keyboard_use_descriptor(keys_in[0], true);
  }
};

// The first blank pauses and the "x" does not resume; only the Enter does. In the second call one
// blank pauses and the next one resumes.
TEST_F(InteractiveKeysTest, SpacePausesUntilEnterOrSpace) {
  type(" x\r");
  EXPECT_EQ(put_text("line 1\n"), 1);
  EXPECT_FALSE(key_available()) << "the pause took the keys up to the Enter";
  type("  ");
  EXPECT_EQ(put_text("line 2\n"), 1);
  EXPECT_EQ(take_screen(), "line 1\nline 2\n");
}

TEST_F(InteractiveKeysTest, EscStopsAListingAndEmptiesThePageBuffer) {
  type("\x1b");
  EXPECT_EQ(put_text("line\n"), 0);
  EXPECT_TRUE(pending_output().empty());
  EXPECT_FALSE(shell.abort_flag) << "a listing stop is told by the result only";
  type(" \x1b");  // ESC during a pause stops too
  EXPECT_EQ(put_text("line\n"), 0);
}

TEST_F(InteractiveKeysTest, EscDuringAMessageSetsTheAbortFlag) {
  type("\x1b");
  EXPECT_EQ(show_messagef("message\n"), 0);
  EXPECT_TRUE(shell.abort_flag);
  shell.abort_flag = false;
  type("q");  // any other key is eaten
  EXPECT_EQ(show_messagef("message\n"), 1);
  EXPECT_FALSE(key_available());
}

// The split line leaves two parts waiting, so Ctrl-T has both a batch level and a multi-command
// line to cancel. The listing text is already out when the key is seen.
TEST_F(InteractiveKeysTest, CtrlTStopsOutputAndAbortsCommandFiles) {
  FILE* f = std::tmpfile();
  push_batch_level(f, "JOB");
  shell.echo_mode = ECHO_OFF;
  run("D 1;D 2");
  type("\x14");
  EXPECT_EQ(put_text("listing\n"), 0);
  EXPECT_EQ(sources.current, 0);
  EXPECT_FALSE(multi_command.active);
  EXPECT_EQ(take_screen(), "listing\n\nBatch file JOB aborted.\n");
}

// The character is written before the key check, so "y" appears although the call returns 0.
TEST_F(InteractiveKeysTest, PutCharStopsOnEscAndEatsOtherKeys) {
  type("a");
  EXPECT_EQ(put_char("x"), 1);
  EXPECT_FALSE(key_available());
  type("\x1b");
  EXPECT_EQ(put_char("y"), 0);
  EXPECT_EQ(take_screen(), "xy");
}

TEST_F(InteractiveKeysTest, EscapeSequencesArriveAsExtendedKeys) {
  type("\x1b[A");
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), SCAN_UP);
}

using ScriptKeysTest = ShellTest;

// The unread ESC ends the first read; the second then gets the rest of the script, leading blank
// included.
TEST_F(ScriptKeysTest, OutputNeverEatsTheLinesOfAScript) {
  type("\x1b Q\r");
  EXPECT_EQ(put_text("listing\n"), 1);
  EXPECT_EQ(show_messagef("message\n"), 1);
  std::string line;
  read_simple_line(line);
  EXPECT_TRUE(shell.abort_flag) << "the ESC reached the reader";
  read_simple_line(line);
  EXPECT_EQ(line, " Q");
}

// Each poll handles one key. Only "a" enters the ring; the control keys act at once, which is why
// the ring is empty at the end.
TEST_F(ScriptKeysTest, MainLoopPollActsOnControlKeysAndQueuesTheRest) {
  FILE* f = std::tmpfile();
  push_batch_level(f, "JOB");
  type("a\x14\x1b\x1a");
  poll_keyboard();
  EXPECT_EQ(next_queued_key(), 'a');  // the poll inside takes Ctrl-T
  EXPECT_EQ(sources.current, 0);
  poll_keyboard();
  EXPECT_TRUE(shell.abort_flag);
  poll_keyboard();
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_TRUE(type_ahead_empty());
  EXPECT_EQ(take_screen(), "Batch file JOB aborted.\n\nexiting KEV.\n");
}

TEST_F(ScriptKeysTest, CtrlYRunsTheCommandInterpreterAndQueuesEnter) {
  // COMSPEC names the program to start; /bin/true ends at once, so the test does not wait in a
  // shell.
  setenv("COMSPEC", "/bin/true", 1);
  type("\x19");
  poll_keyboard();
  unsetenv("COMSPEC");
  EXPECT_EQ(take_screen(), "\nTo return to KEV, use DOS command EXIT.\n");
  EXPECT_EQ(type_ahead_take(), KEY_CR);
}

TEST_F(ScriptKeysTest, ExecuteRunsTheTextThroughTheInterpreter) {
  char name[] = "/tmp/kevexecXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // mkstemp was needed only for a unique name. With the file removed, finding it later proves that
  // the command ran.
  std::remove(name);
  setenv("COMSPEC", "/bin/sh", 1);
  EXPECT_EQ(execute_command((std::string("echo ran > ") + name).c_str()), 1);
  setenv("COMSPEC", "/nonexistent/shell", 1);
  EXPECT_EQ(execute_command("true"), 0);
  // Cleared before the next ASSERT, so that a failure there does not leave the setting behind for
  // other tests.
  unsetenv("COMSPEC");
  FILE* f = std::fopen(name, "r");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  std::fclose(f);
  std::remove(name);
  EXPECT_STREQ(buf, "ran\n");
}

TEST_F(ScriptKeysTest, CompletionWithoutSuchASymbolLeavesTheTextAsTyped) {
  int16_t (*record)(int16_t, char**) = [](int16_t, char** words) -> int16_t {
    put_text(words[1]);
    return 1;
  };
  install_target_handler(ICE_DUMP, record);
  session("D &5 \r");
  // The echo before the line feed shows the typed text unchanged, and the "&5" after it is the
  // word the handler received.
  EXPECT_NE(screen.find("KEV>D &5 \n&5"), std::string::npos) << screen;
}

}  // namespace
