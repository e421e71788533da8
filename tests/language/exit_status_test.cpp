// EXIT and the exit status of a run.
#include <gtest/gtest.h>

#include "language/exit_status.h"
#include "shell/errors.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// Runs EXIT lines and failing calls through the language fixture, then checks shell.quit_flag, the
// screen text and the number exit_status_of_run gives. The argument of that call is true for an
// unattended run and false for an interactive one. A status given to EXIT comes first; without
// one, an unattended run gives 1 once a failure was shown or a batch was aborted, and 0 otherwise.
class ExitStatusTest : public LanguageTest {};

TEST_F(ExitStatusTest, ExitAloneChangesNothing) {
  run("EXIT");
  EXPECT_FALSE(shell.quit_flag);
  EXPECT_EQ(take_screen(), "");
  EXPECT_EQ(exit_status_of_run(true), 0);
}

TEST_F(ExitStatusTest, ExitWithAValueEndsTheProgramWithIt) {
  run("LET @1 = 2");
  run("EXIT @1 + 1");
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_EQ(take_screen(), "exiting KEV.\n");
  EXPECT_EQ(exit_status_of_run(false), 3);
  report_error(ERR_SYNTAX);
  EXPECT_EQ(exit_status_of_run(true), 3) << "the script's own verdict wins over the errors shown";
}

TEST_F(ExitStatusTest, ValuesOutsideAnExitStatusAreRefused) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"EXIT 256", "KEV : Command parameter error.\n"},
      {"EXIT -1", "KEV : Command parameter error.\n"},
      {"EXIT !1", "CTRL : Unknown item error.\n"},
      {"EXIT 1 2", "CTRL : Unknown item error.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    EXPECT_EQ(take_screen(), c.shown);
    EXPECT_FALSE(shell.quit_flag);
  }
  // 255 is the highest status taken, one below the refused 256, and the refusals above leave
  // nothing behind that blocks it.
  run("EXIT 255");
  EXPECT_EQ(exit_status_of_run(false), 255);
}

TEST_F(ExitStatusTest, AnUnattendedRunFailsWhenAnErrorWasShown) {
  EXPECT_EQ(exit_status_of_run(true), 0);
  struct Case {
    const char* what;
    void (*show)();
  } cases[] = {
      {"a target error", [] { report_error(ERR_SYNTAX); }},
      {"a host error", [] { host_error(HERR_TAG, HERR_FILE_OPEN); }},
      {"a host message", [] { host_message("Maximum nesting of batchfiles", "reached."); }},
      {"a control error", [] { control_error(CTRL_NEST); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Failures shown are remembered between calls, so without this reset the failure from the
    // first case would make the later ones pass by themselves.
    reset_failures_shown();
    c.show();
    EXPECT_EQ(exit_status_of_run(true), 1);
    EXPECT_EQ(exit_status_of_run(false), 0) << "an interactive run ends with 0 after Quit";
  }
}

TEST_F(ExitStatusTest, AnAbortedBatchFileFailsTheRun) {
  push_batch("REM\n");
  abort_all_levels();
  EXPECT_EQ(exit_status_of_run(true), 1);
}

}  // namespace
