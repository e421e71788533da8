// The command language as the main loop runs it, one line per turn with
// the keyboard polled between lines (from an empty pipe), nothing shown:
//   BM_BatchLoopLetIf  a batch file WHILE loop of 100 000 passes, each pass
//                      six lines (WHILE, LET, IF, LET, ENDI, ENDW): the
//                      rate is batch lines per second, seeks back included;
//   BM_MacroCalls      a batch file REPEAT loop that calls a macro of two
//                      lines (with an argument) 10 000 times: the rate is
//                      macro calls per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "language/language_commands.h"
#include "language/macros.h"
#include "language/variables.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/levels.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

constexpr int LOOP_PASSES = 100000;
constexpr int LINES_PER_PASS = 6;
constexpr int MACRO_CALLS = 10000;

// A shell with its screen captured and an idle keyboard.
struct BenchShell {
  std::string screen;
  int keys[2] = {-1, -1};
  bool ok = false;
  BenchShell() {
    reset_shell_state();
    reset_language_state();
    install_language_commands();
    terminal_capture_output(&screen);
    ok = pipe(keys) == 0;
    if (ok) keyboard_use_descriptor(keys[0], false);
    shell.echo_mode = ECHO_KILL;
  }
  ~BenchShell() {
    terminal_capture_output(nullptr);
    keyboard_use_descriptor(STDIN_FILENO, false);
    if (keys[0] >= 0) close(keys[0]);
    if (keys[1] >= 0) close(keys[1]);
    reset_language_state();
    reset_shell_state();
  }
  // Runs a batch file of this text to its end.
  bool run_batch(const std::string& text) {
    FILE* f = std::tmpfile();
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    if (!push_batch_level(f, "BENCH")) return false;
    while (sources.current > 0) run_main_loop_turn();
    return true;
  }
};

void BM_BatchLoopLetIf(benchmark::State& state) {
  BenchShell sh;
  if (!sh.ok) {
    state.SkipWithError("no pipe for the keyboard");
    return;
  }
  const std::string loop = "LET @1 = 0\nLET @2 = 0\nWHILE @1 < " + std::to_string(LOOP_PASSES) +
                           "\nLET @1 = @1 + 1\nIF @1 > 0\nLET @2 = @2 + 2\nENDI\nENDW\n";
  int64_t lines = 0;
  for (auto _ : state) {
    if (!sh.run_batch(loop) || number_variable(1, 2) != 2 * LOOP_PASSES) {
      state.SkipWithError("the loop did not run through");
      return;
    }
    lines += static_cast<int64_t>(LOOP_PASSES) * LINES_PER_PASS + 3;
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_BatchLoopLetIf)->Unit(benchmark::kMillisecond);

void BM_MacroCalls(benchmark::State& state) {
  BenchShell sh;
  if (!sh.ok) {
    state.SkipWithError("no pipe for the keyboard");
    return;
  }
  MacroRecord* m = make_macro("ADDTO");
  m->body = "LET @@1 = @@1 + %1\rLET @1 = @@1\r";
  const std::string loop = "REPEAT " + std::to_string(MACRO_CALLS) + "\nADDTO 3\nENDR\n";
  int64_t calls = 0;
  for (auto _ : state) {
    set_number_variable(GLOBAL_BANK, 1, 0);
    if (!sh.run_batch(loop) || number_variable(GLOBAL_BANK, 1) != 3 * MACRO_CALLS) {
      state.SkipWithError("the macro did not run every time");
      return;
    }
    calls += MACRO_CALLS;
  }
  state.SetItemsProcessed(calls);
}
BENCHMARK(BM_MacroCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
