// The gdb server's cost beside the debugger's own commands, on the simulated
// board in this process (no socket: the session is fed framed packets, the
// way the server feeds it what the socket brought):
//   - 64 KB of target memory read through "m" packets of GDB_MEMORY_CHUNK
//     bytes (the most one reply carries), against DUMP of the same 64 KB
//     with the screen captured;
//   - single steps through "s" packets, against STEP with its register
//     display and instruction line, on the same two-instruction loop.
// Rates are bytes and steps per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "commands/control/run_commands.h"
#include "commands/memory/memory_commands.h"
#include "gdbserver/gdb_memory.h"
#include "gdbserver/gdb_session.h"
#include "gdbserver/packets.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/hooks.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"

namespace {

constexpr uint32_t TRANSFER_BYTES = 64 * 1024;
constexpr uint32_t BASE_ADDRESS = 0x10000;
constexpr uint32_t LOOP_ADDRESS = 0x1000;  // addq.l #1,d0; bra.s back
constexpr int STEPS_PER_COMMAND = 100;

GdbSession session;
std::string screen;
int keys[2] = {-1, -1};

// The simulated board with the loop in memory, every command installed, the
// keyboard a scripted input that has not ended and the screen captured.
bool attach() {
  PortBackendConfig config;
  std::string message;
  if (!start_port_backend(config, message) || !initialise_board_and_units()) return false;
  reset_shell_state();
  hook_install_command_handlers();
  uint32_t failed = 0;
  if (!map_set_range(SPACE_ANY, 0, BASE_ADDRESS + TRANSFER_BYTES - 1, ATTR_RW, failed)) return false;
  const uint16_t loop[] = {0x5280, 0x60FC};
  if (write_memory(SPACE_SP, LOOP_ADDRESS, 2, 2, loop, true, false) != 2) return false;
  if (!write_register(REG_SSP, 0x8000) || !write_register(REG_PC, LOOP_ADDRESS)) return false;
  if (keys[0] < 0 && pipe(keys) != 0) return false;
  keyboard_use_descriptor(keys[0], false);
  terminal_capture_output(&screen);
  gdb_session_begin(session);
  return true;
}

void detach() {
  terminal_capture_output(nullptr);
  keyboard_use_descriptor(STDIN_FILENO, false);
}

std::string framed(const std::string& payload) {
  std::string out;
  packet_frame(payload, out);
  return out;
}

void run_command(int16_t (*handler)(int16_t, char**), const std::string& line) {
  CommandWords words;
  split_command_words(line.c_str(), words);
  handler(words.count, words.words.data());
  flush_output(1);
  screen.clear();
}

void BM_GdbReadMemory64K(benchmark::State& state) {
  if (!attach()) return state.SkipWithError("board not available");
  std::string requests;
  for (uint32_t at = 0; at < TRANSFER_BYTES; at += GDB_MEMORY_CHUNK) {
    std::string m = "m";
    hex_append_number(m, BASE_ADDRESS + at);
    m += ',';
    hex_append_number(m, GDB_MEMORY_CHUNK);
    requests += framed(m) + "+";
  }
  for (auto _ : state) {
    gdb_session_take(session, requests.data(), requests.size());
    if (session.output.size() < 2 * TRANSFER_BYTES) return state.SkipWithError("short reply");
    session.output.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TRANSFER_BYTES);
  detach();
}

void BM_DumpCommand64K(benchmark::State& state) {
  if (!attach()) return state.SkipWithError("board not available");
  for (auto _ : state) run_command(dump_command, "DUMP /BYTE 10000 +65536");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TRANSFER_BYTES);
  detach();
}

void BM_GdbStep(benchmark::State& state) {
  if (!attach()) return state.SkipWithError("board not available");
  const std::string step = framed("s") + "+";
  for (auto _ : state) {
    gdb_session_take(session, step.data(), step.size());
    if (session.output.find("T05") == std::string::npos) return state.SkipWithError("no stop reply");
    session.output.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  detach();
}

void BM_StepCommand(benchmark::State& state) {
  if (!attach()) return state.SkipWithError("board not available");
  const std::string line = "STEP " + std::to_string(STEPS_PER_COMMAND);
  for (auto _ : state) run_command(step_command, line);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * STEPS_PER_COMMAND);
  detach();
}

}  // namespace

BENCHMARK(BM_GdbReadMemory64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpCommand64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdbStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepCommand)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
