// Simulated time.  The board counts CPU clocks.  Time moves only when the
// host touches a port, runs a delay loop or waits idle, so a session driven
// by a script always takes the same course.
#include "sim/board/board_state.h"

namespace {

constexpr uint64_t FAST_IDLE_SLICE_US = 10000;  // 10 ms per idle poll in fast pace
constexpr uint64_t MAX_IDLE_US = 100000;        // realtime: at most 100 ms per poll
constexpr uint64_t MAX_DELAY_US = 10000000;     // one delay loop: at most 10 s

uint32_t selected_clock_hz() {
  const SimBoard& b = g_sim_board;
  switch (b.sysctl >> SYS_CLKSEL_SHIFT) {
    case 1: return 10000000;
    case 2: return 5000000;
    case 3: return 2500000;
    default: return b.target.clock_hz;  // external clock from the target
  }
}

}  // namespace

uint64_t board_us_to_clocks(uint64_t us) {
  SimBoard& b = g_sim_board;
  uint64_t total = us * b.clock_hz + b.us_remainder;
  b.us_remainder = total % 1000000;
  return total / 1000000;
}

void board_clock_changed() {
  SimBoard& b = g_sim_board;
  b.clock_hz = selected_clock_hz();
  b.clock_us_whole = b.clock_hz / 1000000;
  b.clock_us_fraction = b.clock_hz % 1000000;
  b.us_remainder = 0;
  // Interrupt periods are kept in clocks: restart them at the new rate.
  for (InterruptSource& s : b.target.sources) {
    if (!s.period_us) continue;
    s.period_clocks = uint64_t(s.period_us) * b.clock_hz / 1000000;
    if (s.period_clocks == 0) s.period_clocks = 1;
    s.next_clock = b.now + s.period_clocks;
  }
}

void board_advance_clocks(uint64_t clocks) { run_advance(clocks); }

void board_advance_us(uint64_t us) { board_advance_clocks(board_us_to_clocks(us)); }

bool board_pass_accesses(uint64_t accesses) {
  SimBoard& b = g_sim_board;
  if (b.running) return false;
  // Each access adds clock_hz / 1e6 whole clocks and carries the fraction:
  // n of them add n whole parts and whatever the fractions sum to.
  const uint64_t fractions = b.us_remainder + accesses * (b.clock_hz % 1000000);
  const uint64_t clocks = accesses * (b.clock_hz / 1000000) + fractions / 1000000;
  if (run_source_due(b.now + clocks)) return false;
  b.now += clocks;
  b.us_remainder = fractions % 1000000;
  return true;
}

void board_idle(uint64_t wall_us) {
  if (!g_sim_board.initialised) return;
  uint64_t us = g_sim_board.pace == PACE_FAST ? FAST_IDLE_SLICE_US : wall_us;
  if (us > MAX_IDLE_US) us = MAX_IDLE_US;
  board_advance_us(us);
}

void board_delay(uint64_t us) {
  if (!g_sim_board.initialised) return;
  if (us > MAX_DELAY_US) us = MAX_DELAY_US;
  board_advance_us(us);
}

uint64_t board_now() { return g_sim_board.now; }

uint32_t board_clock_hz() { return g_sim_board.clock_hz; }
