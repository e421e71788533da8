// The performance unit: three 8254 chips whose counters are cascaded (counter
// 1 clocked by the output of counter 0, counter 2 by counter 1) to count the
// total run time and the time between performance start and end hits, both
// in microseconds of simulated time, and the number of completed intervals.
#include "sim/board/analysis/analysis_units.h"

namespace {

enum { PERF_TOTAL = 0, PERF_DURATION = 1, PERF_OCCURRENCES = 2 };

void cascade_clock(Pit8254& pit, uint64_t n) {
  const PitEdges e0 = pit_clock(pit.counter[0], n);
  const PitEdges e1 = pit_clock(pit.counter[1], e0.falling);
  pit_clock(pit.counter[2], e1.falling);
}

void update_enables(PerformanceUnit& perf) {
  uint8_t start = perf.start_alt & 0x0F, end = 0;
  for (unsigned n = 0; n < 4; ++n) {
    if (perf.start_end & (1u << (2 * n))) start |= 1u << n;
    if (perf.start_end & (2u << (2 * n))) end |= 1u << n;
  }
  perf.start_channels = start;
  perf.end_channels = end;
}

// The timer a port belongs to: total at 0x1C0-0x1C3, duration at
// 0x1C8-0x1CB, occurrences at 0x1CC-0x1CF.
int chip_of(uint16_t port) {
  if (port >= PORT_PERF_TOTAL && port <= PORT_PERF_TOTAL + PIT_CONTROL) return PERF_TOTAL;
  if (port >= PORT_PERF_DURATION && port <= PORT_PERF_DURATION + PIT_CONTROL) return PERF_DURATION;
  if (port >= PORT_PERF_OCCURRENCES && port <= PORT_PERF_OCCURRENCES + PIT_CONTROL) return PERF_OCCURRENCES;
  return -1;
}

}  // namespace

void perf_reset(PerformanceUnit& perf) {
  perf = PerformanceUnit{};
  for (Pit8254& p : perf.pit) pit_reset(p);
  update_enables(perf);
}

void time_advance(AnalysisUnits& a, uint64_t now) {
  TimeBase& tb = a.tb;
  // Simulated time only moves forward (a reset of the board resets the units
  // too); a caller that reports an earlier time has nothing to add.
  if (now <= tb.last_now) return;
  uint64_t delta = now - tb.last_now;
  tb.last_now = now;
  if (!a.running || tb.clock_hz == 0) return;
  // Chunks keep clocks x 1e6 inside 64 bits for any idle stretch.
  while (delta > 0) {
    const uint64_t part = delta > 1000000000000ull ? 1000000000000ull : delta;
    delta -= part;
    tb.fraction += part * 1000000ull;
    const uint64_t us = tb.fraction / tb.clock_hz;
    tb.fraction %= tb.clock_hz;
    if (us == 0) continue;
    cascade_clock(a.perf.pit[PERF_TOTAL], us);
    if (a.perf.in_interval) cascade_clock(a.perf.pit[PERF_DURATION], us);
  }
}

void perf_hit(AnalysisUnits& a, uint8_t fired, uint64_t now) {
  PerformanceUnit& perf = a.perf;
  time_advance(a, now);
  if (perf.in_interval) {
    if (fired & perf.end_channels) {
      perf.in_interval = false;
      cascade_clock(perf.pit[PERF_OCCURRENCES], 1);
    }
  } else if (fired & perf.start_channels) {
    perf.in_interval = true;
  }
}

void perf_out(AnalysisUnits& a, uint16_t port, uint8_t value) {
  PerformanceUnit& perf = a.perf;
  switch (port) {
    case PORT_PERF_CTL0: perf.ctl0 = value; return;
    case PORT_PERF_CTL1:
      if ((value & 0x02) && !(perf.ctl1 & 0x02)) {
        // Counter load strobe: every freshly written count is loaded and the
        // interval detection starts afresh.
        for (Pit8254& p : perf.pit)
          for (PitCounter& c : p.counter) pit_strobe(c);
        perf.in_interval = false;
      }
      perf.ctl1 = value;
      return;
    case PORT_PERF_CTL2: perf.ctl2 = value; return;
    case PORT_PERF_START_END:
      perf.start_end = value;
      update_enables(perf);
      return;
    case PORT_PERF_CLEAR_A:
    case PORT_PERF_CLEAR_B:
      // Written after the start enables change: an open interval is dropped.
      perf.in_interval = false;
      return;
    case PORT_PERF_START:
      perf.start_alt = value;
      update_enables(perf);
      return;
    default: break;
  }
  const int chip = chip_of(port);
  if (chip < 0) return;
  const unsigned reg = (port - PORT_PERF_TOTAL) & 3;
  if (reg == PIT_CONTROL)
    pit_write_control(perf.pit[chip], value);
  else
    pit_write_data(perf.pit[chip].counter[reg], value);
}

uint8_t perf_in(PerformanceUnit& perf, uint16_t port) {
  const int chip = chip_of(port);
  if (chip < 0) return 0xFF;
  const unsigned reg = (port - PORT_PERF_TOTAL) & 3;
  if (reg == PIT_CONTROL) return 0xFF;
  return pit_read_data(perf.pit[chip].counter[reg]);
}
