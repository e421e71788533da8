// The event commands on the simulated board with the screen captured: every
// command runs through its handler the way the main loop dispatches it,
// the answers of the EVENT dialogue come from a script, and files go to a
// scratch directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/control/run_commands.h"
#include "events/event_channels.h"
#include "events/event_commands.h"
#include "objfiles/load_hooks.h"
#include "objfiles/objfile_commands.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/line_editor.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbols.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

// Gives each event test a freshly set up shell and board, and helpers that run a command and
// return its result or its screen text. SetUp installs the handlers, starts the board, redirects
// input and output, and only then enters the scratch directory; TearDown undoes this so that
// global state does not reach the next test. The answers are global because a free function reads
// them; a test queues them before the command that asks.
inline std::deque<std::string> event_answers;

// Echoes the answer to the console, so the captured screen shows it like a typed line.
inline int16_t scripted_event_answer(std::string& line) {
  if (event_answers.empty()) return 0;  // the input ended
  line = event_answers.front();
  event_answers.pop_front();
  put_console_text((line + "\n").c_str());
  return 1;
}

class EventTest : public ::testing::Test {
 protected:
  std::string screen;
  std::string dir;
  char previous_dir[4096] = {};

  void SetUp() override {
    reset_shell_state();
    console_reset();
    reset_command_handlers();
    install_run_commands();
    install_objfile_commands();
    install_event_commands();
    install_symbol_commands();
    PortBackendConfig config;
    std::string message;
    // A failed ASSERT here skips the test body, but TearDown still runs.
    ASSERT_TRUE(start_port_backend(config, message)) << message;
    ASSERT_EQ(initialise_board_and_units(), 1);
    clear_symbol_table();
    reset_run_engine();
    force_setting = false;
    event_answers.clear();
    parameter_line_reader = scripted_event_answer;
    terminal_capture_output(&screen);
    // mkdtemp writes the unique name into this array, so it cannot be a string literal.
    char templ[] = "/tmp/kevevtXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    // Must come before chdir, as TearDown returns to this directory.
    ASSERT_NE(getcwd(previous_dir, sizeof previous_dir), nullptr);
    ASSERT_EQ(chdir(templ), 0);
    // Drops whatever the start-up printed, so a test sees only its own output.
    screen.clear();
  }

  void TearDown() override {
    // Capture ends first, because the console must not keep a pointer to screen once the test
    // object is gone.
    terminal_capture_output(nullptr);
    if (is_running()) stop_run();
    parameter_line_reader = read_input_line;
    run_engine_hooks = RunEngineHooks{};
    load_hooks = LoadHooks{};
    symbol_load_hooks = SymbolLoadHooks{};
    unit_init_hooks = UnitInitHooks{};
    clear_symbol_table();
    reset_event_commands();
    // Leaves the scratch directory before it is removed.
    ASSERT_EQ(chdir(previous_dir), 0);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Runs a command line through its handler; returns the handler's result.
  int16_t run(const std::string& line) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    const int16_t id = lookup_keyword(words.words[0], ice_command_table);
    TargetCommandHandler handler = target_handler(id);
    // ASSERT cannot be used in a function that returns a value, so an absent handler is recorded
    // as a failure and run returns 0.
    EXPECT_NE(handler, nullptr) << line;
    const int16_t result = handler ? handler(words.count, words.words.data()) : 0;
    // Pushes out buffered text, so that output_of finds all of it in screen.
    flush_output(1);
    return result;
  }
  // Runs a command and returns what it showed.
  std::string output_of(const std::string& line) {
    screen.clear();
    run(line);
    std::string shown;
    shown.swap(screen);
    return shown;
  }

  // Words into target memory (supervisor program space).
  static void put_words(uint32_t address, std::initializer_list<uint16_t> words) {
    std::vector<uint16_t> w(words);
    // An ASSERT failure leaves only this helper; the calling test goes on.
    ASSERT_EQ(write_memory(SPACE_SP, address, static_cast<uint32_t>(w.size()), 2, w.data(), true, false),
              w.size());
  }
  static void set_reg(uint8_t id, uint32_t value) { ASSERT_TRUE(write_register(id, value)) << int(id); }
  static uint32_t reg(uint8_t id) {
    uint32_t value = 0;
    EXPECT_TRUE(read_register(id, value));
    return value;
  }
  // Waits (bounded) until the board stopped, then takes the stop.
  std::string wait_for_break() {
    // The bound turns a program that never stops into a failed test instead of a hang.
    for (int i = 0; i < 200000 && is_running(); ++i) port_idle(0);
    EXPECT_FALSE(is_running());
    std::string command, report;
    poll_break(command, report);
    return report;
  }

  static SymbolEntry* event(const char* name) { return find_symbol(name); }
  static int channels_used() {
    int n = 0;
    // Counts channels, not uses: a hundred breaks sharing one channel count as 1.
    for (const ChannelRecord& r : g_channels.channel) n += r.references > 0 ? 1 : 0;
    return n;
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};
