// The trace memory (8192 frames written by the user program's bus cycles
// under the recording options, read back by the host one frame at a time)
// and the ports of the event trace (2048 frames of every cycle, whose flag
// byte carries the channel hits of the cycle before).
#include "sim/board/analysis/analysis_units.h"

namespace {

bool autostart_on(const TraceMemory& tr) { return (tr.trctl & 0x20) == 0; }
bool multi_on(const TraceMemory& tr) { return (tr.trctl & 0x04) == 0; }
bool freeze_on(const TraceMemory& tr) { return (tr.trctl & 0x10) != 0; }
bool length_on(const TraceMemory& tr) { return (tr.trctl & 0x0A) != 0; }
bool post_on(const TraceMemory& tr) { return (tr.trqual & 0x10) != 0; }

void update_channels(TraceMemory& tr) {
  tr.start_channels = tr.trqual & 0x0F;
  tr.end_channels = static_cast<uint8_t>(((tr.trqual >> 5) & 0x07) | ((tr.trctl & 0x01) << 3));
}

// Frames recorded after the end event when a length is set. TRLEN holds
// 0x2001 - n, so the counter overflows after n frames.
uint32_t post_length(const TraceMemory& tr) { return 0x2001u - tr.length_reg; }

// Recording (re)starts: the frame written last before the pause is marked.
void begin_segment(TraceMemory& tr) {
  if (trace_has_frames(tr))
    tr.frame[(tr.pointer - 1) & TRACE_MASK] |= PackedFrame{FRAME_PAUSE_MARK} << FRAME_FLAGS_SHIFT;
  tr.state = REC_RECORDING;
}

uint8_t stop_recording(TraceMemory& tr, uint8_t state) {
  tr.state = state;
  if (!tr.histbrk) return 0;
  tr.history_break = true;
  return ANALYSIS_BREAK_HISTORY;
}

}  // namespace

uint8_t trace_after_write(TraceMemory& tr) {
  if (tr.pointer == 0) tr.wrap1 = true;
  if (tr.pointer == tr.start && tr.wrap1 && !tr.wrap2) {
    tr.wrap2 = true;
    // Freeze keeps the oldest frames: the buffer is full, recording ends.
    if (freeze_on(tr)) return stop_recording(tr, REC_FROZEN);
  }
  if (tr.state == REC_POST_TRIGGER && --tr.post_left == 0) return stop_recording(tr, REC_STOPPED);
  return 0;
}

namespace {

// Copies the newest frames of the stretch (as many as `ring` holds) from the
// cycle ring into `ring`, the stretch's first frame going to `start`, with
// `flags`.
void copy_stretch(const TraceMemory& tr, uint64_t frames, PackedFrame* ring, uint32_t size, uint32_t start,
                  uint8_t flags) {
  const uint64_t count = frames < size ? frames : size;
  const uint64_t end = tr.fast_ev.n;
  const PackedFrame bits = PackedFrame{flags} << FRAME_FLAGS_SHIFT;
  uint32_t at = static_cast<uint32_t>(start + (frames - count));
  for (uint64_t k = end - count; k != end; ++k, ++at)
    ring[at & (size - 1)] = tr.cycles[k & TRACE_MASK] | bits;
}

}  // namespace

