// Coverage listings and the line coverage report through their handlers on
// the simulated board, the screen captured:
//   BM_CoverageDetailWholePage   COVERAGE /DETAIL of an event over page 1
//                                (10000-1FFFF) after a program wrote every
//                                other word of it: 16384 accessed and 16384
//                                unaccessed runs, one line each
//   BM_CoverageSummaryWholePage  COVERAGE of the same event: the percentage
//   BM_LcovExportSort            COVERAGE /LCOV of the sort example after one
//                                run: 24 line symbols, two source files
// The rate is addresses read per second (line symbols for the report).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "commands/control/run_commands.h"
#include "events/event_commands.h"
#include "objfiles/objfile_commands.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbols.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

#ifndef KEV_SOURCE_DIR
#define KEV_SOURCE_DIR "."
#endif

namespace {

constexpr int PAGE_ADDRESSES = 65536;
constexpr int SORT_LINE_SYMBOLS = 24;

std::string screen;

bool attach_board() {
  static bool ready = false;
  if (ready) return true;
  reset_shell_state();
  console_reset();
  install_run_commands();
  install_target_interface_commands();
  install_objfile_commands();
  install_symbol_commands();
  install_event_commands();
  PortBackendConfig config;
  std::string message;
  if (!start_port_backend(config, message) || !initialise_board_and_units()) return false;
  terminal_capture_output(&screen);
  ready = true;
  return true;
}

int16_t run(const std::string& line) {
  CommandWords words;
  split_command_words(line.c_str(), words);
  TargetCommandHandler handler = target_handler(lookup_keyword(words.words[0], ice_command_table));
  const int16_t result = handler ? handler(words.count, words.words.data()) : 0;
  flush_output(1);
  if (!result) std::fprintf(stderr, "%s: %s", line.c_str(), screen.c_str());
  screen.clear();
  return result;
}

// Runs the program from `pc` until it stops at its break.
bool run_until_break(uint32_t pc) {
  if (!write_register(19, pc) || !run("GO")) return false;
  for (int i = 0; i < 1000000 && is_running(); ++i) port_idle(0);
  std::string command, report;
  poll_break(command, report);
  return !is_running();
}

// At 1000: LEA 10000,A0; MOVE.W #3FFF,D1; CLR.W (A0); ADDQ.L #4,A0;
// DBRA D1 back; BRA.S to itself (at 1012), which the break stops at.
bool write_every_other_word() {
  static bool done = false;
  if (done) return true;
  const uint16_t program[] = {0x41F9, 0x0001, 0x0000, 0x323C, 0x3FFF, 0x4250, 0x5888, 0x51C9, 0xFFFA, 0x60FE};
  if (!run("MAP 0 1FFFF = RW")) return false;
  if (write_memory(SPACE_SP, 0x1000, 10, 2, program, true, false) != 10) return false;
  if (!run("EVENT PAGE ADDRESS = 10000 1FFFF STATUS = MW") || !run("COVERAGE PAGE = ON")) return false;
  if (!run("BREAK 1012") || !run_until_break(0x1000) || !run("BREAK 1012 = OFF")) return false;
  done = true;
  return true;
}

// `least`: the fewest characters the listing must show, so that a program
// that did not run is not measured.
void list_page(benchmark::State& state, const char* line, size_t least) {
  if (!attach_board() || !write_every_other_word()) {
    state.SkipWithError("board or program not available");
    return;
  }
  size_t shown = 0;
  for (auto _ : state) {
    CommandWords words;
    split_command_words(line, words);
    TargetCommandHandler handler = target_handler(lookup_keyword(words.words[0], ice_command_table));
    handler(words.count, words.words.data());
    flush_output(1);
    shown = screen.size();
    screen.clear();
  }
  if (shown < least) state.SkipWithError("the listing is shorter than the program's pattern gives");
  state.SetItemsProcessed(state.iterations() * PAGE_ADDRESSES);
  state.counters["bytes_shown"] = static_cast<double>(shown);
}

// The detail: a line of at least 64 characters per accessed run.
void BM_CoverageDetailWholePage(benchmark::State& state) {
  list_page(state, "COVERAGE /DETAIL PAGE", 16384 * 64);
}
void BM_CoverageSummaryWholePage(benchmark::State& state) { list_page(state, "COVERAGE PAGE", 100); }

void BM_LcovExportSort(benchmark::State& state) {
  if (!attach_board()) {
    state.SkipWithError("board not available");
    return;
  }
  char dir[] = "/tmp/kevcovbXXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no scratch directory");
    return;
  }
  clear_symbol_table();
  const std::string examples = std::string(KEV_SOURCE_DIR) + "/examples";
  const std::string out = std::string(dir) + "/sort.info";
  if (!run("MAP 0 7FFFF = RW") || !run("EDELETE *") || !run("LOAD \"" + examples + "/sort\"") ||
      !run("LOAD \"" + examples + "/sort.sym\"") || !run("RESET") ||
      !run("EVENT CODE ADDRESS = 400 4D7 STATUS = MR") || !run("COVERAGE CODE = ON") || !run("BREAK 41E") ||
      !run_until_break(0x400) || !run("BREAK 41E = OFF")) {
    state.SkipWithError("the sort example could not be run");
    return;
  }
  const std::string line = "COVERAGE /LCOV \"" + out + "\" \"" + examples + "\"";
  for (auto _ : state)
    if (!run(line)) state.SkipWithError("COVERAGE /LCOV failed");
  state.SetItemsProcessed(state.iterations() * SORT_LINE_SYMBOLS);
  std::remove(out.c_str());
  rmdir(dir);
}

BENCHMARK(BM_CoverageDetailWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverageSummaryWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcovExportSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
