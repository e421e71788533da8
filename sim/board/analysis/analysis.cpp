// The analysis units as the board core sees them: their port decoder, the
// run start and stop, and the shared bits of the core's ports.
#include "sim/board/analysis/analysis.h"

AnalysisUnits g_analysis;

namespace {

void emuctl_written(AnalysisUnits& a, uint8_t value) {
  a.ch.evprog = (value & 0x01) != 0;
  channels_update(a.ch);
  const bool latch = (value & 0x02) != 0;
  if (latch && !a.adrlatch) {
    // Freeze the address of the cycle on the bus: the last user cycle, which
    // is also the newest event-trace frame.
    const TraceFrame f = unpack_frame(a.tr.ev[(a.tr.ev_pointer - 1) & EVTRACE_MASK]);
    a.latched_address = f.address;
    a.latched_fc = f.status & 7;
  }
  a.adrlatch = latch;
  a.tr.histbrk = (value & 0x80) != 0;
}

uint8_t latch_in(const AnalysisUnits& a, uint16_t port) {
  const TraceFrame live = unpack_frame(a.tr.ev[(a.tr.ev_pointer - 1) & EVTRACE_MASK]);
  const uint32_t address = a.adrlatch ? a.latched_address : live.address;
  const uint8_t fc = a.adrlatch ? a.latched_fc : static_cast<uint8_t>(live.status & 7);
  switch (port) {
    case PORT_BUSADR_L: return static_cast<uint8_t>(address & 0xFE);
    case PORT_BUSADR_M: return static_cast<uint8_t>(address >> 8);
    case PORT_BUSADR_H: return static_cast<uint8_t>(address >> 16);
    default: return fc & 7;
  }
}

bool is_channel_port(uint16_t port) {
  return port == PORT_EV_DATA_COMPARE || port == PORT_EV_SIZE_MODE ||
         (port >= PORT_EV_BREAK && port <= PORT_EV_SEQUENCE) ||
         (port >= PORT_EV_PIT0 && port <= PORT_EV_PIT0_CONTROL) ||
         (port >= PORT_EV_PIT1 && port <= PORT_EV_PIT1_CONTROL) ||
         (port >= PORT_EV_ADDRESS_L && port <= PORT_EV_IGNORE_EXTERNAL);
}

bool is_perf_port(uint16_t port) {
  return (port >= PORT_PERF_CTL0 && port <= PORT_PERF_CTL2) ||
         (port >= PORT_PERF_START_END && port <= PORT_PERF_START) ||
         (port >= PORT_PERF_TOTAL && port <= PORT_PERF_TOTAL + PIT_CONTROL) ||
         (port >= PORT_PERF_DURATION && port <= PORT_PERF_OCCURRENCES + PIT_CONTROL);
}

bool is_trace_port(uint16_t port) { return port >= PORT_TRADRL && port <= PORT_TEWPH; }

bool is_coverage_port(uint16_t port) { return port >= PORT_COV_STATUS_INDEX && port <= PORT_COV_MAP; }

bool is_table_port(uint16_t port) {
  return (port >= PORT_EV_ADDRESS_L && port <= PORT_EV_TABLE_BIT) ||
         (port >= PORT_COV_STATUS_INDEX && port <= PORT_COV_MAP && port != PORT_COV_CONTROL);
}

}  // namespace

namespace {

// Bit s set when some entry of the address map's 4 KB slice s has a channel
// bit: the channels that slice can ever let through, as one 16-bit mask per
// channel set (bit n of `any[c]` for channel c).
std::array<uint16_t, 4> address_map_slices(const EventChannels& ch) {
  std::array<uint16_t, 4> any{};
  for (unsigned slice = 0; slice < 16; ++slice) {
    uint8_t bits = 0;
    for (unsigned i = slice * 4096; i < (slice + 1) * 4096; ++i) bits |= ch.address_map[i];
    for (unsigned c = 0; c < 4; ++c)
      if (bits & (1u << c)) any[c] |= static_cast<uint16_t>(1u << slice);
  }
  return any;
}

}  // namespace

void analysis_rebuild_masks(AnalysisUnits& a) {
  const EventChannels& ch = a.ch;
  const CoverageUnit& cov = a.cov;
  const std::array<uint16_t, 4> slices = address_map_slices(ch);
  for (unsigned fc = 0; fc < 8; ++fc) {
    for (unsigned read = 0; read < 2; ++read) {
      // The qualifier index of the cycle: function code, direction, hit latches.
      const unsigned q = (fc | (read ? 0x08u : 0u) | (static_cast<unsigned>(ch.hits) << 4)) & 0xFF;
      for (unsigned page = 0; page < 256; ++page) {
        PageMasks& m = a.page_masks[fc * 256 + page];
        uint8_t any_lanes = 0;
        for (unsigned lanes = 0; lanes < 4; ++lanes) {
          m.candidates[read][lanes] =
              static_cast<uint8_t>(ch.page_table[page] & ch.qualifier_ok[lanes * 256 + q]);
          any_lanes |= m.candidates[read][lanes];
        }
        uint16_t may_hit = 0;
        for (unsigned c = 0; c < 4; ++c)
          if (any_lanes & (1u << c)) may_hit |= slices[c];
        m.quiet[read] = static_cast<uint16_t>(~may_hit);
        m.coverage[read] = static_cast<uint8_t>(cov.unit_map[fc * 256 + page] & cov.status_ok[q]);
      }
    }
  }
  a.masks_stale = false;
}

void analysis_reset() {
  AnalysisUnits& a = g_analysis;
  channels_reset(a.ch);
  trace_reset(a.tr);
  coverage_reset(a.cov);
  perf_reset(a.perf);
  a.tb = TimeBase{};
  a.latched_address = 0;
  a.latched_fc = 0;
  a.adrlatch = false;
  a.running = false;
  a.masks_stale = true;
  analysis_refresh_fast(a);
}

