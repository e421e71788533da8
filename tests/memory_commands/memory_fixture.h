// A debugger on the simulated board with its screen captured: commands are
// run by their handlers exactly as the main loop dispatches them, and the
// answers of the interactive forms come from a script.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "commands/memory/memory_commands.h"
#include "commands/memory/register_display.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/line_editor.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"

inline std::deque<std::string> scripted_answers;

inline int16_t scripted_reader(std::string& line) {
  if (scripted_answers.empty()) return 0;  // like ESC at the prompt
  line = scripted_answers.front();
  scripted_answers.pop_front();
  // The line editor echoes the answer and ends the line.
  put_console_text((line + "\n").c_str());
  return 1;
}

class MemoryCommandTest : public ::testing::Test {
 protected:
  std::string screen;
  int keys_in[2] = {-1, -1};

  virtual int cpu_model() const { return 68000; }

  void SetUp() override {
    reset_shell_state();
    terminal_capture_output(&screen);
    ASSERT_EQ(pipe(keys_in), 0);
    keyboard_use_descriptor(keys_in[0], false);
    PortBackendConfig config;
    config.cpu_model = cpu_model();
    std::string message;
    ASSERT_TRUE(start_port_backend(config, message)) << message;
    ASSERT_EQ(initialise_board_and_units(), 1);
    reset_memory_commands();
    clear_symbol_table();
    force_setting = false;
    install_memory_commands();
    scripted_answers.clear();
    parameter_line_reader = scripted_reader;
    screen.clear();
  }

  void TearDown() override {
    parameter_line_reader = read_input_line;
    terminal_capture_output(nullptr);
    close(keys_in[1]);
    close(keys_in[0]);
    keyboard_use_descriptor(STDIN_FILENO, false);
    clear_symbol_table();
  }

  // Runs a target command line through its handler; returns the handler's
  // result and leaves what it printed in `screen`.
  int16_t run(const std::string& line) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    int16_t id = lookup_keyword(words.words[0], ice_command_table);
    TargetCommandHandler handler = target_handler(id);
    EXPECT_NE(handler, nullptr) << line;
    return handler ? handler(words.count, words.words.data()) : 0;
  }
  std::string take() {
    std::string s;
    s.swap(screen);
    return s;
  }
  // Runs a command and returns its output.
  std::string output_of(const std::string& line) {
    screen.clear();
    run(line);
    return take();
  }

  void map(uint8_t space, uint32_t start, uint32_t end, uint8_t attribute) {
    uint32_t failed = 0;
    ASSERT_TRUE(map_set_range(space, start, end, attribute, failed));
  }
  void poke(uint32_t address, const std::vector<uint8_t>& bytes, uint8_t space = SPACE_SD) {
    ASSERT_EQ(write_memory(space, address, bytes.size(), 1, bytes.data(), true, false), bytes.size());
  }
  std::vector<uint8_t> peek(uint32_t address, size_t n, uint8_t space = SPACE_SD) {
    std::vector<uint8_t> bytes(n);
    EXPECT_EQ(read_memory(space, address, n, 1, bytes.data(), false), n);
    return bytes;
  }
};

class MemoryCommand68010Test : public MemoryCommandTest {
 protected:
  int cpu_model() const override { return 68010; }
};
