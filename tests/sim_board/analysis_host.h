// Test helper: drives the analysis units through their ports exactly as the
// debugger's event, trace, coverage and performance code programs them, and
// feeds them bus cycles the way the CPU makes them.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/board/analysis/analysis.h"

namespace ahost {

// Uses of a channel, as the host numbers them.
enum Use { USE_BREAK, USE_HIST_START, USE_HIST_END, USE_PERF_START, USE_PERF_END, USE_TRIGGER, USE_SEQUENCE };

// Event status and function-code codes of the event model.
enum : uint8_t { ST_ANY = 0, ST_M = 3, ST_MR = 4, ST_MW = 5, ST_IA = 9 };
enum : uint8_t {
  FC_ANY = 0,
  FC_UD = 1,
  FC_UP = 2,
  FC_SD = 5,
  FC_SP = 6,
  FC_S = 10,
  FC_U = 11,
  FC_P = 12,
  FC_D = 13
};
enum : uint8_t { SIZE_ANY = 0, SIZE_BYTE = 1, SIZE_WORD = 2 };

struct Event {
  uint32_t start = 0;
  uint32_t end = 0;      // ignored with don't-care digits
  uint8_t dontcare = 0;  // bit k = hexadecimal digit k is "X"
  uint8_t status = ST_ANY;
  uint8_t fc = FC_ANY;
  uint8_t size = SIZE_ANY;
  uint16_t data_low = 0;
  uint16_t data_high = 0xFFFF;
  uint16_t pass = 1;
  int predecessor = -1;  // channel armed before this one (sequence), -1 none
};

// Shadows of the write-only registers, as the host's Board keeps them.
struct Shadows {
  uint8_t emuctl = 0x78, data_compare = 0, size_modes = 0, brk = 0, trig = 0, pass = 0;
  uint8_t sequence = 0xE4, trqual = 0, trctl = 0, perf_se = 0, perf_alt = 0, data_any = 0x0F;
  uint8_t cov_ctl = 0x0F;
};
extern Shadows g_shadow;

void power_up();  // analysis_reset + host start-up of the units
// Port access through the whole board (board_in / board_out) instead of the
// analysis units alone; the board must have been initialised.
extern bool g_board_ports;
void init_units();   // the host's start-up of the units only
void prepare_run();  // trace arm, event-trace reset, latch clear
void reset_all_channels();
void program_channel(unsigned n, const Event& ev, Use use);
uint16_t pass_counter_value(unsigned n);
void clear_break_latches();
void set_emuctl_bit(uint8_t bit, bool on);

// Trace memory, as the trace code reads it.
void trace_clear();
struct TraceRecord {
  uint8_t fc, type;
  bool byte;
  uint32_t address;
  uint16_t data;
  uint8_t flags;
  bool operator==(const TraceRecord&) const = default;
};
struct TraceState {
  uint16_t pointer;
  bool w5, w6, full;
  unsigned count;
};
TraceState trace_open();
void trace_close(const TraceState& st);
TraceRecord trace_read(const TraceState& st, unsigned n);  // n = 1 newest
void set_length(bool on, unsigned n);

// Event trace, as the break-detection code reads it.
struct EvFrame {
  uint32_t address;
  uint16_t data;
  uint8_t status, flags;
  bool operator==(const EvFrame&) const = default;
};
uint16_t evtrace_pointer(bool* wrapped);
EvFrame evtrace_frame(uint16_t index);
// The host's event-cycle search: the address of the cycle that set off the
// break, or false when no frame shows it.
bool event_search(uint8_t hit_bits, uint32_t* address, int* channel);

// Performance unit.
void perf_init();
void perf_restart();
double perf_elapsed(unsigned timer);  // 0 total, 1 duration, 2 occurrences

// Coverage.
void coverage_init();
void coverage_program_unit(unsigned unit, uint8_t fc_code, uint8_t page, uint8_t status);
bool coverage_flag(unsigned unit, uint16_t address);

// Simulated run.
extern uint64_t g_now;                   // CPU clocks
constexpr uint32_t CLOCK_HZ = 10000000;  // 10 MHz
void run_start(bool continuing = false);
void run_stop();
// Bus cycles; each takes 4 clocks. Returns analysis_cycle's break bits.
uint8_t read_word(uint32_t address, uint16_t data, uint8_t fc = 6, bool opfetch = false);
uint8_t write_word(uint32_t address, uint16_t data, uint8_t fc = 5);
uint8_t read_byte(uint32_t address, uint8_t value, uint8_t fc = 5);
uint8_t write_byte(uint32_t address, uint8_t value, uint8_t fc = 5);
void idle(uint64_t clocks);  // time passes with no bus cycle

}  // namespace ahost
