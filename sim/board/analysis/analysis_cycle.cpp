// The full path of one user-program bus cycle: taken when a channel's tables
// may accept the cycle, while the traces are held, or on an external input
// edge. A cycle the channels then turn down while nothing else needs the
// full path gets the inline path's straight line instead.
#include "sim/board/analysis/analysis.h"

namespace {

inline void evtrace_store(TraceMemory& tr, const TraceFrame& f, uint8_t next_flags) {
  if (!tr.hold) {
    TraceFrame e = f;
    e.flags = static_cast<uint8_t>(tr.ev_pending);  // the match result of the cycle before
    tr.ev[tr.ev_pointer] = pack_frame(e);
    tr.ev_pointer = static_cast<uint16_t>((tr.ev_pointer + 1) & EVTRACE_MASK);
    if (tr.ev_pointer == 0) tr.ev_wrapped = true;
  }
  tr.ev_pending = static_cast<uint8_t>(next_flags | (tr.ev_mark ? EVFRAME_MARK : 0));
}

}  // namespace

uint8_t analysis_cycle_slow(const BoardCycle& cycle, uint64_t now) {
  using namespace analysis_detail;
  AnalysisUnits& a = g_analysis;
  EventChannels& ch = a.ch;
  TraceMemory& tr = a.tr;
  // (The view reads only the channels' tables and hit latches, which neither
  // the trace sync nor the mask rebuild below changes.)
  const CycleView v = view_cycle(ch, cycle);
  if (!a.slow_path && v.matched == 0) {
    // The address map let the cycle through but no channel accepts it (its
    // data, say, is not the one compared): with the full path off, all the
    // full path would do is what the straight line does.
    straight_stores(a, v.address, cycle.data, frame_status[v.kind * 4 + v.lanes] | v.fc,
                    coverage_units(a.cov, v));
    return 0;
  }
  trace_fast_sync(tr);
  if (a.masks_stale) analysis_rebuild_masks(a);
  uint8_t fired = static_cast<uint8_t>(v.matched & ~ch.pass_enable);
  if (v.matched & ch.pass_enable) fired |= channels_pass(ch, v.matched & ch.pass_enable);
  uint8_t result = 0;
  if (fired) {
    if (fired & ~ch.hits) {
      ch.hits |= fired;
      channels_update(ch);  // sequence arming follows the hit latches
      a.masks_stale = true;
    }
    if (fired & ch.break_enable) {
      ch.break_hits |= fired & ch.break_enable;
      result |= ANALYSIS_BREAK_EVENT;
      tr.ev_mark = true;
      tr.ev_idle = 0x0F | EVFRAME_MARK;
    }
    if (fired & (a.perf.start_channels | a.perf.end_channels)) perf_hit(a, fired, now);
  }

  const uint8_t flags = static_cast<uint8_t>(~fired & 0x0F);
  TraceFrame f{v.address, cycle.data, static_cast<uint8_t>(frame_status[v.kind * 4 + v.lanes] | v.fc), flags};
  evtrace_store(tr, f, flags);
  if (fired) {
    result |= trace_hit_cycle(tr, f, fired, ch.trigger_enable);
  } else if (tr.state >= REC_RECORDING && !tr.hold) {
    result |= trace_store(tr, f);
  }

  if (ch.external_prev != ch.external_level) {
    // An edge of the external input counts for one cycle only.
    ch.external_prev = ch.external_level;
    channels_update(ch);
    a.masks_stale = true;
  }
  analysis_refresh_fast(a);
  coverage_cycle(a.cov, v);
  return result;
}
