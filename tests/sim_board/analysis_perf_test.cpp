// Performance timers: cascaded 8254 counters on a 1 MHz time base of
// simulated time, decoded with the host's formula.
#include <gtest/gtest.h>

#include "tests/sim_board/analysis_host.h"

using namespace ahost;

namespace {

class AnalysisPerf : public ::testing::Test {
 protected:
  void SetUp() override { power_up(); }
};

constexpr uint64_t CLOCKS_PER_US = CLOCK_HZ / 1000000;

TEST_F(AnalysisPerf, TotalTimerGivesTheSimulatedMicroseconds) {
  const uint64_t times[] = {
      0, 1, 1000, 65533, 65534, 65535, 65536, 131069, 131070, 200000, 4294836225ull / 2, 3723500000ull};
  for (uint64_t us : times) {
    perf_restart();
    run_start();
    idle(us * CLOCKS_PER_US);
    run_stop();
    idle(5000 * CLOCKS_PER_US);  // stopped: not counted
    EXPECT_EQ(perf_elapsed(0), static_cast<double>(us)) << us;
    EXPECT_EQ(perf_elapsed(1), 0.0) << us;
    EXPECT_EQ(perf_elapsed(2), 0.0) << us;
  }
}

TEST_F(AnalysisPerf, FractionsOfAMicrosecondAddUp) {
  perf_restart();
  run_start();
  for (unsigned i = 0; i < 1000; ++i) read_word(0x000100, 0, 5);  // 4 clocks each
  idle(3);
  run_stop();
  EXPECT_EQ(perf_elapsed(0), 400.0);
  // A run split into several parts counts only the running parts.
  perf_restart();
  for (unsigned i = 0; i < 3; ++i) {
    run_start();
    idle(7 * CLOCKS_PER_US + 5);
    run_stop();
    idle(1000);
  }
  EXPECT_EQ(perf_elapsed(0), 22.0);  // 21.5 us: the half is not yet a tick
}

TEST_F(AnalysisPerf, AnEarlierTimeAddsNothing) {
  perf_restart();
  run_start();
  idle(100 * CLOCKS_PER_US);
  analysis_time(g_now, CLOCK_HZ);
  analysis_time(g_now - 50 * CLOCKS_PER_US, CLOCK_HZ);  // a late report of an older time
  idle(100 * CLOCKS_PER_US);
  run_stop();
  EXPECT_EQ(perf_elapsed(0), 200.0);
}

TEST_F(AnalysisPerf, DurationAndOccurrencesBetweenStartAndEndHits) {
  Event start, end;
  start.start = start.end = 0x001000;
  end.start = end.end = 0x002000;
  program_channel(0, start, USE_PERF_START);
  program_channel(1, end, USE_PERF_END);
  perf_restart();
  run_start();
  idle(100 * CLOCKS_PER_US);
  read_word(0x002000, 0, 5);  // an end before any start: ignored
  read_word(0x001000, 0, 5);  // interval 1 opens
  idle(250 * CLOCKS_PER_US);
  read_word(0x001000, 0, 5);  // a second start inside the interval changes nothing
  idle(250 * CLOCKS_PER_US);
  read_word(0x002000, 0, 5);  // closes: 500 us + 4 clocks
  idle(1000 * CLOCKS_PER_US);
  read_word(0x001000, 0, 5);  // interval 2
  idle(70000 * CLOCKS_PER_US);
  read_word(0x002000, 0, 5);
  idle(10 * CLOCKS_PER_US);
  read_word(0x001000, 0, 5);  // interval 3 stays open at the stop: time counts
  idle(30 * CLOCKS_PER_US);
  run_stop();
  const double total = perf_elapsed(0);
  const double duration = perf_elapsed(1);
  const double occurrences = perf_elapsed(2);
  // 6 cycles of 4 clocks = 2.4 us in all.
  EXPECT_EQ(total, 100.0 + 500 + 1000 + 70000 + 10 + 30 + 2);
  EXPECT_EQ(duration, 500.0 + 70000 + 30 + 1);
  EXPECT_EQ(occurrences, 2.0);
}

}  // namespace
