// The state record of the analysis units and the helpers the unit files share.
// analysis.h pulls it in only for the inline per-cycle path; the board core
// uses nothing but the functions declared in analysis.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/board/analysis/analysis_bus.h"
#include "sim/board/analysis/pit8254.h"

// ---------------------------------------------------------------------------
// Ports of the analysis units (register, direction, what it holds). Reads
// and writes of one port number are different registers where both exist.

// Event channels. Bit n of a per-channel register belongs to channel n.
constexpr uint16_t PORT_EV_DATA_COMPARE = 0x112;  // W data compare on (R: bus address, the core's)
constexpr uint16_t PORT_EV_SIZE_MODE = 0x113;     // W size mode, bits 2n+1..2n
constexpr uint16_t PORT_EV_BREAK = 0x115;         // W break enable (R: BRKSTAT, the core's)
constexpr uint16_t PORT_EV_EXTERNAL = 0x116;      // W external input mode, low 4 bits
constexpr uint16_t PORT_EV_TRIGGER = 0x117;       // W trigger enable
constexpr uint16_t PORT_EV_PASS_ENABLE = 0x118;   // W pass counter enable
constexpr uint16_t PORT_EV_PASS_LOAD = 0x119;     // W pass counter load strobe, on a rising bit
constexpr uint16_t PORT_EVLATCH = 0x11A;          // W EVLATCH: bit n holds channel n's hit latch clear
constexpr uint16_t PORT_EV_SEQUENCE = 0x11B;      // W arming channel of channel n, bits 2n+1..2n
constexpr uint16_t PORT_EV_PIT0 = 0x124;  // R/W counters 0-2 (0x124-0x126): pass counters of channels 0-2
constexpr uint16_t PORT_EV_PIT0_CONTROL = 0x127;  // W control word of that timer
constexpr uint16_t PORT_EV_PIT1 = 0x12C;          // R/W counters 0-2 (0x12C-0x12E): counter 0 is channel 3's
constexpr uint16_t PORT_EV_PIT1_CONTROL = 0x12F;  // W control word of that timer
constexpr uint16_t PORT_EV_ADDRESS_L = 0x132;     // W address map index, low byte
constexpr uint16_t PORT_EV_ADDRESS_H = 0x133;     // W address map index, high byte
constexpr uint16_t PORT_EV_PAGE = 0x134;          // W page table index
constexpr uint16_t PORT_EV_DATA_L = 0x135;        // W data table index, low byte
constexpr uint16_t PORT_EV_DATA_H = 0x136;        // W data table index, high byte
constexpr uint16_t PORT_EV_QUALIFIER = 0x137;     // W qualifier table index
constexpr uint16_t PORT_EV_SELECT_ADDRESS = 0x138;    // W address map select code (0xFF none)
constexpr uint16_t PORT_EV_SELECT_PAGE = 0x139;       // W page table select code
constexpr uint16_t PORT_EV_SELECT_DATA = 0x13A;       // W data table select code; low 4 bits data-any flags
constexpr uint16_t PORT_EV_SELECT_QUALIFIER = 0x13B;  // W qualifier table select code
constexpr uint16_t PORT_EV_TABLE_BIT = 0x13C;         // W bit written to the selected tables at the index
constexpr uint16_t PORT_EV_PROGRAM = 0x13D;           // W bit 0: tables open for programming
constexpr uint16_t PORT_EV_IGNORE_EXTERNAL = 0x13E;   // W channel n ignores the external input

