// The trace commands on the port-level stand-in of the trace memory, with
// the screen captured and the answers of the dialogue taken from a script.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/line_editor.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_table.h"
#include "tests/trace/fake_trace.h"
#include "trace/trace_commands.h"

inline std::deque<std::string> scripted_answers;

inline int16_t scripted_reader(std::string& line) {
  if (scripted_answers.empty()) return 0;  // like ESC at the prompt
  line = scripted_answers.front();
  scripted_answers.pop_front();
  put_console_text((line + "\n").c_str());  // the editor's echo
  return 1;
}

class TraceTest : public ::testing::Test {
 protected:
  std::string screen;
  int keys_in[2] = {-1, -1};

  void SetUp() override {
    reset_shell_state();
    console_reset();
    terminal_capture_output(&screen);
    ASSERT_EQ(pipe(keys_in), 0);
    keyboard_use_descriptor(keys_in[0], false);
    install_fake_trace();
    reset_trace_commands();
    clear_symbol_table();
    reset_symbol_display_settings();
    scripted_answers.clear();
    parameter_line_reader = scripted_reader;
  }

  void TearDown() override {
    parameter_line_reader = read_input_line;
    terminal_capture_output(nullptr);
    close(keys_in[1]);
    close(keys_in[0]);
    keyboard_use_descriptor(STDIN_FILENO, false);
    clear_symbol_table();
  }

  // Runs a command handler on a command line; returns what it showed.
  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line, int16_t* result = nullptr) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    const int16_t status = handler(words.count, words.words.data());
    if (result) *result = status;
    flush_output(1);
    std::string shown;
    shown.swap(screen);
    return shown;
  }
  std::string history(const std::string& arguments, int16_t* result = nullptr) {
    return run(history_command, "HISTORY " + arguments, result);
  }
};
