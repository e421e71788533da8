// DISASSEMBLE and ASSEMBLE on the simulated board with the screen captured:
// commands run through their handlers as the main loop dispatches them, and
// the lines ASSEMBLE reads come from a script.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "asm68k/asm_commands.h"
#include "asm68k/asm_symbols.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "shell/tokenizer.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_table.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"

// Lets a test type a command line and read back what the board's screen would show. SetUp starts
// the simulated board, installs the symbol and assembler commands and maps memory; run() then
// looks up the handler and calls it, and what it prints collects in screen. ASSEMBLE takes its
// input from this queue, which SetUp empties, so a test fills it just before the command.
inline std::deque<std::string> scripted_lines;

// Returns 1 with a line and 0 once the script is used up. A script must therefore end with an
// empty line if the command is to finish normally.
inline int16_t scripted_line_reader(std::string& line) {
  if (scripted_lines.empty()) return 0;  // like ESC at the prompt
  line = scripted_lines.front();
  scripted_lines.pop_front();
  put_console_text((line + "\n").c_str());  // the editor's echo
  return 1;
}

class AsmCommandTest : public ::testing::Test {
 protected:
  std::string screen;
  // Keyboard input is read from this pipe, into which the fixture writes nothing, so keys typed at
  // the real terminal do not disturb a test.
  int keys_in[2] = {-1, -1};

  // Called from SetUp and not from a constructor, so the override of a derived fixture takes
  // effect.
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
    clear_symbol_table();
    reset_symbol_display_settings();
    install_symbol_commands();  // symbol names in address expressions
    connect_asm_symbol_table();
    force_setting = false;
    reset_asm_commands();
    install_asm_commands();
    scripted_lines.clear();
    assemble_line_reader = scripted_line_reader;
    uint32_t failed = 0;
    ASSERT_TRUE(map_set_range(SPACE_ANY, 0x0, 0xFFFF, ATTR_RW, failed));
    // Drops whatever the start-up printed, so that the first comparison sees the command's own
    // output.
    screen.clear();
  }

  void TearDown() override {
    reset_asm_commands();
    terminal_capture_output(nullptr);
    close(keys_in[1]);
    close(keys_in[0]);
    keyboard_use_descriptor(STDIN_FILENO, false);
    clear_symbol_table();
  }

  // The line must begin with a name that ice_command_table knows, as the lookup result goes
  // straight to target_handler.
  int16_t run(const std::string& line) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    int16_t id = lookup_keyword(words.words[0], ice_command_table);
    TargetCommandHandler handler = target_handler(id);
    return handler(words.count, words.words.data());
  }
  // Discards the command's result; call run() where that matters. The swap leaves screen empty.
  std::string output_of(const std::string& line) {
    screen.clear();
    run(line);
    std::string s;
    s.swap(screen);
    return s;
  }

  // A failed ASSERT here leaves this helper but not the test that called it.
  void poke_words(uint32_t address, const std::vector<uint16_t>& words) {
    ASSERT_EQ(write_memory(SPACE_SP, address, words.size(), 2, words.data(), true, false), words.size());
  }
  std::vector<uint16_t> peek_words(uint32_t address, size_t n) {
    std::vector<uint16_t> words(n);
    EXPECT_EQ(read_memory(SPACE_SP, address, n, 2, words.data(), false), n);
    return words;
  }
  void define(const char* name, uint32_t address) {
    ASSERT_NE(insert_symbol(program_symbol_template(address), name), nullptr);
  }
};

class AsmCommand68010Test : public AsmCommandTest {
 protected:
  int cpu_model() const override { return 68010; }
};

// The label column of a line without a symbol (default widths: 15 + 1).
inline const std::string NO_LABEL(16, ' ');