// Trace memory and event trace.
constexpr uint16_t PORT_TRADRL = 0x180;   // W TRADRL: frame index bits 0-7
constexpr uint16_t PORT_TRADRH = 0x181;   // W TRADRH: frame index bits 8-12; bit 7 write-pointer reset
constexpr uint16_t PORT_TRLENL = 0x182;   // W TRLEN low byte
constexpr uint16_t PORT_TRLENH = 0x183;   // W TRLEN high byte
constexpr uint16_t PORT_TEADRL = 0x184;   // W TEADR: event-trace frame index bits 0-7
constexpr uint16_t PORT_TEADRH = 0x185;   // W TEADR bits 8-10; bit 7 event-trace reset
constexpr uint16_t PORT_TRQUAL = 0x186;   // W TRQUAL: history start/end channels, bit 4 Post
constexpr uint16_t PORT_TRCTL = 0x187;    // W TRCTL: recording options
constexpr uint16_t PORT_TRARM = 0x188;    // W TRARM
constexpr uint16_t PORT_TRHOLD = 0x189;   // W TRHOLD: bit 0 holds both traces
constexpr uint16_t PORT_TRFRAME = 0x182;  // R 0x182-0x188: the frame at TRADR (FRAME_* offsets)
constexpr uint16_t PORT_TEFRAME = 0x189;  // R 0x189-0x18F: the event-trace frame at TEADR
constexpr uint16_t PORT_TRWPL = 0x190;    // R trace write pointer bits 0-7
constexpr uint16_t PORT_TRWPH = 0x191;    // R bits 8-12, bit 5 first wrap, bit 6 second wrap
constexpr uint16_t PORT_TEWPL = 0x192;    // R event-trace write pointer bits 0-7
constexpr uint16_t PORT_TEWPH = 0x193;    // R bits 8-10, bit 7 wrapped
// Byte offsets within a frame read (PORT_TRFRAME, PORT_TEFRAME).
constexpr uint16_t FRAME_ADDRESS_L = 0;  // address bits 0-7
constexpr uint16_t FRAME_ADDRESS_M = 1;  // address bits 8-15
constexpr uint16_t FRAME_ADDRESS_H = 2;  // address bits 16-23
constexpr uint16_t FRAME_DATA_L = 3;     // data bits 0-7
constexpr uint16_t FRAME_DATA_H = 4;     // data bits 8-15
constexpr uint16_t FRAME_STATUS = 5;     // TraceFrame::status
constexpr uint16_t FRAME_FLAGS = 6;      // TraceFrame::flags
static_assert(PORT_TEFRAME + FRAME_FLAGS + 1 == PORT_TRWPL, "the two frames lie side by side");

// Coverage unit.
constexpr uint16_t PORT_COV_STATUS_INDEX = 0x1A0;  // W status table index
constexpr uint16_t PORT_COV_READ = 0x1A0;          // R coverage memory at the address, selected units
constexpr uint16_t PORT_COV_STATUS_VALUE = 0x1A1;  // W status table entry (bit 0)
constexpr uint16_t PORT_COV_ADDRESS_L = 0x1A2;     // W coverage memory address bits 0-7 (bit 0 dropped)
constexpr uint16_t PORT_COV_ADDRESS_H = 0x1A3;     // W coverage memory address bits 8-15
constexpr uint16_t PORT_COV_MAP_PAGE = 0x1A4;      // W unit map index: page
constexpr uint16_t PORT_COV_MAP_FC = 0x1A5;        // W unit map index: function code
constexpr uint16_t PORT_COV_CONTROL = 0x1A6;       // W bit 7 programming; low 4 bits read select (active low)
constexpr uint16_t PORT_COV_MEMORY = 0x1A7;        // W coverage memory data (0 clears)
constexpr uint16_t PORT_COV_MAP = 0x1A8;           // W unit map entry, a 4-bit unit mask

// Performance unit. Each timer is an 8254: counters 0-2 at +0..+2, the
// control word at +3.
constexpr uint16_t PORT_PERF_CTL0 = 0x1B0;         // W control 0 (stored only)
constexpr uint16_t PORT_PERF_CTL1 = 0x1B1;         // W control 1: bit 1 counter load strobe
constexpr uint16_t PORT_PERF_CTL2 = 0x1B2;         // W control 2 (stored only)
constexpr uint16_t PORT_PERF_START_END = 0x1B4;    // W bit 2n start, bit 2n+1 end on channel n
constexpr uint16_t PORT_PERF_CLEAR_A = 0x1B5;      // W written 0 after a start change; drops an open interval
constexpr uint16_t PORT_PERF_CLEAR_B = 0x1B6;      // W written 0 after a start change; drops an open interval
constexpr uint16_t PORT_PERF_START = 0x1B7;        // W bit n start on channel n
constexpr uint16_t PORT_PERF_TOTAL = 0x1C0;        // R/W timer of the total time
constexpr uint16_t PORT_PERF_DURATION = 0x1C8;     // R/W timer of the duration
constexpr uint16_t PORT_PERF_OCCURRENCES = 0x1CC;  // R/W timer of the occurrences
constexpr uint16_t PIT_CONTROL = 3;                // offset of a timer's control word

