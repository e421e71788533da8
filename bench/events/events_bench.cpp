// The event commands at 1 000 and 10 000 events, through their handlers on
// the simulated board with the screen captured:
//   BM_DefineEvents      EVENT name ADDRESS = a STATUS = MW for each event
//   BM_DefineBreaks      the same, then BREAK name (every break shares the
//                        one channel of their page: one map bit each)
//   BM_ShowEvents        ESHOW of all of them
//   BM_LoadEventFile     LOAD "" of an event file that ESAVE wrote
// The rate is events per second; Google Benchmark fits the growth (the
// complexity line), which must not be worse than n log n.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "events/event_channels.h"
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
#include "target/startup.h"

namespace {

std::string screen;

bool attach_board() {
  static bool ready = false;
  if (ready) return true;
  reset_shell_state();
  console_reset();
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

void run(const std::string& line) {
  CommandWords words;
  split_command_words(line.c_str(), words);
  TargetCommandHandler handler = target_handler(lookup_keyword(words.words[0], ice_command_table));
  if (handler) handler(words.count, words.words.data());
  flush_output(1);
  screen.clear();
}

void clear_events() {
  clear_symbol_table();
  reset_channels_if_in_use();
}

// Event i sits at its own word of page 1.
std::string address_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", 0x10000 + 2 * i);
  return text;
}

void define(int n, bool with_break) {
  for (int i = 0; i < n; ++i) {
    const std::string name = "E" + std::to_string(i);
    run("EVENT " + name + " ADDRESS = " + address_of(i) + " STATUS = MW");
    if (with_break) run("BREAK " + name);
  }
}

void define_events(benchmark::State& state, bool with_break) {
  if (!attach_board()) {
    state.SkipWithError("board not available");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    clear_events();
    state.ResumeTiming();
    define(n, with_break);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

void BM_DefineEvents(benchmark::State& state) { define_events(state, false); }
void BM_DefineBreaks(benchmark::State& state) { define_events(state, true); }

void BM_ShowEvents(benchmark::State& state) {
  if (!attach_board()) {
    state.SkipWithError("board not available");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  clear_events();
  define(n, true);
  for (auto _ : state) run("ESHOW");
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

void BM_LoadEventFile(benchmark::State& state) {
  if (!attach_board()) {
    state.SkipWithError("board not available");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  char dir[] = "/tmp/kevevbXXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::string file = std::string(dir) + "/events.evt";
  clear_events();
  define(n, true);
  run("ESAVE \"" + file + "\"");
  for (auto _ : state) {
    state.PauseTiming();
    clear_events();
    state.ResumeTiming();
    run("LOAD \"\" \"" + file + "\"");
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  std::remove(file.c_str());
  rmdir(dir);
}

BENCHMARK(BM_DefineEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DefineBreaks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ShowEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LoadEventFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