void trace_fast_sync(TraceMemory& tr) {
  // Nothing moves the pointers while frames are pending, but the slow path
  // and the ports move them between stretches: the stretch restarts there.
  const uint64_t frames = tr.fast_ev.n - tr.fast_base;
  if (frames != 0) {
    // Every frame of the stretch carries the idle flags in the event trace
    // (no hit in the cycle before) and no hits in the trace memory.
    copy_stretch(tr, frames, tr.ev.data(), EVTRACE_FRAMES, tr.ev_pointer, static_cast<uint8_t>(tr.ev_idle));
    if (tr.state == REC_RECORDING) copy_stretch(tr, frames, tr.frame.data(), TRACE_FRAMES, tr.pointer, 0x0F);
    const uint64_t ev = tr.ev_pointer + frames;
    tr.ev_pointer = static_cast<uint16_t>(ev & EVTRACE_MASK);
    if (ev >= EVTRACE_FRAMES) tr.ev_wrapped = true;
    if (tr.state == REC_RECORDING) {
      // Frames to the first pass of 0x1FFF and to the first return to the
      // start; the flags follow as if the frames had come one by one.
      const uint32_t p = tr.pointer;
      const uint64_t to_zero = TRACE_FRAMES - p;
      uint64_t to_start = (static_cast<uint32_t>(tr.start) - p) & TRACE_MASK;
      if (to_start == 0) to_start = TRACE_FRAMES;
      if (!tr.wrap1) {
        if (frames >= to_zero) {
          tr.wrap1 = true;
          const uint64_t round = to_start >= to_zero ? to_start : to_start + TRACE_FRAMES;
          if (frames >= round) tr.wrap2 = true;
        }
      } else if (!tr.wrap2 && frames >= to_start) {
        tr.wrap2 = true;
      }
      tr.pointer = static_cast<uint16_t>((p + frames) & TRACE_MASK);
    }
  }
  tr.fast_base = tr.fast_ev.n;
}

uint8_t trace_hit_cycle(TraceMemory& tr, const TraceFrame& f, uint8_t fired, uint8_t trigger_channels) {
  if (tr.hold) return 0;
  TraceFrame fr = f;
  if (fired & trigger_channels) fr.flags |= FRAME_TRIGGER_MARK;
  bool record = tr.state >= REC_RECORDING;
  if ((fired & tr.start_channels) != 0 &&
      (tr.state == REC_WAIT_START || (tr.state == REC_STOPPED && multi_on(tr)))) {
    begin_segment(tr);
    if (post_on(tr)) {
      record = false;  // Post: recording begins with the next cycle
    } else {
      record = true;
      fr.flags |= FRAME_EVENT_MARK;
    }
  }
  if (!record) return 0;
  const bool end = (fired & tr.end_channels) != 0 && tr.state == REC_RECORDING;
  if (end) fr.flags |= FRAME_TRIGGER_MARK;
  uint8_t result = trace_store(tr, fr);
  if (end && tr.state == REC_RECORDING) {
    if (length_on(tr)) {
      tr.state = REC_POST_TRIGGER;
      tr.post_left = post_length(tr);
    } else {
      result |= stop_recording(tr, REC_STOPPED);
    }
  }
  return result;
}

void trace_reset(TraceMemory& tr) {
  tr = TraceMemory{};
  update_channels(tr);
}

void trace_run_started(TraceMemory& tr, bool /*continuing*/) {
  // GO /CONTINUE differs from GO only in that the host does not clear the
  // buffer first; either way recording re-arms with the run.
  tr.history_break = false;
  tr.post_left = 0;
  if (autostart_on(tr)) {
    if (tr.state != REC_FROZEN) begin_segment(tr);
  } else if (tr.state != REC_FROZEN) {
    tr.state = REC_WAIT_START;
  }
  tr.ev_pending = 0x0F;
  tr.ev_idle = 0x0F;
  tr.ev_mark = false;
}

void trace_run_stopped(TraceMemory& tr) {
  if (tr.state != REC_FROZEN) tr.state = REC_IDLE;
  // The flag byte of an event-trace frame is written with the cycle after the
  // one it describes. The stop supplies that cycle for the last one, so a
  // hit on the last cycle before the stop still shows in the event trace.
  if ((tr.ev_pending & 0x0F) != 0x0F && !tr.hold) {
    // Type "other", no bus data.
    const TraceFrame closing{0, 0, 0x48, static_cast<uint8_t>(tr.ev_pending)};
    tr.ev[tr.ev_pointer] = pack_frame(closing);
    tr.ev_pointer = static_cast<uint16_t>((tr.ev_pointer + 1) & EVTRACE_MASK);
    if (tr.ev_pointer == 0) tr.ev_wrapped = true;
  }
  tr.ev_pending = 0x0F;
}

