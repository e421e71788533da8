// Per-cycle cost of the analysis units: what every user-program bus cycle
// pays on the board, with the units idle, with recording and coverage on,
// and with four channels programmed with events that do not fire, looked up
// or on pages the bus holds quiet.
#include <benchmark/benchmark.h>

#include <array>

#include "sim/board/analysis/analysis.h"

namespace {

// A loop-like mix: three opcode/prefetch reads and one data write.
std::array<BoardCycle, 256> make_cycles() {
  std::array<BoardCycle, 256> cycles{};
  for (unsigned i = 0; i < cycles.size(); ++i) {
    if (i % 4 == 3)
      cycles[i] = BoardCycle{0x00F000u + 2 * i, static_cast<uint16_t>(i), 5, CYCLE_WRITE, LANE_WORD, 0};
    else
      cycles[i] = BoardCycle{0x001000u + 2 * i, 0x4E71, 6, CYCLE_READ, LANE_WORD, 1};
  }
  return cycles;
}

void program_tables_open() {
  analysis_out(0x110, 0x01);
  analysis_out(0x13D, 1);
}
void program_tables_close() {
  for (uint16_t p = 0x138; p <= 0x13B; ++p) analysis_out(p, 0xFF);
  analysis_out(0x13D, 0);
  analysis_out(0x110, 0x00);
}

// Every channel watches a word in page 0x20 that the cycles never touch: the
// address-map lookups hit (same low bits) but the page tables reject.
void program_quiet_events() {
  program_tables_open();
  for (unsigned n = 0; n < 4; ++n) {
    const uint8_t select = static_cast<uint8_t>(~(1u << n));
    analysis_out(0x13B, select);
    for (unsigned i = 0; i < 256; ++i) {
      analysis_out(0x137, static_cast<uint8_t>(i));
      analysis_out(0x13C, 1);
    }
    analysis_out(0x13B, 0xFF);
    analysis_out(0x139, select);
    analysis_out(0x134, 0x20);
    analysis_out(0x13C, 1);
    analysis_out(0x139, 0xFF);
    analysis_out(0x138, select);
    analysis_out(0x133, 0x10);
    analysis_out(0x132, static_cast<uint8_t>(8 * n));
    analysis_out(0x13C, 1);
    analysis_out(0x138, 0xFF);
    analysis_out(0x13A, select);
    for (unsigned d = 0; d < 65536; ++d) {
      analysis_out(0x136, static_cast<uint8_t>(d >> 8));
      analysis_out(0x135, static_cast<uint8_t>(d));
      analysis_out(0x13C, 1);
    }
    analysis_out(0x13A, 0xFF);
  }
  program_tables_close();
  analysis_out(0x115, 0x0F);  // all four break-enabled
}

void coverage_on() {
  analysis_out(0x1A6, 0x8F);
  for (unsigned i = 0; i < 256; ++i) {
    analysis_out(0x1A0, static_cast<uint8_t>(i));
    analysis_out(0x1A1, 1);
  }
  for (unsigned fc = 0; fc < 8; ++fc) {
    analysis_out(0x1A5, static_cast<uint8_t>(fc));
    analysis_out(0x1A4, 0);
    analysis_out(0x1A8, 1);
  }
  analysis_out(0x1A6, 0x0F);
}

void run_cycles(benchmark::State& state) {
  const auto cycles = make_cycles();
  uint64_t now = 0;
  unsigned breaks = 0;
  for (auto _ : state) {
    for (const BoardCycle& c : cycles) breaks |= analysis_cycle(c, now += 4);
  }
  benchmark::DoNotOptimize(breaks);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cycles.size()));
}

void BM_CyclesUnitsIdle(benchmark::State& state) {
  analysis_reset();
  run_cycles(state);
}
BENCHMARK(BM_CyclesUnitsIdle);

void BM_CyclesRecordingAndCoverage(benchmark::State& state) {
  analysis_reset();
  coverage_on();
  analysis_out(0x11A, 0);
  analysis_run_started(0, false);
  run_cycles(state);
  analysis_run_stopped(0);
}
BENCHMARK(BM_CyclesRecordingAndCoverage);

void BM_CyclesFourQuietChannels(benchmark::State& state) {
  analysis_reset();
  program_quiet_events();
  coverage_on();
  analysis_out(0x11A, 0);
  analysis_run_started(0, false);
  run_cycles(state);
  analysis_run_stopped(0);
}
BENCHMARK(BM_CyclesFourQuietChannels);

// The same cycles and channels on pages the bus holds quiet (no channel can
// hit anywhere in their 4 KB): only the frame and coverage stores
// (analysis_quiet_cycle), the common cycle of a program on the board.
void BM_CyclesFourQuietChannelsOnQuietPages(benchmark::State& state) {
  analysis_reset();
  program_quiet_events();
  coverage_on();
  analysis_out(0x11A, 0);
  analysis_run_started(0, false);
  const auto cycles = make_cycles();
  analysis_cycle(cycles[0], 0);  // the full path once: the masks are rebuilt
  std::array<uint8_t, 256> coverage{};
  for (unsigned i = 0; i < cycles.size(); ++i) {
    const BoardCycle& c = cycles[i];
    const unsigned read = c.kind == CYCLE_WRITE ? 0 : 1;
    const PageMasks& pm = analysis_page_masks(c.address, c.fc);
    if (!analysis_page_quiet(pm, c.address, read)) {
      state.SkipWithError("a page of the workload is not quiet");
      analysis_run_stopped(0);
      return;
    }
    coverage[i] = pm.coverage[read];
  }
  for (auto _ : state) {
    for (unsigned i = 0; i < cycles.size(); ++i) {
      const BoardCycle& c = cycles[i];
      analysis_quiet_cycle(coverage[i], c.address, c.data, c.fc, c.kind, c.lanes);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cycles.size()));
  analysis_run_stopped(0);
}
BENCHMARK(BM_CyclesFourQuietChannelsOnQuietPages);

}  // namespace

BENCHMARK_MAIN();
