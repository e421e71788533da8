// LOAD of a 100 000-symbol ELF program with its DWARF (50 000 functions and
// 50 000 variables in ten source files, 0.6 MB of code and data) against
// LOAD of the same program as its two files, .abs and .sym. Each iteration
// loads into an empty symbol table, and the code goes over the mailbox into
// the simulated board's target memory. The symbol parts alone (LOAD /SYMBOLS
// of the ELF file, LOAD of the .sym file) and the reading of the ELF file
// without board or table show where the time goes. The items are the
// entries the load makes (symbols and line symbols).
//
// bench/elf/make_workload.sh builds the workload with the cross tools;
// run.sh passes its folder in KEV_ELF_BENCH_DIR.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objfiles/elf_program.h"
#include "objfiles/objfile_commands.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbols.h"
#include "target/startup.h"

namespace {

std::string workload(const char* file) {
  const char* dir = std::getenv("KEV_ELF_BENCH_DIR");
  return dir ? std::string(dir) + "/" + file : std::string();
}

bool start_board(benchmark::State& state) {
  PortBackendConfig config;
  std::string message;
  if (!start_port_backend(config, message) || initialise_board_and_units() != 1) {
    state.SkipWithError("the simulated board did not start");
    return false;
  }
  reset_shell_state();
  console_reset();
  return true;
}

// Runs LOAD of each file in turn; false (the error shown) when one fails.
bool load_files(benchmark::State& state, const std::vector<std::string>& commands) {
  std::string screen;
  terminal_capture_output(&screen);
  bool ok = true;
  for (const std::string& command : commands) {
    CommandWords words;
    split_command_words(command.c_str(), words);
    if (load_command(words.count, words.words.data()) != 1) {
      ok = false;
      break;
    }
  }
  terminal_capture_output(nullptr);
  if (!ok) state.SkipWithError(screen.c_str());
  return ok;
}

void run_loads(benchmark::State& state, const std::vector<const char*>& lines) {
  std::vector<std::string> commands;
  for (const char* line : lines) {
    const char* space = std::strchr(line, ' ');
    const std::string file = workload(space ? space + 1 : line);
    if (file.empty()) {
      state.SkipWithError("KEV_ELF_BENCH_DIR is not set (bench/elf/run.sh sets it)");
      return;
    }
    commands.push_back("LOAD " + (space ? std::string(line, space + 1) : std::string()) + "\"" + file + "\"");
  }
  if (!start_board(state)) return;
  uint64_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_symbol_table();
    state.ResumeTiming();
    if (!load_files(state, commands)) return;
    entries += symbol_count();
  }
  clear_symbol_table();
  state.SetItemsProcessed(static_cast<int64_t>(entries));
}

void BM_LoadElf(benchmark::State& state) { run_loads(state, {"prog.elf"}); }
BENCHMARK(BM_LoadElf)->Unit(benchmark::kMillisecond);

void BM_LoadAbsAndSym(benchmark::State& state) { run_loads(state, {"prog.abs", "prog.sym"}); }
BENCHMARK(BM_LoadAbsAndSym)->Unit(benchmark::kMillisecond);

void BM_LoadElfSymbolsOnly(benchmark::State& state) { run_loads(state, {"/SYMBOLS prog.elf"}); }
BENCHMARK(BM_LoadElfSymbolsOnly)->Unit(benchmark::kMillisecond);

void BM_LoadSymOnly(benchmark::State& state) { run_loads(state, {"prog.sym"}); }
BENCHMARK(BM_LoadSymOnly)->Unit(benchmark::kMillisecond);

void BM_ReadElfOnly(benchmark::State& state) {
  const std::string file = workload("prog.elf");
  if (file.empty()) {
    state.SkipWithError("KEV_ELF_BENCH_DIR is not set (bench/elf/run.sh sets it)");
    return;
  }
  uint64_t entries = 0;
  for (auto _ : state) {
    ElfProgram program;
    if (!read_elf_bytes(file.c_str(), program.file) || !read_elf_program(program, ELF_PART_ALL)) {
      state.SkipWithError(elf_problem_text(program.file).c_str());
      return;
    }
    entries += program.symbols.size();
    benchmark::DoNotOptimize(program.segments.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(entries));
}
BENCHMARK(BM_ReadElfOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
