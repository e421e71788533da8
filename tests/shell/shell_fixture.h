// A shell with its screen captured and its keyboard fed from a pipe.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/state.h"

class ShellTest : public ::testing::Test {
 protected:
  std::string screen;
  int keys_in[2] = {-1, -1};

  void SetUp() override {
    reset_shell_state();
    terminal_capture_output(&screen);
    ASSERT_EQ(pipe(keys_in), 0);
    keyboard_use_descriptor(keys_in[0], false);
  }

  void TearDown() override {
    reset_shell_state();
    terminal_capture_output(nullptr);
    if (keys_in[1] >= 0) close(keys_in[1]);
    close(keys_in[0]);
    keyboard_use_descriptor(STDIN_FILENO, false);
  }

  // Keys as a scripted session sends them (a 0 byte starts a scan code).
  void type(const std::string& keys) {
    ASSERT_EQ(write(keys_in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void end_input() {
    if (keys_in[1] >= 0) close(keys_in[1]);
    keys_in[1] = -1;
  }
  // Executes a line as if it had been typed.
  void run(const std::string& line) {
    shell.command_line = line;
    execute_line();
  }
  // Runs the main loop on these keys until the input ends; returns the screen.
  std::string session(const std::string& keys) {
    type(keys);
    end_input();
    run_main_loop();
    return screen;
  }
  std::string take_screen() {
    std::string s;
    s.swap(screen);
    return s;
  }
};

// Key bytes of the extended keys in a scripted session.
inline std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
