// The trace displays over a full trace memory: the sort example runs on the
// simulated board with Freeze and Break on until its 8191 readable frames
// are recorded, then HISTORY /DISASSEMBLE (with and without the source
// lines), /MACHINE and /VIEW list all of them. The listing goes to a
// captured screen, so the figures are the host's own work: reading the
// frames through the ports, reconstructing, disassembling, formatting.
// Items are frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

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
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"
#include "trace/trace_commands.h"

#ifndef KEV_SOURCE_DIR
#define KEV_SOURCE_DIR "."
#endif

namespace {

constexpr int64_t FRAMES = 8191;

std::string screen;

int16_t run(int16_t (*handler)(int16_t, char**), const std::string& line) {
  CommandWords words;
  split_command_words(line.c_str(), words);
  const int16_t result = handler(words.count, words.words.data());
  flush_output(1);
  return result;
}

// The board with a full trace of the sort example; false when it could not
// be made.
bool full_trace(std::string& why) {
  static int state = 0;  // 0 not tried, 1 ready, 2 failed
  if (state) return state == 1;
  state = 2;
  static int keys[2];
  if (pipe(keys) != 0) return (why = "no pipe"), false;
  keyboard_use_descriptor(keys[0], false);
  set_idle_hook(hook_idle);
  terminal_capture_output(&screen);
  run_engine_hooks = RunEngineHooks{};
  install_trace_commands();
  install_run_commands();
  PortBackendConfig config;
  if (!start_port_backend(config, why) || !initialise_board_and_units()) return false;
  const std::string examples = std::string(KEV_SOURCE_DIR) + "/examples/";
  run(map_command, "MAP 0 7FFFF = RW");
  if (!run(load_command, "LOAD \"" + examples + "sort\"") ||
      !run(load_command, "LOAD \"" + examples + "sort.sym\"")) {
    why = "examples/sort not found";
    return false;
  }
  run(reset_command, "RESET");
  run(history_command, "HISTORY Freeze = ON Break = ON");
  run(go_command, "GO /WAIT");
  std::string command, report;
  poll_break(command, report);
  screen.clear();
  run(history_command, "HISTORY /SIZE");
  if (screen != "Storage Size = Full\n") return (why = "trace not full: " + screen), false;
  screen.clear();
  state = 1;
  return true;
}

void list(benchmark::State& state, const char* line, bool sources) {
  std::string why;
  if (!full_trace(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  reset_source_view();
  if (sources) run(view_command, std::string("VIEW /PATH \"") + KEV_SOURCE_DIR + "/examples\"");
  size_t bytes = 0;
  for (auto _ : state) {
    run(history_command, line);
    bytes = screen.size();
    screen.clear();
  }
  state.SetItemsProcessed(state.iterations() * FRAMES);
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_HistoryDisassemble(benchmark::State& state) { list(state, "HISTORY /DISASSEMBLE", false); }
void BM_HistoryDisassembleWithSources(benchmark::State& state) { list(state, "HISTORY /DISASSEMBLE", true); }
void BM_HistoryMachine(benchmark::State& state) { list(state, "HISTORY /MACHINE", false); }
void BM_HistoryView(benchmark::State& state) { list(state, "HISTORY /VIEW", true); }

BENCHMARK(BM_HistoryDisassemble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDisassembleWithSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMachine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