namespace {

// Which unit decodes each of the ports 0x100-0x1FF, and which of them are
// table ports.
enum PortUnit : uint8_t { UNIT_NONE = 0, UNIT_CHANNELS, UNIT_TRACE, UNIT_COVERAGE, UNIT_PERF };

struct PortUnits {
  uint8_t unit[256] = {};
  uint8_t table[256] = {};  // the unit of a table port, else UNIT_NONE
  PortUnits() {
    for (uint16_t port = 0x100; port < 0x200; ++port) {
      uint8_t u = UNIT_NONE;
      if (is_channel_port(port))
        u = UNIT_CHANNELS;
      else if (is_trace_port(port))
        u = UNIT_TRACE;
      else if (is_coverage_port(port))
        u = UNIT_COVERAGE;
      else if (is_perf_port(port))
        u = UNIT_PERF;
      unit[port - 0x100] = u;
      table[port - 0x100] = is_table_port(port) ? u : uint8_t{UNIT_NONE};
    }
  }
};
const PortUnits port_units;

uint8_t unit_of(uint16_t port) {
  return port >= 0x100 && port < 0x200 ? port_units.unit[port - 0x100] : uint8_t{UNIT_NONE};
}

}  // namespace

bool analysis_owns_port(uint16_t port) { return unit_of(port) != UNIT_NONE; }

uint32_t analysis_table_run(const uint16_t* ports, uint32_t count) {
  if (count == 0 || ports[0] < 0x100 || ports[0] >= 0x200) return 0;
  const uint8_t table = port_units.table[ports[0] - 0x100];
  if (table == UNIT_NONE) return 0;
  uint32_t n = 1;
  for (; n < count; ++n) {
    const unsigned k = ports[n] - 0x100u;
    if (k >= 0x100 || port_units.table[k] != table) break;
  }
  return n;
}

uint8_t analysis_in(uint16_t port) {
  AnalysisUnits& a = g_analysis;
  trace_sync_pending(a.tr);  // the pointers, the newest event-trace frame
  if (port >= PORT_BUSADR_L && port <= PORT_BUSFC) return latch_in(a, port);
  if (port == PORT_EMUSTAT) return analysis_emustat_bits();
  if (port == PORT_BRKSTAT) return analysis_brkstat_bits();
  if (is_channel_port(port)) return channels_in(a.ch, port);
  if (is_trace_port(port)) return trace_in(a.tr, port);
  if (is_coverage_port(port)) return coverage_in(a.cov, port);
  if (is_perf_port(port)) return perf_in(a.perf, port);
  return 0xFF;
}

void analysis_out(uint16_t port, uint8_t value) {
  AnalysisUnits& a = g_analysis;
  trace_sync_pending(a.tr);
  if (port == PORT_EMUCTL) {
    emuctl_written(a, value);
  } else {
    switch (unit_of(port)) {
      case UNIT_CHANNELS: channels_out(a.ch, port, value); break;
      case UNIT_TRACE: trace_out(a.tr, port, value); break;
      case UNIT_COVERAGE: coverage_out(a.cov, port, value); break;
      case UNIT_PERF: perf_out(a, port, value); break;
      default: break;
    }
  }
  // Tables, qualifiers, sizes, arming or coverage may have changed: the
  // next cycle takes the full path and rebuilds the masks (what
  // analysis_refresh_fast would decide with masks_stale set).
  a.masks_stale = true;
  trace_sync_pending(a.tr);
  a.slow_path = true;
}

void analysis_out_tables(const uint16_t* ports, const uint8_t* values, uint32_t count) {
  AnalysisUnits& a = g_analysis;
  if (count == 0) return;
  // What analysis_out does around each write: the syncs find nothing pending
  // after the first, and the flags stay set.
  trace_sync_pending(a.tr);
  if (unit_of(ports[0]) == UNIT_CHANNELS)
    channels_out_tables(a.ch, ports, values, count);
  else
    coverage_out_tables(a.cov, ports, values, count);
  a.masks_stale = true;
  a.slow_path = true;
}

void analysis_run_started(uint64_t now, bool continuing) {
  AnalysisUnits& a = g_analysis;
  trace_fast_sync(a.tr);
  time_advance(a, now);
  a.running = true;
  trace_run_started(a.tr, continuing);
  analysis_refresh_fast(a);
}

void analysis_run_stopped(uint64_t now) {
  AnalysisUnits& a = g_analysis;
  trace_fast_sync(a.tr);
  time_advance(a, now);
  a.running = false;
  trace_run_stopped(a.tr);
  analysis_refresh_fast(a);
}

// EMUSTAT shows the hits of break-enabled channels only: the host reads any
// bit there as an event break, so a trigger or history hit must not turn a
// later STOP into an "Event" break report.
uint8_t analysis_emustat_bits() { return g_analysis.ch.break_hits & 0x0F; }

uint8_t analysis_brkstat_bits() { return g_analysis.tr.history_break ? 0x40 : 0; }

void analysis_time(uint64_t now, uint32_t clock_hz) {
  AnalysisUnits& a = g_analysis;
  if (a.running) {
    time_advance(a, now);
  } else if (now > a.tb.last_now) {
    a.tb.last_now = now;  // all time_advance does while the program is stopped
  }
  if (clock_hz != 0) a.tb.clock_hz = clock_hz;
}

void analysis_set_external_input(bool high) {
  AnalysisUnits& a = g_analysis;
  EventChannels& ch = a.ch;
  if (ch.external_level == high) return;
  trace_fast_sync(a.tr);
  ch.external_level = high;
  channels_update(ch);
  a.masks_stale = true;
  analysis_refresh_fast(a);
}