constexpr uint32_t TRACE_FRAMES = 8192;  // trace memory
constexpr uint32_t TRACE_MASK = TRACE_FRAMES - 1;
constexpr uint32_t EVTRACE_FRAMES = 2048;  // event trace ring
constexpr uint32_t EVTRACE_MASK = EVTRACE_FRAMES - 1;

// One frame of either trace, in the form the frame ports give it out.
//   status: bits 0-2 function code, bit 3 read, bit 6 read-modify-write
//           (type = bit 6 x 2 + bit 3), bit 4 odd byte, bit 5 even byte.
//   flags:  bits 0-3 channel 0-3 hit, active low; the other bits are marks
//           (trace memory: 4 trigger, 5 pause, 6 event; event trace: 4 mark).
struct TraceFrame {
  uint32_t address;
  uint16_t data;
  uint8_t status;
  uint8_t flags;
};

// The trace rings keep each frame packed into one 64-bit word (address in
// bits 0-31, data 32-47, status 48-55, flags 56-63), so that the per-cycle
// store is a single word store, and one of a type the compiler knows cannot
// alias the CPU's state (a byte-typed store could alias anything, and every
// register of the CPU would have to be reloaded after it).
using PackedFrame = uint64_t;
constexpr unsigned FRAME_FLAGS_SHIFT = 56;

constexpr PackedFrame pack_frame(const TraceFrame& f) {
  return PackedFrame{f.address} | (PackedFrame{f.data} << 32) | (PackedFrame{f.status} << 48) |
         (PackedFrame{f.flags} << FRAME_FLAGS_SHIFT);
}

constexpr TraceFrame unpack_frame(PackedFrame w) {
  return TraceFrame{static_cast<uint32_t>(w), static_cast<uint16_t>(w >> 32), static_cast<uint8_t>(w >> 48),
                    static_cast<uint8_t>(w >> FRAME_FLAGS_SHIFT)};
}

constexpr uint8_t FRAME_TRIGGER_MARK = 0x10;
constexpr uint8_t FRAME_PAUSE_MARK = 0x20;
constexpr uint8_t FRAME_EVENT_MARK = 0x40;
constexpr uint8_t EVFRAME_MARK = 0x10;

// Recording state of the trace memory within a run.
enum : uint8_t {
  REC_IDLE = 0,      // not running, or not armed
  REC_WAIT_START,    // waiting for a history-start hit
  REC_STOPPED,       // a segment ended; Multi may start another one
  REC_FROZEN,        // Freeze filled the buffer: nothing more until a clear
  REC_RECORDING,     // recording (states from here on record frames)
  REC_POST_TRIGGER,  // recording the Length frames after the end event
};

// 8192 frames: the trace memory, and the inline path's ring of cycles.
struct TraceRing {
  std::array<PackedFrame, TRACE_FRAMES> frames{};
  PackedFrame& operator[](std::size_t i) { return frames[i]; }
  const PackedFrame& operator[](std::size_t i) const { return frames[i]; }
  PackedFrame* data() { return frames.data(); }
};

struct EventChannels {
  // Tables, one bit per channel in each entry (bit n = channel n).
  std::array<uint8_t, 65536> address_map{};
  std::array<uint8_t, 256> page_table{};
  std::array<uint8_t, 65536> data_table{};
  std::array<uint8_t, 256> qualifier_table{};

  // Programming latches.
  uint16_t address_index = 0;                             // 0x132/0x133
  uint8_t page_index = 0;                                 // 0x134
  uint16_t data_index = 0;                                // 0x135/0x136
  uint8_t qualifier_index = 0;                            // 0x137
  std::array<uint8_t, 4> select{0xFF, 0xFF, 0xFF, 0xFF};  // 0x138-0x13B
  uint8_t program_port = 0;                               // 0x13D
  bool evprog = false;                                    // EMUCTL bit 0

