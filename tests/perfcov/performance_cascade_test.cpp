// The host's elapsed count of a timer against the board's cascaded timers:
// whatever the board has counted, the decoded counters give it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "events/performance_format.h"
#include "sim/board/analysis/analysis_units.h"

namespace {

constexpr uint16_t TOTAL = 0x1C0;
constexpr uint16_t CONTROL = TOTAL + 3;
constexpr uint8_t LOAD[3] = {0x34, 0x74, 0xB4};
constexpr uint8_t LATCH[3] = {0x04, 0x44, 0x84};

// The performance unit restarted as the host restarts it before a run, then
// `microseconds` of running time.
// (The units are large: they live on the heap.)
std::unique_ptr<AnalysisUnits> run_for(uint64_t microseconds) {
  auto units = std::make_unique<AnalysisUnits>();
  AnalysisUnits& a = *units;
  perf_reset(a.perf);
  for (int i = 0; i < 3; ++i) {
    perf_out(a, CONTROL, LOAD[i]);
    perf_out(a, static_cast<uint16_t>(TOTAL + i), 0xFF);
    perf_out(a, static_cast<uint16_t>(TOTAL + i), 0xFF);
  }
  perf_out(a, 0x1B1, 0x02);
  perf_out(a, 0x1B1, 0x00);
  a.tb.clock_hz = 1000000;
  a.running = true;
  time_advance(a, microseconds);
  return units;
}

TimerCounts latched_total(AnalysisUnits& a) {
  uint16_t c[3];
  for (int i = 0; i < 3; ++i) {
    perf_out(a, CONTROL, LATCH[i]);
    const uint8_t low = perf_in(a.perf, static_cast<uint16_t>(TOTAL + i));
    const uint8_t high = perf_in(a.perf, static_cast<uint16_t>(TOTAL + i));
    c[i] = static_cast<uint16_t>(low | (high << 8));
  }
  return TimerCounts{c[0], c[1], c[2]};
}

TEST(PerformanceCascade, TheDecodedCountIsWhatTheBoardCounted) {
  const uint64_t PERIOD = 65535;  // each counter counts 0xFFFF down to 1
  const uint64_t cases[] = {
      0,
      1,
      5263,        // the loop example's first pass, in microseconds
      PERIOD - 1,  // counter 0 reads 1: its period has clocked counter 1
      PERIOD,      // counter 0 reloaded
      PERIOD + 1,
      2 * PERIOD - 1,
      3723500000,             // 1 h 2 min 3.5 s
      (PERIOD - 1) * PERIOD,  // counter 1 reads 1: it has clocked counter 2
      (PERIOD - 1) * PERIOD + 5,
      PERIOD * PERIOD - 1,  // counter 0 at 1 while counter 1 has just reloaded
      PERIOD * PERIOD,      // counter 2 clocked once: 71 min 35 s
      PERIOD * PERIOD + 1,
      7200000000,               // two hours
      100ull * 3600 * 1000000,  // a hundred hours
      PERIOD * PERIOD * 1000 + 12345,
  };
  for (uint64_t n : cases) {
    SCOPED_TRACE(n);
    const auto units = run_for(n);
    EXPECT_EQ(elapsed_count(latched_total(*units)), static_cast<double>(n));
  }
}

}  // namespace
