// LOAD of a symbol file through the whole debugger, at 10 000, 100 000 and
// 1 000 000 symbols: the command line "LOAD file.sym" goes through
// execute_line as a typed line does (reading, module and symbol lines, the
// symbol table, the end-of-load pass that programs the events again on the
// simulated board). The file is written as mkload -s writes one: sorted by
// value, a module line whenever the module changes, 1000 symbols per module,
// on average one symbol per 16 bytes of address space.
//
// Also measured: the command after the load (a SYMlen line, which needs no
// symbol, so that any pause it shows comes from what the load left behind),
// and the memory the table holds per symbol after the load (the heap in use
// as mallinfo2 counts it, and the resident set, each before and after).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/symbols/memory_use.h"
#include "platform/terminal.h"
#include "shell/hooks.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "symbols/symbols.h"

namespace {

// The symbol file of `count` symbols, written once per size.
const std::string& symbol_file(int count) {
  static std::map<int, std::string> files;
  std::string& name = files[count];
  if (!name.empty()) return name;
  char templ[] = "/tmp/kevsymsXXXXXX.sym";
  const int fd = mkstemps(templ, 4);
  if (fd < 0) std::abort();
  close(fd);
  name = templ;
  std::mt19937 rng(2024);
  std::vector<uint32_t> values(static_cast<size_t>(count));
  for (uint32_t& v : values) v = rng() % (static_cast<uint32_t>(count) * 16u);
  std::sort(values.begin(), values.end());
  FILE* f = std::fopen(name.c_str(), "w");
  for (int i = 0; i < count; ++i) {
    if (i % 1000 == 0) std::fprintf(f, "$$MOD%d\n", i / 1000);
    std::fprintf(f, " sym_%d $%08lX\n", i, static_cast<unsigned long>(values[static_cast<size_t>(i)]));
  }
  std::fclose(f);
  std::atexit([] {
    for (auto& [n, file] : files) std::remove(file.c_str());
  });
  return name;
}

bool started = false;

bool start_debugger() {
  if (started) return true;
  hook_install_command_handlers();
  if (!hook_init_board_and_units()) return false;
  started = true;
  return true;
}

// Runs one command line as the main loop does; returns its output.
std::string run_line(const std::string& line) {
  std::string screen;
  terminal_capture_output(&screen);
  shell.command_line = line;
  execute_line();
  terminal_capture_output(nullptr);
  return screen;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LoadSymbolFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!start_debugger()) {
    state.SkipWithError("the simulated board did not start");
    return;
  }
  const std::string load = "LOAD \"" + symbol_file(count) + "\"";
  double load_seconds = 0, next_seconds = 0, worst_next = 0;
  double heap_per_symbol = 0, rss_per_symbol = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_symbol_table();
    malloc_trim(0);
    const size_t heap0 = heap_in_use(), rss0 = resident_bytes();
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    const std::string out = run_line(load);
    load_seconds += seconds_since(t0);

    state.PauseTiming();
    heap_per_symbol = static_cast<double>(heap_in_use() - heap0) / count;
    rss_per_symbol = static_cast<double>(resident_bytes() - rss0) / count;
    if (out.find("Completed Loading") == std::string::npos ||
        symbol_count() != static_cast<uint32_t>(count)) {
      state.SkipWithError(("the load failed: " + out).c_str());
      break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    run_line("SYMlen");
    const double next = seconds_since(t1);
    next_seconds += next;
    if (next > worst_next) worst_next = next;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_symbol"] = load_seconds / n / count * 1e6;
  state.counters["next_command_ms"] = next_seconds / n * 1e3;
  state.counters["worst_next_ms"] = worst_next * 1e3;
  state.counters["heap_B_per_symbol"] = heap_per_symbol;
  state.counters["rss_B_per_symbol"] = rss_per_symbol;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  clear_symbol_table();
}
BENCHMARK(BM_LoadSymbolFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