  // Control registers.
  uint8_t data_compare = 0;     // 0x112
  uint8_t size_modes = 0;       // 0x113
  uint8_t break_enable = 0;     // 0x115
  uint8_t external_mode = 0;    // 0x116
  uint8_t trigger_enable = 0;   // 0x117
  uint8_t pass_enable = 0;      // 0x118
  uint8_t load_strobe = 0;      // 0x119
  uint8_t evlatch = 0;          // 0x11A: bit n holds channel n's hit latch clear
  uint8_t sequence = 0xE4;      // 0x11B: channel n armed by channel (bits 2n+1..2n)
  uint8_t ignore_external = 0;  // 0x13E
  uint8_t data_any = 0;         // 0x13A outside programming (stored only)

  // Derived masks, kept up to date whenever a register above changes, so that
  // one cycle costs a handful of lookups and ANDs.
  std::array<uint8_t, 4> size_ok{};  // by byte lanes: channels whose size mode accepts
  uint8_t no_compare = 0x0F;         // channels that ignore the data table
  uint8_t static_ok = 0;             // armed, external, not held, not programming
  // [lanes * 256 + qualifier index] = qualifier_table & size_ok & static_ok:
  // everything of a cycle's match but its address and data, in one lookup.
  std::array<uint8_t, 4 * 256> qualifier_ok{};

  uint8_t hits = 0;        // latched hits since the last EVLATCH clear
  uint8_t break_hits = 0;  // the hits of break-enabled channels (EMUSTAT)
  bool external_level = false;
  bool external_prev = false;  // level at the previous cycle (for edges)

  std::array<Pit8254, 2> pit{};  // 0x124-0x127 and 0x12C-0x12F
};

struct TraceMemory {
  TraceRing frame;
  uint16_t index = 0;       // TRADRL/TRADRH: frame selected for reading
  uint16_t pointer = 2;     // write pointer: next frame written
  uint16_t start = 2;       // where the pointer started after the last clear
  bool wrap1 = false;       // passed 0x1FFF
  bool wrap2 = false;       // came round to the start again
  uint16_t length_reg = 0;  // TRLEN, 13 bits
  uint8_t trqual = 0;       // 0x186
  uint8_t trctl = 0;        // 0x187
  uint8_t hold = 0;         // 0x189 bit 0
  bool histbrk = false;     // EMUCTL bit 7
  uint8_t state = REC_IDLE;
  bool skip_next = false;      // Post: the start cycle itself is not recorded
  uint32_t post_left = 0;      // frames still to record after the end event
  bool history_break = false;  // BRKSTAT bit 6
  uint8_t start_channels = 0;  // history start on channel n
  uint8_t end_channels = 0;    // history end on channel n

  // Event trace.
  std::array<PackedFrame, EVTRACE_FRAMES> ev{};
  uint16_t ev_index = 0;  // TEADR
  uint16_t ev_pointer = 0;
  bool ev_wrapped = false;
  // (16-bit, not bytes: byte stores on the per-cycle path alias everything.)
  uint16_t ev_pending = 0x0F;  // flags for the next frame (the one-cycle delay)
  uint16_t ev_idle = 0x0F;     // ev_pending after a cycle without hits (mark included)
  bool ev_mark = false;        // a break channel has hit in this run

  // The inline path does not touch the rings and pointers above. It stores
  // each cycle's frame (flag byte 0) in `cycles` at the running position
  // fast_ev (never wrapped, so it cannot run out). Within a stretch every
  // frame has the same flags in each trace, so trace_fast_sync copies the
  // stretch's newest frames (all the event trace and the trace memory can
  // hold) into them with their flags and folds the count into the pointers
  // and wrap flags, before anything else looks at them. What must happen on
  // the very frame (Freeze, the Length count) keeps cycles off the inline
  // path.
  // In a struct of its own type: a plain integer store could alias the
  // CPU's registers, which would then be reloaded after every cycle.
  struct Position {
    uint64_t n = 0;
  };
  Position fast_ev;
  uint64_t fast_base = 0;  // fast_ev when the stretch began
  TraceRing cycles;        // [position mod 8192]
};

struct CoverageUnit {
  std::array<uint8_t, 256> status_table{};  // 0x0F when the status accepts, else 0
  std::array<uint8_t, 8 * 256> unit_map{};  // [fc * 256 + page] = unit mask
  std::array<uint16_t, 32768> memory{};     // [address bits 1-15] = unit bits (16-bit: see PackedFrame)
  uint8_t status_index = 0;                 // 0x1A0
  uint16_t mem_address = 0;                 // 0x1A2/0x1A3
  uint8_t map_page = 0;                     // 0x1A4
  uint8_t map_fc = 0;                       // 0x1A5
  uint8_t control = 0;                      // 0x1A6
  uint8_t active = 0x0F;                    // 0 in programming mode: the bus does not write
  std::array<uint8_t, 256> status_ok{};     // status_table & active, kept in step
};

