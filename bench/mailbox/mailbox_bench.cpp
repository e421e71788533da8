// Mailbox throughput: 64 KB of target memory read and written through the
// monitor protocol, byte by byte with a status poll before each byte, as
// DUMP and LOAD move it. Runs against the port-level stand-in of the tests
// and, when it is part of the build, against the simulated board.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/port_backend.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"
#include "tests/target/fake_board.h"

namespace {

constexpr uint32_t TRANSFER_BYTES = 64 * 1024;
constexpr uint32_t BASE_ADDRESS = 0x10000;

bool map_emulation_memory() {
  uint32_t failed = 0;
  return map_set_range(SPACE_ANY, BASE_ADDRESS, BASE_ADDRESS + TRANSFER_BYTES - 1, ATTR_RW, failed);
}

bool use_stand_in() {
  install_fake_board();
  fake.logging = false;
  board_write(0x100, 0x02);
  map_init();
  return map_emulation_memory();
}

bool use_simulated_board() {
#ifdef KEV_BENCH_SIMBOARD
  std::string message;
  PortBackendConfig config;
  if (!start_port_backend(config, message)) return false;
  if (!initialise_board_and_units()) return false;
  return map_emulation_memory();
#else
  return false;
#endif
}

void BM_Read64K(benchmark::State& state, bool (*attach)()) {
  if (!attach()) {
    state.SkipWithError("board not available");
    return;
  }
  std::vector<uint8_t> buffer(TRANSFER_BYTES);
  for (auto _ : state) {
    uint32_t n = read_memory(SPACE_SD, BASE_ADDRESS, TRANSFER_BYTES, 1, buffer.data(), false);
    if (n != TRANSFER_BYTES) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TRANSFER_BYTES);
}

void BM_Write64K(benchmark::State& state, bool (*attach)()) {
  if (!attach()) {
    state.SkipWithError("board not available");
    return;
  }
  std::vector<uint8_t> buffer(TRANSFER_BYTES);
  for (uint32_t i = 0; i < TRANSFER_BYTES; ++i) buffer[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    uint32_t n = write_memory(SPACE_SD, BASE_ADDRESS, TRANSFER_BYTES, 1, buffer.data(), true, false);
    if (n != TRANSFER_BYTES) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TRANSFER_BYTES);
}

BENCHMARK_CAPTURE(BM_Read64K, stand_in, use_stand_in)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write64K, stand_in, use_stand_in)->Unit(benchmark::kMillisecond);
#ifdef KEV_BENCH_SIMBOARD
BENCHMARK_CAPTURE(BM_Read64K, simulated_board, use_simulated_board)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write64K, simulated_board, use_simulated_board)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
