// The analysis units of the simulated board: the four event channels with
// their pass counters, the trace memory (8192 frames), the event trace (2048
// frames), the coverage unit and the performance timers.
//
// The board core owns the port decoder and the CPU; it hands this module
//   - every port access that analysis_owns_port() claims,
//   - every user-program bus cycle (analysis_cycle),
//   - the run start and stop, and the advance of simulated time.
//
// Port seam with the core:
//   Reads of 0x110-0x115 and writes of 0x110, 0x111 belong to the core.
//   The core passes every write of EMUCTL (0x110) on to analysis_out(0x110, v)
//   (bits EVPROG, ADRLATCH and HISTBRK are ours), answers reads of 0x110-0x113
//   (bus-address latch) with analysis_in(port), ORs analysis_emustat_bits()
//   into EMUSTAT (0x114) and analysis_brkstat_bits() into BRKSTAT (0x115).
//   analysis_in() of 0x110-0x115 returns exactly those analysis bits, so the
//   core may also simply OR analysis_in(port) into its own value there.
//   Every other port for which analysis_owns_port() is true goes to
//   analysis_in / analysis_out in both directions, EVLATCH (0x11A) included.
//
// Time: the core keeps simulated time in CPU clocks. It calls analysis_time()
// with the current time and CPU clock frequency before it forwards a port
// access here (the timers are read through ports) and whenever it likes while
// the program runs; the performance timers count a 1 MHz time base derived
// from it.
#pragma once

#include <cstdint>

#include "sim/board/analysis/analysis_bus.h"

// The ports of the seam, named for both sides.
constexpr uint16_t PORT_EMUCTL = 0x110;    // W EMUCTL
constexpr uint16_t PORT_BUSADR_L = 0x110;  // R bus address bits 1-7 (bit 0 reads 0)
constexpr uint16_t PORT_BUSADR_M = 0x111;  // R bus address bits 8-15
constexpr uint16_t PORT_BUSADR_H = 0x112;  // R bus address bits 16-23
constexpr uint16_t PORT_BUSFC = 0x113;     // R function code of the latched cycle
constexpr uint16_t PORT_EMUSTAT = 0x114;   // R EMUSTAT: bits 0-3 from analysis_emustat_bits()
constexpr uint16_t PORT_BRKSTAT = 0x115;   // R BRKSTAT: bit 6 from analysis_brkstat_bits()
// EVLATCH and the other ports of the units: analysis_units.h.

struct AnalysisUnits;  // all state of the four units
extern AnalysisUnits g_analysis;

void analysis_reset();                   // power-up state
bool analysis_owns_port(uint16_t port);  // ports 0x100-0x1CF the analysis unit decodes
uint8_t analysis_in(uint16_t port);
void analysis_out(uint16_t port, uint8_t value);

// Called for every user-program cycle (never for monitor cycles); `now` is the
// simulated time in CPU clocks. Returns a set of ANALYSIS_BREAK_* bits: a
// break-enabled channel hit, a history break; the core then stops at the end
// of the instruction in progress and sets the break status accordingly.
// Defined inline (analysis_fast.h) so that the common case costs no call.
inline uint8_t analysis_cycle(const BoardCycle& cycle, uint64_t now);

void analysis_run_started(uint64_t now, bool continuing);  // GO / STEP / GO /CONTINUE
void analysis_run_stopped(uint64_t now);
uint8_t analysis_emustat_bits();                      // EMUSTAT bits 0-3: break channels that hit
uint8_t analysis_brkstat_bits();                      // BRKSTAT bit 6 (history break), other bits 0
void analysis_time(uint64_t now, uint32_t clock_hz);  // advance timers to `now`

// Level of the board's external event input (the channels' HI/LO/PE/NE
// condition). It reads low until a target model drives it.
void analysis_set_external_input(bool high);

#include "sim/board/analysis/analysis_fast.h"
