// RunTest with the STUB and ONBREAK commands installed and both tables
// empty, and a look at target memory below the access layer, which would
// otherwise take the stub opcodes out of what it shows.
#pragma once
#include <string>
#include <vector>

#include "commands/control/onbreak_table.h"
#include "commands/control/stub_commands.h"
#include "commands/control/stub_table.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"
#include "target/board.h"
#include "target/monitor.h"
#include "target/run_engine.h"
#include "target/target_access.h"
#include "tests/run_control/run_fixture.h"

class StubTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    reset_stub_commands();
    install_stub_commands();
    cpu_is_68010 = false;
  }
  void TearDown() override {
    RunTest::TearDown();
    target_access_hooks.take_out_stubs = nullptr;
    target_access_hooks.put_back_stubs = nullptr;
    reset_stub_commands();
    cpu_is_68010 = false;
  }

  // The word in target memory as the monitor reads it (supervisor program
  // space), opcodes and all. A running program is stopped for the read and
  // started again, as a FOrce access does.
  static uint16_t raw_word(uint32_t address) {
    bool was_running = is_running();
    if (was_running) {
      stop_pulse();
      wait_stopped();
    }
    uint16_t word = 0xDEAD;
    uint32_t next = 0;
    EXPECT_EQ(monitor_read(SPACE_SP, address, 2, 2, &word, next), MON_DONE) << std::hex << address;
    if (was_running) {
      EXPECT_TRUE(restart_user_program());
    }
    return word;
  }
  // The word as every command sees it.
  static uint16_t shown_word(uint32_t address) {
    uint16_t word = 0xDEAD;
    EXPECT_EQ(read_memory(SPACE_SP, address, 1, 2, &word, force_setting), 1u) << std::hex << address;
    return word;
  }

  // Runs a command line through the handler; the handler's result, and
  // what it showed in `shown`.
  int16_t command(int16_t (*handler)(int16_t, char**), const std::string& line, std::string& shown) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    int16_t result = handler(words.count, words.words.data());
    flush_output(1);
    shown.clear();
    shown.swap(screen);
    return result;
  }
  // The same with the words given one by one, for words no command line
  // could hold.
  std::string run_words(int16_t (*handler)(int16_t, char**), std::vector<std::string> words) {
    std::vector<char*> list;
    for (std::string& w : words) list.push_back(w.data());
    list.push_back(nullptr);
    handler(static_cast<int16_t>(words.size()), list.data());
    flush_output(1);
    std::string shown;
    shown.swap(screen);
    return shown;
  }
  std::string stub(const std::string& line) { return run(stub_command, line); }
  std::string onbreak(const std::string& line) { return run(onbreak_command, line); }

  // Polls the stop the run ended with: its command (empty for a report).
  std::string stop_command_text() {
    wait_stopped();
    std::string text, report;
    EXPECT_EQ(poll(text, report), 1);
    return text;
  }
};
