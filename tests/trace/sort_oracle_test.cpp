// The instruction flow HISTORY /DISASSEMBLE reconstructs from the bus
// cycles, checked against the CPU itself: the sort example stepped
// instruction by instruction gives the PCs STEP shows; one GO over the same
// stretch, recorded until the trace memory is full, must list the same PCs
// in the same order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/control/run_commands.h"
#include "commands/control/source_view.h"
#include "objfiles/objfile_commands.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/hooks.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"
#include "trace/trace_commands.h"

namespace {

// At least this many instructions are compared.
constexpr int MIN_INSTRUCTIONS = 2000;

class SortOracleTest : public ::testing::TestWithParam<int> {
 protected:
  std::string screen;
  int keys_in[2] = {-1, -1};

  void SetUp() override {
    reset_shell_state();
    console_reset();
    terminal_capture_output(&screen);
    ASSERT_EQ(pipe(keys_in), 0);
    keyboard_use_descriptor(keys_in[0], false);
    // As at start-up: while GO /WAIT waits, the board's time runs on.
    set_idle_hook(hook_idle);
    run_engine_hooks = RunEngineHooks{};
    reset_trace_commands();
    install_trace_commands();
    install_run_commands();
    PortBackendConfig config;
    config.cpu_model = GetParam();
    std::string message;
    ASSERT_TRUE(start_port_backend(config, message)) << message;
    ASSERT_EQ(initialise_board_and_units(), 1);
    reset_run_engine();
    clear_symbol_table();
    reset_symbol_display_settings();
    reset_source_view();
    force_setting = false;
  }

  void TearDown() override {
    if (is_running()) stop_run();
    terminal_capture_output(nullptr);
    close(keys_in[1]);
    close(keys_in[0]);
    keyboard_use_descriptor(STDIN_FILENO, false);
    set_idle_hook(nullptr);
    clear_symbol_table();
  }

  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    EXPECT_NE(handler(words.count, words.words.data()), 0) << line << "\n" << screen;
    flush_output(1);
    std::string shown;
    shown.swap(screen);
    return shown;
  }

  // The sort example in emulation memory, fresh from its file, and the CPU
  // reset from its vectors.
  void load_sort() {
    run(map_command, "MAP 0 7FFFF = RW");
    const std::string examples = std::string(KEV_SOURCE_DIR) + "/examples/";
    run(load_command, "LOAD \"" + examples + "sort\"");
    run(load_command, "LOAD \"" + examples + "sort.sym\"");
    run(reset_command, "RESET");
  }
};

// The addresses of the instruction lines of a listing: "SP:" and six
// digits at the start of a line (STEP), or point, marks, space and address
// with the data and status columns blank or truncated (HISTORY).
std::vector<uint32_t> step_pcs(const std::string& shown) {
  std::vector<uint32_t> pcs;
  size_t at = 0;
  while (at < shown.size()) {
    size_t end = shown.find('\n', at);
    if (end == std::string::npos) end = shown.size();
    const std::string line = shown.substr(at, end - at);
    if (line.rfind("SP:", 0) == 0)
      pcs.push_back(static_cast<uint32_t>(std::strtoul(line.c_str() + 3, nullptr, 16)));
    at = end + 1;
  }
  return pcs;
}

std::vector<uint32_t> listed_pcs(const std::string& shown) {
  std::vector<uint32_t> pcs;
  size_t at = 0;
  while (at < shown.size()) {
    size_t end = shown.find('\n', at);
    if (end == std::string::npos) end = shown.size();
    const std::string line = shown.substr(at, end - at);
    // " 8191   SP 000404 " then "     " (or an opcode) and "    " for an instruction.
    if (line.size() > 27 && line[0] == ' ' && line.compare(8, 3, "SP ") == 0 &&
        line.compare(23, 4, "    ") == 0)
      pcs.push_back(static_cast<uint32_t>(std::strtoul(line.c_str() + 11, nullptr, 16)));
    at = end + 1;
  }
  return pcs;
}

TEST_P(SortOracleTest, TheReconstructedFlowIsTheFlowTheCpuStepsThrough) {
  load_sort();
  run(history_command, "HISTORY Freeze = ON Break = ON");
  run(go_command, "GO /WAIT");
  ASSERT_FALSE(is_running());
  std::string report;
  std::string command;
  poll_break(command, report);
  EXPECT_NE(report.find("<History Break>"), std::string::npos) << report;
  EXPECT_EQ(run(history_command, "HISTORY /SIZE"), "Storage Size = Full\n");
  const std::vector<uint32_t> listed = listed_pcs(run(history_command, "HISTORY /DISASSEMBLE"));
  // The whole sort fits the trace: it ends in program_done's loop.
  ASSERT_GT(listed.size(), static_cast<size_t>(MIN_INSTRUCTIONS));
  EXPECT_EQ(listed.back(), 0x41Eu);

  // The buffer is full and the run's very first frame, the fetch of the
  // first instruction (MOVE.W #$2700,SR at 400), is the one frame a full
  // buffer cannot show: the oldest frame is that instruction's extension
  // word, which the listing cannot tell from an opcode. The flow is
  // compared from the second instruction on.
  const auto second = std::find(listed.begin(), listed.end(), 0x404u);
  ASSERT_NE(second, listed.end());
  ASSERT_LE(second - listed.begin(), 1) << "at most the misread extension word comes first";

  // The same stretch once more, one STEP at a time (with the trace no
  // longer stopping the program when it is full). STEP shows the PC after
  // each step, so its first line is the second instruction. The last two
  // listed words were fetched ahead of the stop and never ran.
  run(history_command, "HISTORY Freeze = OFF Break = OFF");
  load_sort();
  const size_t first = static_cast<size_t>(second - listed.begin());
  const size_t steps = listed.size() - first - 2;
  const std::vector<uint32_t> stepped = step_pcs(run(step_command, "STEP " + std::to_string(steps)));
  ASSERT_EQ(stepped.size(), steps);
  for (size_t i = 0; i < steps; ++i) ASSERT_EQ(listed[first + i], stepped[i]) << "instruction " << i + 2;
}

INSTANTIATE_TEST_SUITE_P(BothCpus, SortOracleTest, ::testing::Values(68000, 68010));

}  // namespace