void trace_out(TraceMemory& tr, uint16_t port, uint8_t value) {
  switch (port) {
    case PORT_TRADRL: tr.index = static_cast<uint16_t>((tr.index & 0x1F00) | value); break;
    case PORT_TRADRH:
      tr.index = static_cast<uint16_t>((tr.index & 0x00FF) | ((value & 0x1F) << 8));
      if (value & 0x80) {
        // Write-pointer reset: recording restarts at the selected frame.
        tr.pointer = tr.index;
        tr.start = tr.index;
        tr.wrap1 = tr.wrap2 = false;
        if (tr.state == REC_FROZEN) tr.state = REC_IDLE;
      }
      break;
    case PORT_TRLENL: tr.length_reg = static_cast<uint16_t>((tr.length_reg & 0x1F00) | value); break;
    case PORT_TRLENH:
      tr.length_reg = static_cast<uint16_t>((tr.length_reg & 0x00FF) | ((value & 0x1F) << 8));
      break;
    case PORT_TEADRL: tr.ev_index = static_cast<uint16_t>((tr.ev_index & 0x700) | value); break;
    case PORT_TEADRH:
      tr.ev_index = static_cast<uint16_t>((tr.ev_index & 0x0FF) | ((value & 0x07) << 8));
      if (value & 0x80) {
        tr.ev_pointer = tr.ev_index;
        tr.ev_wrapped = false;
      }
      break;
    case PORT_TRQUAL:
      tr.trqual = value;
      update_channels(tr);
      break;
    case PORT_TRCTL:
      tr.trctl = value;
      update_channels(tr);
      break;
    case PORT_TRARM: break;  // TRARM: recording re-arms with every run start
    case PORT_TRHOLD: tr.hold = value & 1; break;
    default: break;
  }
}

uint8_t trace_in(TraceMemory& tr, uint16_t port) {
  const TraceFrame f = unpack_frame(tr.frame[tr.index & TRACE_MASK]);
  const TraceFrame e = unpack_frame(tr.ev[tr.ev_index & EVTRACE_MASK]);
  switch (port) {
    case PORT_TRFRAME + FRAME_ADDRESS_L: return static_cast<uint8_t>(f.address);
    case PORT_TRFRAME + FRAME_ADDRESS_M: return static_cast<uint8_t>(f.address >> 8);
    case PORT_TRFRAME + FRAME_ADDRESS_H: return static_cast<uint8_t>(f.address >> 16);
    case PORT_TRFRAME + FRAME_DATA_L: return static_cast<uint8_t>(f.data);
    case PORT_TRFRAME + FRAME_DATA_H: return static_cast<uint8_t>(f.data >> 8);
    case PORT_TRFRAME + FRAME_STATUS: return f.status;
    case PORT_TRFRAME + FRAME_FLAGS: return f.flags;
    case PORT_TEFRAME + FRAME_ADDRESS_L: return static_cast<uint8_t>(e.address);
    case PORT_TEFRAME + FRAME_ADDRESS_M: return static_cast<uint8_t>(e.address >> 8);
    case PORT_TEFRAME + FRAME_ADDRESS_H: return static_cast<uint8_t>(e.address >> 16);
    case PORT_TEFRAME + FRAME_DATA_L: return static_cast<uint8_t>(e.data);
    case PORT_TEFRAME + FRAME_DATA_H: return static_cast<uint8_t>(e.data >> 8);
    case PORT_TEFRAME + FRAME_STATUS: return e.status;
    case PORT_TEFRAME + FRAME_FLAGS: return e.flags;
    case PORT_TRWPL: return static_cast<uint8_t>(tr.pointer);
    case PORT_TRWPH:
      return static_cast<uint8_t>(((tr.pointer >> 8) & 0x1F) | (tr.wrap1 ? 0x20 : 0) | (tr.wrap2 ? 0x40 : 0));
    case PORT_TEWPL: return static_cast<uint8_t>(tr.ev_pointer);
    case PORT_TEWPH: return static_cast<uint8_t>(((tr.ev_pointer >> 8) & 0x07) | (tr.ev_wrapped ? 0x80 : 0));
    default: return 0xFF;
  }
}
