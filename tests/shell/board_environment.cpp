// The shell asks the board whether the user program runs (the "+>" prompt),
// whether the CPU is in supervisor state (the P: and D: prefixes), whether the
// target power changed and whether the program stopped. The tests run with the
// simulated board brought up once, as the program does at start-up, so those
// answers are the ones of a freshly started, idle board.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"
#include "shell/hooks.h"

namespace {

class BoardEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string start_up_output;
    terminal_capture_output(&start_up_output);
    int16_t ok = hook_init_board_and_units();
    terminal_capture_output(nullptr);
    ASSERT_NE(ok, 0) << "the board did not come up: " << start_up_output;
    ASSERT_FALSE(hook_is_running());
  }
};

::testing::Environment* const board_environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

}  // namespace
