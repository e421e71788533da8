// The performance unit through the Board's ports.
#include "events/performance_unit.h"

#include "events/event_ports.h"
#include "target/board.h"

namespace {

using namespace performance_ports;

constexpr uint16_t TIMERS[3] = {TOTAL, DURATION, OCCURRENCES};
constexpr uint8_t LOW_TWO_BITS = 0x03;
constexpr uint8_t CONTROL0_START = 0x0D;  // low two bits 01, bits 2 and 3 set
constexpr uint8_t CONTROL0_MASK = 0x0F;
constexpr uint8_t CONTROL2_START = 0x01;  // low two bits 01
constexpr uint8_t CONTROL1_CLEARED = 0x03;

TimerCounts read_timer(uint16_t base) {
  uint16_t value[3] = {};
  for (int i = 0; i < 3; ++i) {
    board_write(static_cast<uint16_t>(base + TIMER_CONTROL), PIT_LATCH_COUNTER[i]);
    const uint16_t port = static_cast<uint16_t>(base + i);
    const uint8_t low = board_read(port);
    const uint8_t high = board_read(port);
    // The counter gives its low byte first: 0x34 then 0x12 make 0x1234.
    value[i] = static_cast<uint16_t>(low | (high << 8));
  }
  return TimerCounts{value[0], value[1], value[2]};
}

}  // namespace

void reset_performance_unit() {
  board_set_bits(CONTROL0, CONTROL0_MASK, CONTROL0_START);
  board_set_bits(CONTROL2, LOW_TWO_BITS, CONTROL2_START);
  // The mask also covers the load strobe, so it is low before the restart pulses it.
  board_set_bits(CONTROL1, CONTROL1_CLEARED, 0);
  restart_performance_counters();
}

void restart_performance_counters() {
  for (uint16_t base : TIMERS) {
    for (int i = 0; i < 3; ++i) {
      board_write(static_cast<uint16_t>(base + TIMER_CONTROL), PIT_LOAD_COUNTER[i]);
      // Low byte, then high byte: 0xFFFF, whose complement is 0, so elapsed_count starts from
      // nothing.
      board_write(static_cast<uint16_t>(base + i), 0xFF);
      board_write(static_cast<uint16_t>(base + i), 0xFF);
    }
  }
  // The strobe goes low, high, low: whatever its state before, it rises once and is left low for
  // the next restart. It follows the writes to all nine counters.
  board_set_bits(CONTROL1, PERFORMANCE_LOAD_STROBE, 0);
  board_set_bits(CONTROL1, PERFORMANCE_LOAD_STROBE, PERFORMANCE_LOAD_STROBE);
  board_set_bits(CONTROL1, PERFORMANCE_LOAD_STROBE, 0);
}

PerformanceFigures read_performance_figures() {
  PerformanceFigures f;
  // With c0 at 0xFFFD and the other two counters at 0xFFFF, the complements are 2, 0 and 0, which
  // gives a count of 2.
  f.total = elapsed_count(read_timer(TOTAL));
  f.duration = elapsed_count(read_timer(DURATION));
  f.occurrences = elapsed_count(read_timer(OCCURRENCES));
  return f;
}
