// The keys a wait looks at (GO /WAIT, STEP, a stalled mailbox transfer) and
// Ctrl-C during output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/keys.h"
#include "shell/line_editor.h"
#include "shell/state.h"
#include "shell_fixture.h"

namespace {

// Marks the same pipe as interactive, where the base fixture passes false. The base SetUp has to
// run first, since it creates the pipe; until then keys_in holds -1.
class InteractiveWaitTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    keyboard_use_descriptor(keys_in[0], true);
  }
};

// The interrupt is pending before any output, yet the text is printed first and the question
// follows. A result of 0 tells the caller to stop, and abort_flag is set while quit_flag stays
// clear.
TEST_F(InteractiveWaitTest, CtrlCAnsweredNoStopsTheListing) {
  terminal_raise_interrupt();
  type("n\r");
  EXPECT_EQ(put_text("line 1\n"), 0) << "the listing stops as on ESC";
  EXPECT_TRUE(shell.abort_flag);
  EXPECT_FALSE(shell.quit_flag);
  EXPECT_EQ(take_screen(), "line 1\n\nDo you wish to abort KEV (Y/N) ? n\n");
  // put_char's key check the same.
  shell.abort_flag = false;
  terminal_raise_interrupt();
  type("no\r");
  EXPECT_EQ(put_char("x"), 0);
}

TEST_F(InteractiveWaitTest, AnAbortFlagSetEarlierDoesNotStopOutput) {
  shell.abort_flag = true;
  EXPECT_EQ(put_text("line\n"), 1) << "only a Ctrl-C answered during the output stops it";
}

// The hook receives no arguments, so its calls are counted in a variable that the test resets.
int programs_ended = 0;
void record_end() { ++programs_ended; }

// The hook returns here, so put_text returns as well and the flags and screen can be checked. The
// hook pointer is global and is taken out again before the checks.
TEST_F(InteractiveWaitTest, CtrlCAnsweredYesEndsTheProgramAtOnce) {
  key_hooks.end_program = record_end;
  programs_ended = 0;
  terminal_raise_interrupt();
  type("y\r");
  put_text("line 1\n");
  key_hooks.end_program = nullptr;
  EXPECT_EQ(programs_ended, 1);
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_EQ(take_screen(), "line 1\n\nDo you wish to abort KEV (Y/N) ? y\nexiting KEV.\n");
}

// A result of 1 means keep waiting and 0 means stop. Closing the input comes last because the pipe
// cannot be written to afterwards.
TEST_F(InteractiveWaitTest, WaitPassStopsOnEscAndEatsOtherKeys) {
  type("x");
  EXPECT_EQ(wait_pass(0), 1);
  EXPECT_FALSE(key_available()) << "a key typed during a wait is eaten, as by output";
  type("\x1b");
  EXPECT_EQ(wait_pass(0), 0);
  terminal_raise_interrupt();
  type("n\r");
  EXPECT_EQ(wait_pass(0), 0) << "a Ctrl-C answered N ends the wait";
  end_input();
  EXPECT_EQ(wait_pass(0), 0) << "a terminal that hung up ends it too";
}

using ScriptWaitTest = ShellTest;

// With scripted input the wait may consume only the ESC, since later keys belong to the next
// command. The stop is reported by the result alone, and abort_flag stays clear.
TEST_F(ScriptWaitTest, WaitPassTakesAnEscAndLeavesOtherKeys) {
  type("\x1bQ\r");
  EXPECT_EQ(wait_pass(0), 0);
  EXPECT_EQ(wait_pass(0), 1) << "Q is not ESC";
  EXPECT_EQ(wait_pass(0), 1) << "and stays where it is";
  std::string line;
  read_simple_line(line);
  EXPECT_EQ(line, "Q");
  EXPECT_FALSE(shell.abort_flag);
}

// Closing the pipe does not end the wait while Q is unread. Once it is read, each further pass
// returns 0.
TEST_F(ScriptWaitTest, WaitPassEndsWhenTheInputHasRunOut) {
  type("Q");
  end_input();
  EXPECT_EQ(wait_pass(0), 1) << "a key is still to come";
  EXPECT_EQ(read_key(), 'Q');
  EXPECT_EQ(wait_pass(0), 0);
  EXPECT_EQ(wait_pass(0), 0);
}

TEST_F(ScriptWaitTest, WaitPassEndsAtACtrlCAnsweredNo) {
  terminal_raise_interrupt();
  type("n\rQ");
  EXPECT_EQ(wait_pass(0), 0);
  EXPECT_EQ(read_key(), 'Q') << "the answer took its line only";
}

// Records one entry per call, so the size of the list is the number of sleeps reported.
std::vector<uint32_t> idle_calls;
void record_idle(uint32_t us) { idle_calls.push_back(us); }

// The count goes from 0 to 1 to 2: a pass of 0 adds nothing, and each pass of 2 adds one entry,
// with or without a key waiting.
TEST_F(ScriptWaitTest, WaitPassLetsTheBoardRunOnWhetherOrNotKeysWait) {
  set_idle_hook(record_idle);
  idle_calls.clear();
  EXPECT_EQ(wait_pass(0), 1);
  EXPECT_TRUE(idle_calls.empty()) << "0: no sleep, no idle time";
  EXPECT_EQ(wait_pass(2), 1);
  EXPECT_EQ(idle_calls.size(), 1u) << "no key waiting: slept in select()";
  type("Q");
  EXPECT_EQ(wait_pass(2), 1);
  EXPECT_EQ(idle_calls.size(), 2u) << "a key waiting that the wait leaves alone: slept all the same";
  set_idle_hook(nullptr);
  EXPECT_EQ(read_key(), 'Q');
}

}  // namespace
