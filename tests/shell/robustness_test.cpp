// Arbitrary bytes as command lines and as keys: nothing may read or write
// past a buffer (the sanitizer build checks that), and every limit of the
// buffers holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "shell/console.h"
#include "shell/keys.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/tokenizer.h"
#include "shell_fixture.h"

namespace {

// Bytes with the characters the splitters care about made frequent.
std::string random_text(std::mt19937& rng, size_t max_length, bool keys) {
  static const char interesting[] = " ;'\"()/,=!@%&\\:#$*.?_0123456789AzZ\t\r";
  std::uniform_int_distribution<size_t> length(0, max_length);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> any(0, 255);
  std::uniform_int_distribution<size_t> some(0, sizeof interesting - 2);
  std::string text;
  size_t n = length(rng);
  for (size_t i = 0; i < n; ++i) {
    char c = pick(rng) == 0 ? static_cast<char>(any(rng)) : interesting[some(rng)];
    // Ctrl-Y would start a real command interpreter on the test's input.
    if (keys && c == 0x19) c = 'y';
    text += c;
  }
  return text;
}

void expect_limits_hold() {
  EXPECT_LE(shell.command_line.size(), COMMAND_LINE_MAX);
  EXPECT_LE(host_words.count, HOST_WORD_SLOTS);
  for (const auto& w : host_words.word) {
    EXPECT_LT(std::strlen(w.data()), HOST_WORD_SIZE);
  }
  for (const auto& slot : multi_command.slot) EXPECT_LE(slot.size(), MULTI_SLOT_SIZE - 1);
  EXPECT_LE(command_words.count, MAX_COMMAND_WORDS);
  for (const auto& entry : command_history.entry) EXPECT_LE(entry.size(), HISTORY_TEXT_MAX);
  EXPECT_EQ(sources.current, 0);
}

using RobustnessTest = ShellTest;

TEST_F(RobustnessTest, ArbitraryLinesKeepEveryLimit) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    std::string line = random_text(rng, i % 10 == 0 ? 700 : 120, false);
    prepare_source_line(line);
    for (int turn = 0; turn < 45 && multi_command.active; ++turn) run_main_loop_turn();
    shell.quit_flag = false;
    shell.pending_key = 0;  // a random FNkey would wait for keys
    expect_limits_hold();
    if (HasFailure()) {
      ADD_FAILURE() << "after line " << i;
      return;
    }
    screen.clear();
  }
}

TEST_F(RobustnessTest, ArbitraryKeysAtThePromptKeepEveryLimit) {
  std::mt19937 rng(678);
  std::string keys;
  for (int i = 0; i < 400; ++i) keys += random_text(rng, 200, true) + "\r";
  for (int n = 1; n <= 10; ++n) set_key_definition(n, random_text(rng, 79, true));
  type(keys);
  end_input();
  for (int round = 0; round < 100000 && !keyboard_input_ended(); ++round) {
    shell.quit_flag = false;  // Ctrl-Z among the keys only ends one run
    run_main_loop();
    shell.pending_key = 0;
    abort_all_levels();
    expect_limits_hold();
    if (HasFailure()) return;
    screen.clear();
  }
  EXPECT_TRUE(keyboard_input_ended());
}

}  // namespace
