// The per-cycle entry of the analysis units, inline so that the board's bus
// interface pays no call for the common cycle: no channel's tables accept it,
// traces not held. That cycle costs two lookups and an AND for the channels
// (page table, qualifier, size and arming are folded into one page-mask entry
// per function code, direction and 64 KB page whenever one of them changes),
// one frame store (copied into the event trace and the trace memory later)
// and one coverage OR. On a 4 KB page where no channel can hit at all (the
// entry's quiet bits), a caller that keeps the page may skip the lookups too
// (analysis_quiet_cycle). Anything else goes to analysis_cycle_slow.
#pragma once

#include "sim/board/analysis/analysis_units.h"

namespace analysis_detail {

// Frame status byte by cycle kind and byte lanes (function code added later):
// bit 3 read, bit 6 read-modify-write, bit 4 odd byte, bit 5 even byte.
constexpr uint8_t status_of(unsigned kind, unsigned lanes) {
  const uint8_t type = kind == CYCLE_READ ? 0x08 : kind == CYCLE_WRITE ? 0x00 : 0x40;
  const uint8_t lane = lanes == LANE_LOWER ? 0x10 : lanes == LANE_UPPER ? 0x20 : 0x00;
  return static_cast<uint8_t>(type | lane);
}

inline constexpr uint8_t frame_status[16] = {
    status_of(0, 0), status_of(0, 1), status_of(0, 2), status_of(0, 3), status_of(1, 0), status_of(1, 1),
    status_of(1, 2), status_of(1, 3), status_of(2, 0), status_of(2, 1), status_of(2, 2), status_of(2, 3),
    status_of(3, 0), status_of(3, 1), status_of(3, 2), status_of(3, 3),
};

// Bus direction for the qualifier and status tables: 8 = read.
inline constexpr uint8_t read_bit[4] = {0x08, 0x00, 0x08, 0x00};

// What the channel tables see of one cycle.
struct CycleView {
  uint32_t address;  // 24 bits; bit 0 set for the odd byte alone
  unsigned fc;
  unsigned kind;
  unsigned lanes;
  unsigned qualifier;  // index of the qualifier and coverage status tables
  uint8_t matched;     // channels whose tables all accept the cycle
};

inline CycleView view_cycle(const EventChannels& ch, const BoardCycle& cycle) {
  CycleView v;
  v.fc = cycle.fc & 7u;
  v.kind = cycle.kind & 3u;
  v.lanes = cycle.lanes & 3u;
  // The bus has no A0: a byte on the lower strobe alone is the odd byte.
  v.address = (cycle.address & 0xFFFFFEu) | (v.lanes == LANE_LOWER ? 1u : 0u);
  v.qualifier = v.fc | read_bit[v.kind] | (static_cast<unsigned>(ch.hits) << 4);
  uint8_t m = static_cast<uint8_t>(ch.address_map[v.address & 0xFFFFu] & ch.page_table[v.address >> 16] &
                                   ch.qualifier_table[v.qualifier] & ch.size_ok[v.lanes] & ch.static_ok);
  if (m & ~ch.no_compare) {
    // A byte cycle is compared with its byte on both halves of the bus (as
    // the CPU drives it for a byte write), so the unused half of a word read
    // can never make a byte event match.
    uint16_t bus = cycle.data;
    if (v.lanes == LANE_LOWER)
      bus = static_cast<uint16_t>((bus & 0xFFu) * 0x101u);
    else if (v.lanes == LANE_UPPER)
      bus = static_cast<uint16_t>((bus >> 8) * 0x101u);
    m &= ch.data_table[bus] | ch.no_compare;
  }
  v.matched = m;
  return v;
}

// A frame as one packed word (see PackedFrame), flags left 0.
// (`status` 8 bits, taken as unsigned so no narrowing is left to do.)
inline PackedFrame frame_bits(uint32_t address, uint16_t data, unsigned status) {
  return PackedFrame{address} | (PackedFrame{data} << 32) | (PackedFrame{status} << 48);
}

// The coverage units a cycle feeds.
inline uint8_t coverage_units(const CoverageUnit& cov, const CycleView& v) {
  return static_cast<uint8_t>(cov.unit_map[v.fc * 256u + (v.address >> 16)] & cov.status_table[v.qualifier] &
                              cov.active);
}

inline void coverage_cycle(CoverageUnit& cov, const CycleView& v) {
  const uint8_t units = coverage_units(cov, v);
  if (units != 0) cov.memory[(v.address & 0xFFFFu) >> 1] |= units;
}

// The two stores of the straight line (a cycle no channel accepts, the full
// path off): the frame into the ring of cycles at the stretch position (see
// TraceMemory::fast_ev; the traces get their copies when something looks at
// them), and the coverage units' bits into the coverage word of the address,
// found by its byte offset (address bits 1-15 scaled by the word size) with
// no shift. Off the full path the event trace's delayed flags are the idle
// ones (ev_pending == ev_idle, see analysis_refresh_fast) and no channel
// hits: trace_fast_sync gives the stretch's frames their flags as it copies
// them.
BOARD_CYCLE_INLINE void straight_stores(AnalysisUnits& a, uint32_t address, uint16_t data, unsigned status,
                                        uint8_t coverage) {
  TraceMemory& tr = a.tr;
  const PackedFrame frame = frame_bits(address, data, status);
  const uint64_t n = tr.fast_ev.n;
  tr.cycles[n & TRACE_MASK] = frame;
  uint16_t* cov =
      reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(a.cov.memory.data()) + (address & 0xFFFEu));
  *cov = static_cast<uint16_t>(*cov | coverage);
  tr.fast_ev.n = n + 1;
}

}  // namespace analysis_detail