// What a cycle's channel and coverage lookups need of its function code,
// direction and 64 KB page, in one entry: the channels that may accept it
// before its address and data are looked at (page table, qualifier, size,
// arming), the coverage units that take it, and the 4 KB slices of the page
// where no channel can accept a cycle of that direction whatever its address
// and size (no candidate channel has an address map bit anywhere in the
// slice). Rebuilt from the tables when masks_stale is set (any port write, a
// new hit latch, an external edge).
struct PageMasks {
  uint8_t candidates[2][4];  // [read][byte lanes]
  uint8_t coverage[2];       // [read]
  uint16_t quiet[2];         // [read]: bit s set when slice s (address bits 12-15) cannot hit
  uint8_t unused[2];
};

struct PerformanceUnit {
  std::array<Pit8254, 3> pit{};          // total 0x1C0, duration 0x1C8, occurrences 0x1CC
  uint8_t ctl0 = 0, ctl1 = 0, ctl2 = 0;  // 0x1B0-0x1B2
  uint8_t start_end = 0;                 // 0x1B4
  uint8_t start_alt = 0;                 // 0x1B7
  uint8_t start_channels = 0;            // derived
  uint8_t end_channels = 0;              // derived
  bool in_interval = false;
};

// Kinds of plain cycle the bus keeps a quiet page for (AnalysisUnits::quiet).
enum : uint8_t { QUIET_FETCH = 0, QUIET_READ = 1, QUIET_WRITE = 2 };
// No page: no 24-bit address comes within 4 KB of it.
constexpr uint32_t QUIET_NONE = ~0u;

// The 1 MHz time base derived from simulated CPU clocks.
struct TimeBase {
  uint64_t last_now = 0;
  uint64_t fraction = 0;  // remainder of clocks x 1e6 not yet a whole microsecond
  uint32_t clock_hz = 10000000;
  bool running = false;
};

struct AnalysisUnits {
  EventChannels ch;
  TraceMemory tr;
  CoverageUnit cov;
  PerformanceUnit perf;
  TimeBase tb;
  // Bus-address latch.
  uint32_t latched_address = 0;
  uint8_t latched_fc = 0;
  bool adrlatch = false;
  bool running = false;
  // [fc * 256 + address bits 16-23]
  std::array<PageMasks, 8 * 256> page_masks{};
  bool masks_stale = true;
  // Set while a cycle must take the full path (see analysis_refresh_fast).
  bool slow_path = false;
  // The pages the bus keeps as quiet (analysis_page_quiet), at most one for
  // each kind of plain cycle it keeps a route for (QUIET_FETCH ...), by
  // function code: the page's address (bits 0-11 are ignored), QUIET_NONE
  // for every other function code. A cycle there takes analysis_quiet_cycle.
  // They are kept here so that the units can void them the moment they may
  // stop being true: whenever the full path is switched on or off within a
  // run slice (and so across every rebuild of the page masks, which happens
  // only on the full path). The bus voids them itself at every slice start
  // (BoardBus::forget_routes), which covers the port writes between slices
  // (analysis_out).
  std::array<std::array<uint32_t, 8>, 3> quiet = quiet_none();

  static constexpr std::array<std::array<uint32_t, 8>, 3> quiet_none() {
    std::array<std::array<uint32_t, 8>, 3> q{};
    for (auto& kind : q) kind.fill(QUIET_NONE);
    return q;
  }
};

// Whatever the bus kept as quiet is void.
inline void analysis_void_quiet(AnalysisUnits& a) { a.quiet = AnalysisUnits::quiet_none(); }

// A frame was written since the last clear of the trace memory.
inline bool trace_has_frames(const TraceMemory& tr) { return tr.pointer != tr.start || tr.wrap1; }

