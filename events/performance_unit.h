// The performance unit of the board: three timers of three cascaded 8254
// counters each, counting the total emulation time, the time between a
// performance start and a performance end event (both in microseconds) and
// the number of such intervals, for the most recent run. The start and end
// events themselves are event channel uses (events/event_program.h).
#pragma once
#include <cstdint>

#include "events/performance_format.h"

// Ports of the performance unit.
namespace performance_ports {
constexpr uint16_t CONTROL0 = 0x1B0;  // W (shadow)
constexpr uint16_t CONTROL1 = 0x1B1;  // W (shadow): bit 1 counter load strobe
constexpr uint16_t CONTROL2 = 0x1B2;  // W (shadow)
constexpr uint16_t TOTAL = 0x1C0;     // counters 0-2 at +0..+2, control port at +3
constexpr uint16_t DURATION = 0x1C8;
constexpr uint16_t OCCURRENCES = 0x1CC;
constexpr uint16_t TIMER_CONTROL = 3;  // offset of a timer's control port
}  // namespace performance_ports

constexpr uint8_t PERFORMANCE_LOAD_STROBE = 0x02;  // bit 1 of CONTROL1

// Board initialisation: the control registers to their start values, then
// restart_performance_counters.
void reset_performance_unit();

// Before every GO and STEP: every counter loaded with 0xFFFF and strobed, so
// that the timers count from nothing.
void restart_performance_counters();

// Latches and reads the nine counters (each timer's counters 0 to 2, low
// byte then high byte) and gives the elapsed counts of the three timers.
PerformanceFigures read_performance_figures();
