// The per-cycle entry of the analysis units, inline so that the board's bus
// interface pays no call for the common cycle: no channel hit, traces not
// held. That cycle costs the four table lookups and AND of the channels, one
// event-trace frame, one trace-memory frame while recording and one coverage
// lookup. Anything else goes to analysis_cycle_slow.
#pragma once

#include <bit>
#include <cstring>

#include "sim/board/analysis/analysis_units.h"

namespace analysis_detail {

// Frame status byte by cycle kind and byte lanes (function code added later):
// bit 3 read, bit 6 read-modify-write, bit 4 odd byte, bit 5 even byte.
constexpr uint8_t status_of(unsigned kind, unsigned lanes) {
  const uint8_t type = kind == CYCLE_READ ? 0x08 : kind == CYCLE_WRITE ? 0x00 : 0x40;
  const uint8_t lane = lanes == LANE_LOWER ? 0x10 : lanes == LANE_UPPER ? 0x20 : 0x00;
  return static_cast<uint8_t>(type | lane);
}

inline constexpr uint8_t kStatus[16] = {
    status_of(0, 0), status_of(0, 1), status_of(0, 2), status_of(0, 3),
    status_of(1, 0), status_of(1, 1), status_of(1, 2), status_of(1, 3),
    status_of(2, 0), status_of(2, 1), status_of(2, 2), status_of(2, 3),
    status_of(3, 0), status_of(3, 1), status_of(3, 2), status_of(3, 3),
};

// Bus direction for the qualifier and status tables: 8 = read.
inline constexpr uint8_t kReadBit[4] = {0x08, 0x00, 0x08, 0x00};

// What the channel tables see of one cycle.
struct CycleView {
  uint32_t address;    // 24 bits; bit 0 set for the odd byte alone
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
  v.qualifier = v.fc | kReadBit[v.kind] | (static_cast<unsigned>(ch.hits) << 4);
  uint8_t m = static_cast<uint8_t>(ch.address_map[v.address & 0xFFFFu] &
                                   ch.page_table[v.address >> 16] &
                                   ch.qualifier_table[v.qualifier] & ch.size_ok[v.lanes] &
                                   ch.static_ok);
  if (m & ~ch.no_compare) {
    // A byte cycle is compared with its byte on both halves of the bus (as
    // the CPU drives it for a byte write), so the unused half of a word read
    // can never make a byte event match.
    uint16_t bus = cycle.data;
    if (v.lanes == LANE_LOWER) bus = static_cast<uint16_t>((bus & 0xFFu) * 0x101u);
    else if (v.lanes == LANE_UPPER) bus = static_cast<uint16_t>((bus >> 8) * 0x101u);
    m &= ch.data_table[bus] | ch.no_compare;
  }
  v.matched = m;
  return v;
}

// A frame as one 64-bit value in the layout of TraceFrame (address, data,
// status, flags from the lowest byte up), so that it is stored at once.
inline uint64_t frame_bits(uint32_t address, uint16_t data, uint8_t status) {
  return uint64_t{address} | (uint64_t{data} << 32) | (uint64_t{status} << 48);
}

inline void store_frame(TraceFrame& f, uint64_t bits) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&f, &bits, sizeof bits);
  } else {
    f = TraceFrame{static_cast<uint32_t>(bits), static_cast<uint16_t>(bits >> 32),
                   static_cast<uint8_t>(bits >> 48), static_cast<uint8_t>(bits >> 56)};
  }
}

inline void coverage_cycle(CoverageUnit& cov, const CycleView& v) {
  const uint8_t units = static_cast<uint8_t>(cov.unit_map[v.fc * 256u + (v.address >> 16)] &
                                             cov.status_table[v.qualifier] & cov.active);
  if (units != 0) cov.memory[(v.address & 0xFFFFu) >> 1] |= units;
}

}  // namespace analysis_detail

[[gnu::always_inline]] inline uint8_t analysis_cycle(const BoardCycle& cycle, uint64_t now) {
  using namespace analysis_detail;
  AnalysisUnits& a = g_analysis;
  const CycleView v = view_cycle(a.ch, cycle);
  if (v.matched != 0 || a.slow_path) [[unlikely]]
    return analysis_cycle_slow(cycle, now);

  TraceMemory& tr = a.tr;
  // Locals first: the frame stores go through byte-typed memory, which the
  // compiler must assume may alias every other field.
  const uint64_t frame = frame_bits(v.address, cycle.data,
                                    static_cast<uint8_t>(kStatus[v.kind * 4 + v.lanes] | v.fc));
  const unsigned ep = tr.ev_pointer;
  const uint64_t pending = tr.ev_pending;  // the match result of the cycle before
  const uint8_t idle = tr.ev_idle;
  const uint8_t state = tr.state;
  const unsigned ep_next = (ep + 1) & EVTRACE_MASK;
  store_frame(tr.ev[ep], frame | (pending << 56));
  tr.ev_pointer = static_cast<uint16_t>(ep_next);
  tr.ev_pending = idle;
  if (ep_next == 0) [[unlikely]] tr.ev_wrapped = true;
  uint8_t result = 0;
  if (state >= REC_RECORDING) {
    const unsigned p = tr.pointer;
    const unsigned p_next = (p + 1) & TRACE_MASK;
    store_frame(tr.frame[p], frame | (uint64_t{0x0F} << 56));
    tr.pointer = static_cast<uint16_t>(p_next);
    if (p_next == 0 || p_next == tr.start || state == REC_POST_TRIGGER) [[unlikely]]
      result = trace_after_write(tr);
  }
  coverage_cycle(a.cov, v);
  return result;
}