// Keeps slow_path in step with the state it summarises: the traces are held,
// the external input has an edge no cycle has seen, the event trace still
// owes the next frame the hit flags of a cycle before, the page masks are out
// of date, or the trace memory counts the frames after an end event.
// Folds the frames the inline path wrote into the pointers and wrap flags
// (see TraceMemory::fast_ev) and starts a new stretch from them. Any code
// that reads or moves the pointers calls it first.
void trace_fast_sync(TraceMemory& tr);

// The trace memory must see each frame as it is written: Freeze stops on
// the frame that fills the buffer, Length counts the frames after the end.
inline bool trace_needs_each_frame(const TraceMemory& tr) {
  return tr.state == REC_POST_TRIGGER || (tr.state == REC_RECORDING && (tr.trctl & 0x10) != 0);
}

// trace_fast_sync when the inline path wrote frames since the last one
// (with none it has nothing to do).
inline void trace_sync_pending(TraceMemory& tr) {
  if (tr.fast_ev.n != tr.fast_base) trace_fast_sync(tr);
}

inline void analysis_refresh_fast(AnalysisUnits& a) {
  trace_sync_pending(a.tr);
  const bool slow = a.tr.hold != 0 || a.ch.external_prev != a.ch.external_level ||
                    a.tr.ev_pending != a.tr.ev_idle || a.masks_stale || trace_needs_each_frame(a.tr);
  // No page is quiet while the full path is on, and those kept before it
  // must be learnt again after it (the masks may have been rebuilt).
  if (slow || a.slow_path) analysis_void_quiet(a);
  a.slow_path = slow;
}

// Recomputes AnalysisUnits::page_masks from the tables.
void analysis_rebuild_masks(AnalysisUnits& a);

// The full treatment of one cycle: hits, pass counters, marks, starts and
// ends of recording, performance intervals.
uint8_t analysis_cycle_slow(const BoardCycle& cycle, uint64_t now);

// Unit helpers shared by the files of this folder.
void channels_reset(EventChannels& ch);
void channels_out(EventChannels& ch, uint16_t port, uint8_t value);
// A run of writes to the index, select and bit ports only, as channels_out
// of each.
void channels_out_tables(EventChannels& ch, const uint16_t* ports, const uint8_t* values, uint32_t count);
uint8_t channels_in(EventChannels& ch, uint16_t port);
void channels_update(EventChannels& ch);
uint8_t channels_pass(EventChannels& ch, uint8_t matched);

void trace_reset(TraceMemory& tr);
void trace_out(TraceMemory& tr, uint16_t port, uint8_t value);
uint8_t trace_in(TraceMemory& tr, uint16_t port);
void trace_run_started(TraceMemory& tr, bool continuing);
void trace_run_stopped(TraceMemory& tr);
// The slow part of recording one frame: pointer wrap, Freeze, Length.
uint8_t trace_after_write(TraceMemory& tr);

// Stores one frame at the write pointer and advances it; the rare cases
// (a wrap, the start position, counting the Length) go to trace_after_write.
inline uint8_t trace_store(TraceMemory& tr, const TraceFrame& f) {
  tr.frame[tr.pointer] = pack_frame(f);
  tr.pointer = static_cast<uint16_t>((tr.pointer + 1) & TRACE_MASK);
  if (tr.pointer == 0 || tr.pointer == tr.start || tr.state == REC_POST_TRIGGER) return trace_after_write(tr);
  return 0;
}
// A cycle with channel hits: starts, ends, marks, and the frame itself.
uint8_t trace_hit_cycle(TraceMemory& tr, const TraceFrame& f, uint8_t fired, uint8_t trigger_channels);

void coverage_reset(CoverageUnit& cov);
void coverage_out(CoverageUnit& cov, uint16_t port, uint8_t value);
// A run of writes to any port but the control register, as coverage_out of each.
void coverage_out_tables(CoverageUnit& cov, const uint16_t* ports, const uint8_t* values, uint32_t count);
uint8_t coverage_in(CoverageUnit& cov, uint16_t port);

void perf_reset(PerformanceUnit& perf);
void perf_out(AnalysisUnits& a, uint16_t port, uint8_t value);
uint8_t perf_in(PerformanceUnit& perf, uint16_t port);
void perf_hit(AnalysisUnits& a, uint8_t fired, uint64_t now);
void time_advance(AnalysisUnits& a, uint64_t now);
