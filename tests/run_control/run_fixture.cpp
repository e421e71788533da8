/*
 * Puts the simulated board, the shell and the run engine into one known state before a test and
 * gives the tests short ways to reach memory, registers, keys and commands. The backend and the
 * board have to be up before the programs and registers are written, since those go through the
 * target access calls. Output is captured in `screen`, which `run` hands over and empties. Keys
 * come from a pipe whose writing end stays open until `end_input`.
 */
#include "tests/run_control/run_fixture.h"

#include <unistd.h>

#include <vector>

#include "commands/control/run_commands.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

void RunTest::SetUp() {
  PortBackendConfig config;
  std::string message;
  ASSERT_TRUE(start_port_backend(config, message)) << message;
  ASSERT_EQ(initialise_board_and_units(), 1);
  reset_shell_state();
  console_reset();
  clear_symbol_table();
  reset_run_engine();
  // The hooks are emptied before the run commands are installed, so functions set by an earlier
  // test are not called in this one.
  run_engine_hooks = RunEngineHooks{};
  install_run_commands();
  force_setting = false;

  put_words(COUNT_LOOP, {0x7000, 0x7201, 0x5280, 0xD081, 0x4E71, 0x60F8});
  put_words(USER_LOOP, {0x5282, 0x60FC});
  put_words(WRITE_LOOP, {0x41F8, 0x4000, 0x30BC, 0x1234, 0x60FA});
  put_words(GUARD_READ, {0x7600, 0x5283, 0x2638, 0x5000, 0x60F6});
  put_words(DOUBLE_FAULT, {0x4FF8, 0x1001, 0x4E40});
  set_reg(REG_SSP, 0x8000);
  set_reg(REG_USP, 0x9000);
  set_reg(REG_PC, COUNT_LOOP);
  // Capture begins after the board is up, so start-up text does not end up in a test's first
  // result.
  screen.clear();
  terminal_capture_output(&screen);
  ASSERT_EQ(pipe(keys_in), 0);
  keyboard_use_descriptor(keys_in[0], false);
}

void RunTest::TearDown() {
  // Capture is switched off first because `screen` goes away with the test object.
  terminal_capture_output(nullptr);
  if (is_running()) stop_run();
  end_input();
  close(keys_in[0]);
  keyboard_use_descriptor(STDIN_FILENO, false);
}

void RunTest::type(const std::string& keys) {
  ASSERT_EQ(write(keys_in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void RunTest::end_input() {
  if (keys_in[1] >= 0) close(keys_in[1]);
  // The -1 marks the end as closed, so TearDown can call this again after a test has done so.
  keys_in[1] = -1;
}

std::string RunTest::run(int16_t (*handler)(int16_t, char**), const std::string& line) {
  CommandWords words;
  split_command_words(line.c_str(), words);
  handler(words.count, words.words.data());
  flush_output(1);
  std::string shown;
  // The swap leaves `screen` empty, so the next command returns just its own output. The handler's
  // result is dropped here.
  shown.swap(screen);
  return shown;
}

int16_t RunTest::poll(std::string& command, std::string& report) { return poll_break(command, report); }

void RunTest::put_words(uint32_t address, std::initializer_list<uint16_t> words) {
  std::vector<uint16_t> w(words);
  ASSERT_EQ(write_memory(SPACE_SP, address, static_cast<uint32_t>(w.size()), 2, w.data(), true, false),
            w.size());
}

uint32_t RunTest::reg(uint8_t id) {
  // A value easy to recognise if the read fails and leaves it untouched.
  uint32_t value = 0xDEADBEEF;
  EXPECT_TRUE(read_register(id, value)) << int(id);
  return value;
}

void RunTest::set_reg(uint8_t id, uint32_t value) { ASSERT_TRUE(write_register(id, value)) << int(id); }

void RunTest::wait_stopped() {
  for (int i = 0; i < 100000 && is_running(); ++i) port_idle(0);
  ASSERT_FALSE(is_running());
}
