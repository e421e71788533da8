// The command language on the shell of the unit tests: screen captured,
// keys from a pipe, the language's handlers installed and its state (the
// variables, the level tables, the macros) back at the start-up values.
#pragma once
#include <cstdio>
#include <string>

#include "language/language_commands.h"
#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/main_loop.h"
#include "tests/shell/shell_fixture.h"

class LanguageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    clear_error_shown();  // the error state outlives a test
    reset_failures_shown();
    reset_language_state();
    install_language_commands();
  }
  void TearDown() override {
    reset_language_state();
    ShellTest::TearDown();
  }
  // A batch file with this text, pushed as the current level the way BAtch
  // does it.
  void push_batch(const std::string& text, const std::string& name = "JOB") {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    ASSERT_EQ(push_batch_level(f, name), 1);
  }
  // Runs main-loop turns until the keyboard level is reached again (at most
  // `turns`, so a test of an endless loop ends).
  void run_levels(int turns = 100000) {
    for (int i = 0; i < turns && (sources.current > 0 || multi_command.active || shell.pending_key); ++i) {
      run_main_loop_turn();
    }
  }
};
