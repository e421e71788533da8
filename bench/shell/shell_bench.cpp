// Throughput of the command-line front end: word splitting, the two keyword
// matchers and a whole typed line through execute_line; and EXAMINE by name
// on the simulated board run the same way, the in-process part of what
// examine_script.sh measures end to end.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/hooks.h"
#include "shell/keywords.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "shell/tokenizer.h"
#include "target/startup.h"

namespace {

void BM_SplitCommandWords(benchmark::State& state) {
  const char* line = "EVENT START+10,SYM( A . B ) /BREAK/HIS X=5 'text, with; punctuation' 100,1FF";
  CommandWords list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(split_command_words(line, list));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitCommandWords);

void BM_LookupEveryIceCommand(benchmark::State& state) {
  for (auto _ : state) {
    for (const KeywordEntry* e = ice_command_table; e->name; ++e) {
      benchmark::DoNotOptimize(lookup_keyword(e->name, ice_command_table));
    }
  }
  state.SetItemsProcessed(state.iterations() * 41);
}
BENCHMARK(BM_LookupEveryIceCommand);

void BM_LookupHostCommandMiss(benchmark::State& state) {
  // A target command line walks the whole host table before it is dispatched.
  int16_t id = 0;
  int16_t count = 0;
  for (auto _ : state) {
    lookup_host_command("DISASSEMBLE 1000,2000", host_command_table, id, count);
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupHostCommandMiss);

void BM_ExecuteUnknownCommandLine(benchmark::State& state) {
  std::string screen;
  reset_shell_state();
  terminal_capture_output(&screen);
  for (auto _ : state) {
    shell.command_line = "XYZ 100,200 /Q";
    execute_line();
    screen.clear();
  }
  terminal_capture_output(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecuteUnknownCommandLine);

// The command of examine_script.sh on the sort example with its symbols.
void BM_ExamineByName(benchmark::State& state) {
  PortBackendConfig config;
  std::string message;
  reset_shell_state();
  hook_install_command_handlers();
  if (!start_port_backend(config, message) || initialise_board_and_units() != 1) {
    state.SkipWithError("the simulated board did not start");
    return;
  }
  std::string screen;
  terminal_capture_output(&screen);
  for (const char* line : {"LOAD \"" KEV_EXAMPLES_DIR "/sort\"", "LOAD \"" KEV_EXAMPLES_DIR "/sort.sym\""}) {
    shell.command_line = line;
    execute_line();
  }
  if (screen.find("Completed Loading") == std::string::npos || screen.find("EMU :") != std::string::npos) {
    terminal_capture_output(nullptr);
    state.SkipWithError(screen.c_str());
    return;
  }
  for (auto _ : state) {
    shell.command_line = "EXAMINE /WORD sort.main = 4E71";
    execute_line();
    screen.clear();
  }
  terminal_capture_output(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExamineByName);

}  // namespace

BENCHMARK_MAIN();