// One user-program cycle given as its parts, so that at a bus call site whose
// kind and byte lanes are constants all that depends on them folds away. The
// common cycle (no channel's tables accept it, traces not held, no external
// edge or delayed hit flags pending, page masks up to date) is a straight
// line: the page-mask entry of its function code and 64 KB page, one
// address-map load and an AND for the channels, one frame store into the
// ring of cycles at the stretch position (see TraceMemory::fast_ev; the
// traces get their copies when something looks at them), one OR into the
// coverage memory. Everything else takes analysis_cycle_slow, which decides
// the cycle afresh from the tables.
//
// The cycle comes as the CPU puts it on the bus: `address` 24 bits, even for
// a word, the byte's own address for a byte (odd exactly when the lower
// strobe alone is driven); fc 0-7, kind and lanes 0-3. `now` is called for
// the simulated time only when the slow path needs it.
// The page-mask entry of a cycle's function code and 64 KB page.
BOARD_CYCLE_INLINE const PageMasks& analysis_page_masks(uint32_t address, unsigned fc) {
  return g_analysis.page_masks[std::size_t{fc} * 256u + (address >> 16)];
}

// analysis_bus_cycle with the cycle's page-mask entry already at hand (a
// caller that keeps it for the page it fetches from).
template <class Now>
BOARD_CYCLE_INLINE uint8_t analysis_bus_cycle_on(const PageMasks& pm, uint32_t address, uint16_t data,
                                                 unsigned fc, unsigned kind, unsigned lanes, unsigned opfetch,
                                                 Now now) {
  using namespace analysis_detail;
  AnalysisUnits& a = g_analysis;
  const unsigned read = read_bit[kind] != 0 ? 1u : 0u;
  const uint8_t candidates =
      static_cast<uint8_t>(a.ch.address_map[address & 0xFFFFu] & pm.candidates[read][lanes]);
  if ((candidates | static_cast<uint8_t>(a.slow_path)) != 0) [[unlikely]] {
    const BoardCycle cycle{address,
                           data,
                           static_cast<uint8_t>(fc),
                           static_cast<uint8_t>(kind),
                           static_cast<uint8_t>(lanes),
                           static_cast<uint8_t>(opfetch)};
    return analysis_cycle_slow(cycle, now());
  }
  straight_stores(a, address, data, frame_status[kind * 4 + lanes] | fc, pm.coverage[read]);
  return 0;
}

// True when a cycle of direction `read` anywhere in the 4 KB page of
// `address` (of the function code `pm` belongs to) takes the straight line
// of analysis_bus_cycle_on: no channel can accept it and the full path is
// off. It stays true until the units void the quiet pages
// (AnalysisUnits::quiet).
inline bool analysis_page_quiet(const PageMasks& pm, uint32_t address, unsigned read) {
  return !g_analysis.slow_path && ((pm.quiet[read] >> ((address >> 12) & 15u)) & 1u) != 0;
}

// A cycle on a quiet page (AnalysisUnits::quiet), with the coverage units of
// its page and direction at hand: exactly what the straight line of
// analysis_bus_cycle_on does, without the channel lookup. One frame store and
// one coverage OR.
BOARD_CYCLE_INLINE void analysis_quiet_cycle(uint8_t coverage, uint32_t address, uint16_t data, unsigned fc,
                                             unsigned kind, unsigned lanes) {
  using namespace analysis_detail;
  straight_stores(g_analysis, address, data, frame_status[kind * 4 + lanes] | fc, coverage);
}

// True when a cycle of direction `read` and byte lanes `lanes` at `address`
// (of the function code and 64 KB page `pm` belongs to) takes the straight
// line of analysis_bus_cycle_on and leaves its 4 KB page as it is: no
// channel's tables accept it, the full path is off, and the page is not one
// to become quiet (which analysis_bus_cycle_on's caller learns out of line).
// Nothing is changed, so a caller may take the cycle elsewhere when false.
BOARD_CYCLE_INLINE bool analysis_cycle_straight(const PageMasks& pm, uint32_t address, unsigned read,
                                                unsigned lanes) {
  const AnalysisUnits& a = g_analysis;
  const unsigned quiet = (pm.quiet[read] >> ((address >> 12) & 15u)) & 1u;
  return ((a.ch.address_map[address & 0xFFFFu] & pm.candidates[read][lanes]) | quiet |
          static_cast<unsigned>(a.slow_path)) == 0;
}

template <class Now>
BOARD_CYCLE_INLINE uint8_t analysis_bus_cycle(uint32_t address, uint16_t data, unsigned fc, unsigned kind,
                                              unsigned lanes, unsigned opfetch, Now now) {
  return analysis_bus_cycle_on(analysis_page_masks(address, fc), address, data, fc, kind, lanes, opfetch,
                               now);
}

inline uint8_t analysis_cycle(const BoardCycle& cycle, uint64_t now) {
  const unsigned lanes = cycle.lanes & 3u;
  // The bus has no A0: a byte on the lower strobe alone is the odd byte.
  const uint32_t address = (cycle.address & 0xFFFFFEu) | (lanes == LANE_LOWER ? 1u : 0u);
  return analysis_bus_cycle(address, cycle.data, cycle.fc & 7u, cycle.kind & 3u, lanes, cycle.opfetch,
                            [now] { return now; });
}
