/*
 * Plays the host's part towards the analysis units: it turns an Event into table and register
 * writes, feeds bus cycles in, and decodes traces, counters and coverage from port reads. Port
 * traffic passes through out() and in(), which hand over the time g_now, while g_shadow remembers
 * registers that are changed bit by bit. The order is power_up, then programming, run_start,
 * cycles and run_stop, then the readouts. Channel tables are written only between
 * enter_programming and leave_programming.
 */
#include "tests/sim_board/analysis_host.h"

#include "sim/board/board.h"

namespace ahost {

// Holds the last value written to registers that are updated one bit at a time and sent whole.
// Writing such a port directly leaves the copy stale, and the next update puts the old bits back.
Shadows g_shadow;
uint64_t g_now = 0;
// When true, port accesses take the board's route and analysis_time is not called from here.
bool g_board_ports = false;

namespace {

void out(uint16_t port, uint8_t v) {
  if (g_board_ports) return board_out(port, v);
  analysis_time(g_now, CLOCK_HZ);
  analysis_out(port, v);
}
uint8_t in(uint16_t port) {
  if (g_board_ports) return board_in(port);
  analysis_time(g_now, CLOCK_HZ);
  return analysis_in(port);
}

// Select masks are active low: channel 2 is 0xFB, 0xFF selects none and 0x00 selects all four.
constexpr uint8_t unit_select[4] = {0xFE, 0xFD, 0xFB, 0xF7};

bool status_accepts(uint8_t status, bool read) {
  switch (status) {
    case ST_MR:
    case ST_IA: return read;
    case ST_MW: return !read;
    default: return true;
  }
}

// ST_IA overrides the function code and demands 7; the read half of that condition is in
// status_accepts. An unknown code matches nothing.
bool fc_accepts(uint8_t code, uint8_t status, unsigned fc) {
  if (status == ST_IA) return fc == 7;
  switch (code) {
    case FC_ANY: return true;
    case FC_UD: return fc == 1;
    case FC_UP: return fc == 2;
    case FC_SD: return fc == 5;
    case FC_SP: return fc == 6;
    case FC_S: return fc == 5 || fc == 6;
    case FC_U: return fc == 1 || fc == 2;
    case FC_P: return fc == 2 || fc == 6;
    case FC_D: return fc == 1 || fc == 5;
    default: return false;
  }
}

// Ends with every table deselected (0xFF), so a caller must select a channel before its data bits
// can land anywhere.
void enter_programming() {
  g_shadow.emuctl |= 0x01;
  out(0x110, g_shadow.emuctl);
  out(0x13D, 1);
  for (uint16_t p = 0x138; p <= 0x13B; ++p) out(p, 0xFF);
}

// Port 0x13A gets data_any instead of 0, so channels that accept any data stay deselected there.
// Callers must therefore bring g_shadow.data_any up to date before calling this.
void leave_programming() {
  out(0x138, 0);
  out(0x139, 0);
  out(0x13A, g_shadow.data_any);
  out(0x13B, 0);
  out(0x13D, 0);
  g_shadow.emuctl &= static_cast<uint8_t>(~0x01);
  out(0x110, g_shadow.emuctl);
}

// Fills the channel's 256-entry table, indexed by function code (bits 0-2), read (bit 3) and the
// hits of channels 0-3 (bits 4-7). For an SP event of any status with predecessor 0, index 0x1E is
// accepted, while 0x0E is refused because bit 4 is clear.
void program_qualifier(unsigned n, const Event& ev, int pred) {
  out(0x13B, unit_select[n]);
  for (unsigned i = 0; i < 256; ++i) {
    const bool ok = status_accepts(ev.status, (i & 8) != 0) && fc_accepts(ev.fc, ev.status, i & 7) &&
                    (pred < 0 || (i & (1u << (4 + pred))) != 0);
    out(0x137, static_cast<uint8_t>(i));
    out(0x13C, ok ? 1 : 0);
  }
  out(0x13B, 0xFF);
  // Two bits per channel name the predecessor, or the channel itself if it has none: channel 2
  // alone stores 2 << 4 = 0x20.
  const unsigned p = pred < 0 ? n : static_cast<unsigned>(pred);
  g_shadow.sequence = static_cast<uint8_t>((g_shadow.sequence & ~(3u << (2 * n))) | (p << (2 * n)));
  out(0x11B, g_shadow.sequence);
}

void set_use_enable(unsigned n, Use use, bool on) {
  auto bit = [on](uint8_t& shadow, uint8_t mask) {
    shadow = static_cast<uint8_t>(on ? (shadow | mask) : (shadow & ~mask));
  };
  switch (use) {
    case USE_BREAK:
      bit(g_shadow.brk, 1u << n);
      out(0x115, g_shadow.brk);
      break;
    case USE_HIST_START:
      bit(g_shadow.trqual, 1u << n);
      out(0x186, g_shadow.trqual);
      break;
    case USE_HIST_END:
      // Channels 0-2 use bits 5-7 of trqual. For channel 3 the shift would give 0x100, outside the
      // byte, so its enable is bit 0 of trctl.
      if (n < 3) {
        bit(g_shadow.trqual, 0x20u << n);
        out(0x186, g_shadow.trqual);
      } else {
        bit(g_shadow.trctl, 0x01);
        out(0x187, g_shadow.trctl);
      }
      break;
    case USE_PERF_START:
      bit(g_shadow.perf_se, 1u << (2 * n));
      out(0x1B4, g_shadow.perf_se);
      bit(g_shadow.perf_alt, 1u << n);
      out(0x1B7, g_shadow.perf_alt);
      out(0x1B5, 0);
      out(0x1B6, 0);
      break;
    case USE_PERF_END:
      bit(g_shadow.perf_se, 2u << (2 * n));
      out(0x1B4, g_shadow.perf_se);
      break;
    case USE_TRIGGER:
      bit(g_shadow.trig, 1u << n);
      out(0x117, g_shadow.trig);
      break;
    // Has no enable bit: such a channel only serves as predecessor of another.
    case USE_SEQUENCE: break;
  }
}

// Channels 0-2 use the three counters behind 0x127, channel 3 uses counter 0 of the second timer.
// The control byte selects mode 2 with low byte first, so the two data writes must keep their
// order; channel 1 sends 0x74.
void load_pass_counter(unsigned n, uint16_t count) {
  const uint16_t ctrl = n < 3 ? 0x127 : 0x12F;
  const uint16_t data = n < 3 ? static_cast<uint16_t>(0x124 + n) : 0x12C;
  const unsigned counter = n < 3 ? n : 0;
  out(ctrl, static_cast<uint8_t>(0x34 | (counter << 6)));
  out(data, static_cast<uint8_t>(count));
  out(data, static_cast<uint8_t>(count >> 8));
  out(0x119, static_cast<uint8_t>(1u << n));
  out(0x119, 0);
}

}  // namespace

void set_emuctl_bit(uint8_t bit, bool on) {
  g_shadow.emuctl = static_cast<uint8_t>(on ? (g_shadow.emuctl | bit) : (g_shadow.emuctl & ~bit));
  out(0x110, g_shadow.emuctl);
}

void reset_all_channels() {
  enter_programming();
  Event any;
  for (unsigned n = 0; n < 4; ++n) {
    for (Use u : {USE_BREAK, USE_HIST_START, USE_HIST_END, USE_PERF_START, USE_PERF_END, USE_TRIGGER})
      set_use_enable(n, u, false);
    // Without a predecessor the sequence bits also return to the channel's own number.
    program_qualifier(n, any, -1);
  }
  // Selecting all four channels lets one pass over 65536 addresses clear every address map.
  out(0x138, 0x00);
  for (unsigned a = 0; a < 65536; ++a) {
    out(0x133, static_cast<uint8_t>(a >> 8));
    out(0x132, static_cast<uint8_t>(a));
    out(0x13C, 0);
  }
  out(0x138, 0xFF);
  // The data tables are filled with ones for all channels together. program_channel relies on this
  // when it skips the table for an event that takes any data.
  out(0x13A, 0x00);
  for (unsigned d = 0; d < 65536; ++d) {
    out(0x136, static_cast<uint8_t>(d >> 8));
    out(0x135, static_cast<uint8_t>(d));
    out(0x13C, 1);
  }
  out(0x13A, 0xFF);
  g_shadow.data_compare = 0;
  out(0x112, 0);
  // Holds the hit latches clear; clear_break_latches releases them when a run is prepared.
  out(0x11A, 0x0F);
  out(0x119, 0);
  g_shadow.data_any = 0x0F;
  leave_programming();
}

// Replaces the channel's qualifier, page and size settings, but only adds to its address map and
// use enables. Addresses and uses from an earlier event stay until reset_all_channels.
void program_channel(unsigned n, const Event& ev, Use use) {
  enter_programming();
  set_use_enable(n, use, true);
  const bool data_any = ev.data_low == 0 && ev.data_high == 0xFFFF;
  // A set data_any bit means the table still holds all ones, so the 65536 writes can be skipped. A
  // channel narrowed earlier has to be rewritten even for any data.
  if (!data_any || !(g_shadow.data_any & (1u << n))) {
    out(0x13A, unit_select[n]);
    for (unsigned d = 0; d < 65536; ++d) {
      bool ok;
      if (ev.size == SIZE_BYTE) {
        const unsigned lo = d & 0xFF, hi = d >> 8;
        // The table is indexed by the whole word and the byte may lie in either half, so one
        // matching half is enough: with 0x40-0x4F, 0x5A45 passes through its low half.
        ok = (lo >= ev.data_low && lo <= ev.data_high) || (hi >= ev.data_low && hi <= ev.data_high);
      } else {
        ok = d >= ev.data_low && d <= ev.data_high;
      }
      out(0x136, static_cast<uint8_t>(d >> 8));
      out(0x135, static_cast<uint8_t>(d));
      out(0x13C, ok ? 1 : 0);
    }
    out(0x13A, 0xFF);
  }
  if (data_any) {
    g_shadow.data_compare &= static_cast<uint8_t>(~(1u << n));
    g_shadow.data_any |= static_cast<uint8_t>(1u << n);
  } else {
    g_shadow.data_compare |= static_cast<uint8_t>(1u << n);
    g_shadow.data_any &= static_cast<uint8_t>(~(1u << n));
  }
  out(0x112, g_shadow.data_compare);
  // Two bits per channel: channel 1 with SIZE_BYTE clears 0x0C and sets 0x04.
  const unsigned mode = ev.size == SIZE_BYTE ? 1 : ev.size == SIZE_WORD ? 3 : 0;
  g_shadow.size_modes = static_cast<uint8_t>((g_shadow.size_modes & ~(3u << (2 * n))) | (mode << (2 * n)));
  out(0x113, g_shadow.size_modes);
  // A pass count of 0 or 1 means the first match is a hit, so no counter is loaded.
  if (ev.pass > 1) {
    g_shadow.pass |= static_cast<uint8_t>(1u << n);
    out(0x118, g_shadow.pass);
    load_pass_counter(n, ev.pass);
  } else {
    g_shadow.pass &= static_cast<uint8_t>(~(1u << n));
    out(0x118, g_shadow.pass);
  }
  out(0x13E, 0x0F);  // no external condition: every channel ignores the input
  program_qualifier(n, ev, ev.predecessor);
  // Page table.
  const uint8_t page = static_cast<uint8_t>(ev.start >> 16);
  // Don't-care bits 4 and 5 free the low and high hex digit of the page. Page 0x03 with 0x20 gives
  // mask 0x0F, which accepts 0x03, 0x13 and up to 0xF3.
  uint8_t mask = 0xFF;
  if (ev.dontcare & 0x10) mask &= 0xF0;
  if (ev.dontcare & 0x20) mask &= 0x0F;
  out(0x139, unit_select[n]);
  for (unsigned i = 0; i < 256; ++i) {
    out(0x134, static_cast<uint8_t>(i));
    out(0x13C, (i & mask) == (page & mask) ? 1 : 0);
  }
  out(0x139, 0xFF);
  // Address map.
  out(0x138, unit_select[n]);
  auto set_addr = [](unsigned a) {
    out(0x133, static_cast<uint8_t>(a >> 8));
    out(0x132, static_cast<uint8_t>(a));
    out(0x13C, 1);
  };
  if (ev.dontcare & 0x0F) {
    // Each of the low four don't-care bits frees one hex digit of the offset, and ev.end is
    // ignored. Start 0x1204 with bit 1 gives mask 0xFF0F and marks 16 addresses, 0x1204 to 0x12F4.
    unsigned fixed_mask = 0;
    for (unsigned k = 0; k < 4; ++k)
      if (!(ev.dontcare & (1u << k))) fixed_mask |= 0xFu << (4 * k);
    for (unsigned a = 0; a < 65536; ++a)
      if ((a & fixed_mask) == (ev.start & fixed_mask)) set_addr(a);
  } else if (ev.dontcare) {
    set_addr(ev.start & 0xFFFF);
  } else {
    // Start and end must share a 64 KB page, since only the start's page is enabled; an end offset
    // below the start marks nothing. The index is wider than 16 bits so that the loop ends after
    // 0xFFFF.
    for (unsigned a = ev.start & 0xFFFF; a <= (ev.end & 0xFFFF); ++a) set_addr(a);
  }
  out(0x138, 0xFF);
  leave_programming();
}

// Returns what is left to count, not the passes made. The latch command freezes the value so that
// the low and high reads belong together.
uint16_t pass_counter_value(unsigned n) {
  const uint16_t ctrl = n < 3 ? 0x127 : 0x12F;
  const uint16_t data = n < 3 ? static_cast<uint16_t>(0x124 + n) : 0x12C;
  const unsigned counter = n < 3 ? n : 0;
  out(ctrl, static_cast<uint8_t>(counter << 6));  // latch command
  const uint8_t lo = in(data);
  const uint8_t hi = in(data);
  return static_cast<uint16_t>(lo | (hi << 8));
}

// Ones hold the latches clear; the final 0 is needed so that they can take hits again.
void clear_break_latches() {
  out(0x11A, 0);
  out(0x11A, 0x0F);
  out(0x11A, 0);
}

void trace_clear() {
  out(0x180, 2);
  out(0x181, 0x80);
  out(0x181, 0x00);
}

// Gives the host access to the trace until trace_close, and works out the record count from the
// 13-bit pointer and two wrap flags. An empty trace stands at 2, as trace_clear loads it, so
// pointer 7 without flags means 5 records.
TraceState trace_open() {
  out(0x189, 1);
  TraceState st{};
  const uint8_t lo = in(0x190), hi = in(0x191);
  st.pointer = static_cast<uint16_t>(lo | ((hi & 0x1F) << 8));
  st.w5 = (hi & 0x20) != 0;
  st.w6 = (hi & 0x40) != 0;
  // Having started at 2, a pointer that has just wrapped to 0 or 1 means 8190 or 8191 records.
  if (st.w5 && !st.w6 && st.pointer <= 1) {
    st.full = false;
    st.count = st.pointer == 0 ? 8190 : 8191;
  } else if (st.w5 || st.w6) {
    st.full = true;
    st.count = 8191;
  } else {
    st.full = false;
    st.count = (st.pointer - 2u) & 0x1FFF;
  }
  return st;
}

// trace_read overwrites the pointer registers, so the pointer saved by trace_open is put back
// before access is released.
void trace_close(const TraceState& st) {
  out(0x180, static_cast<uint8_t>(st.pointer));
  out(0x181, static_cast<uint8_t>((st.pointer >> 8) & 0x1F));
  out(0x189, 0);
}

// Counts n back from the pointer modulo 8192: pointer 0 with n = 1 reads index 8191.
TraceRecord trace_read(const TraceState& st, unsigned n) {
  const unsigned index = (st.pointer - n) & 0x1FFF;
  out(0x180, static_cast<uint8_t>(index));
  out(0x181, static_cast<uint8_t>(index >> 8));
  TraceRecord r{};
  const uint8_t status = in(0x187);
  const uint8_t a0 = in(0x182), a2 = in(0x184), a1 = in(0x183);
  r.fc = status & 7;
  r.type = static_cast<uint8_t>(((status >> 6) & 1) * 2 + ((status >> 3) & 1));
  r.byte = (status & 0x30) != 0;
  r.address = static_cast<uint32_t>(a0 | (a1 << 8) | (a2 << 16));
  // Bit 0 of the address comes from the status: 0x10 marks a byte in the low half, hence an odd
  // address. The same bits choose which data port is read below.
  r.address = (status & 0x10) ? (r.address | 1) : (r.address & ~1u);
  if (status & 0x10)
    r.data = in(0x185);
  else if (status & 0x20)
    r.data = in(0x186);
  else
    r.data = static_cast<uint16_t>(in(0x185) | (in(0x186) << 8));
  r.flags = in(0x188);
  return r;
}

// The length register takes 8193 - n, with n raised to at least 3. For n = 3 that is 0x1FFE, sent
// as 0xFE and 0x1F; (1 - n) has the same low byte.
void set_length(bool on, unsigned n) {
  if (on) {
    g_shadow.trctl |= 0x0A;
    out(0x187, g_shadow.trctl);
    if (n < 3) n = 3;
    out(0x182, static_cast<uint8_t>((1 - n) & 0xFF));
    out(0x183, static_cast<uint8_t>((8193 - n) >> 8));
  } else {
    g_shadow.trctl &= static_cast<uint8_t>(~0x0A);
    out(0x187, g_shadow.trctl);
  }
}

uint16_t evtrace_pointer(bool* wrapped) {
  const uint8_t lo = in(0x192), hi = in(0x193);
  if (wrapped) *wrapped = (hi & 0x80) != 0;
  return static_cast<uint16_t>(lo | ((hi & 7) << 8));
}

// The index wraps at 2048 frames. Writes to 0x184 and 0x185 choose the frame, while reads from
// 0x189 on return its contents.
EvFrame evtrace_frame(uint16_t index) {
  index &= 0x7FF;
  out(0x184, static_cast<uint8_t>(index));
  out(0x185, static_cast<uint8_t>(index >> 8));
  EvFrame f{};
  f.status = in(0x18E);
  f.address = static_cast<uint32_t>((in(0x189) & 0xFE) | (in(0x18A) << 8) | (in(0x18B) << 16));
  if (f.status & 0x10) f.address |= 1;
  f.data = static_cast<uint16_t>(in(0x18C) | (in(0x18D) << 8));
  f.flags = in(0x18F);
  return f;
}

// Finds the address and channel of the first hit among hit_bits. It walks back to the newest run
// of frames marked 0x10, then forward from the oldest for a cleared channel bit. Flags lag one
// cycle, so the address is in the frame before: flags 0x1B in frame 5 mean channel 2 hit in frame
// 4. On false the outputs are untouched.
bool event_search(uint8_t hit_bits, uint32_t* address, int* channel) {
  out(0x189, 1);
  bool wrapped = false;
  const uint16_t p = evtrace_pointer(&wrapped);
  // Before a wrap only p frames are valid; the limit also ends the search when no frame is marked,
  // and skips it for an empty trace.
  const unsigned frames = wrapped ? 2048 : p;
  unsigned passed = 0;
  uint16_t idx = static_cast<uint16_t>((p - 1) & 0x7FF);
  while (passed < frames && !(evtrace_frame(idx).flags & 0x10)) {
    idx = (idx - 1) & 0x7FF;
    ++passed;
  }
  unsigned run = 0;
  while (passed < frames && (evtrace_frame(idx).flags & 0x10)) {
    idx = (idx - 1) & 0x7FF;
    ++passed;
    ++run;
  }
  const uint16_t oldest = static_cast<uint16_t>((idx + 1) & 0x7FF);
  bool found = false;
  for (unsigned j = 0; j < run && !found; ++j) {
    const uint16_t at = static_cast<uint16_t>((oldest + j) & 0x7FF);
    const uint8_t flags = evtrace_frame(at).flags;
    for (int k = 0; k < 4; ++k) {
      if ((hit_bits & (1u << k)) && !(flags & (1u << k))) {
        *channel = k;
        *address = evtrace_frame(static_cast<uint16_t>((at - 1) & 0x7FF)).address;
        found = true;
        break;
      }
    }
  }
  out(0x189, 0);
  return found;
}

void perf_init() {
  out(0x1B0, 0x0D);
  out(0x1B2, 0x01);
  out(0x1B1, 0x00);
  perf_restart();
}

// Loads all nine counters with 0xFFFF in mode 2, low byte first, and only then pulses bit 1 of
// 0x1B1.
void perf_restart() {
  for (uint16_t base : {0x1C0, 0x1C8, 0x1CC}) {
    for (unsigned c = 0; c < 3; ++c) {
      out(static_cast<uint16_t>(base + 3), static_cast<uint8_t>(0x34 | (c << 6)));
      out(static_cast<uint16_t>(base + c), 0xFF);
      out(static_cast<uint16_t>(base + c), 0xFF);
    }
  }
  out(0x1B1, 0x00);
  out(0x1B1, 0x02);
  out(0x1B1, 0x00);
}

double perf_elapsed(unsigned timer) {
  const uint16_t base = timer == 0 ? 0x1C0 : timer == 1 ? 0x1C8 : 0x1CC;
  uint16_t c[3];
  for (unsigned i = 0; i < 3; ++i) {
    out(static_cast<uint16_t>(base + 3), static_cast<uint8_t>(i << 6));
    const uint8_t lo = in(static_cast<uint16_t>(base + i));
    const uint8_t hi = in(static_cast<uint16_t>(base + i));
    c[i] = static_cast<uint16_t>(lo | (hi << 8));
  }
  // The host's decoding of three cascaded mode-2 counters loaded with 0xFFFF.
  uint16_t w0 = static_cast<uint16_t>(~c[0]), w1 = static_cast<uint16_t>(~c[1]),
           w2 = static_cast<uint16_t>(~c[2]);
  // A mode-2 counter drops its output on reaching 1, which steps the next counter one clock before
  // the reload. While a counter reads 1, the step its successor has already taken is removed.
  if (c[1] == 1) w2 = static_cast<uint16_t>(w2 - 1);
  if (w0 == 0xFFFE) w1 = static_cast<uint16_t>(w1 - 1);
  // Loaded with 0xFFFF, a counter repeats after 65535 clocks, not 65536, so each step of w1 counts
  // one too many. With w0 = 5 and w1 = 1 this gives 4 + 65536 = 65540; if w0 is too small, it
  // borrows from w1.
  if (w0 < w1) {
    w0 = static_cast<uint16_t>(w0 + 0x10000u - w1);
    w1 = static_cast<uint16_t>(w1 - 1);
  } else
    w0 = static_cast<uint16_t>(w0 - w1);
  if (w1 < w2) {
    w1 = static_cast<uint16_t>(w1 + 0x10000u - w2);
    w2 = static_cast<uint16_t>(w2 - 1);
  } else
    w1 = static_cast<uint16_t>(w1 - w2);
  return w0 + w1 * 65536.0 + w2 * 4294967296.0;
}

// Clears maps, status table and memory with bit 7 of 0x1A6 set, then drops that bit so that
// recording can start. The memory has one entry per word, hence the step of 2.
void coverage_init() {
  g_shadow.cov_ctl = 0x8F;
  out(0x1A6, g_shadow.cov_ctl);
  for (unsigned fc = 0; fc < 8; ++fc)
    for (unsigned pg = 0; pg < 256; ++pg) {
      out(0x1A5, static_cast<uint8_t>(fc));
      out(0x1A4, static_cast<uint8_t>(pg));
      out(0x1A8, 0);
    }
  for (unsigned i = 0; i < 256; ++i) {
    out(0x1A0, static_cast<uint8_t>(i));
    out(0x1A1, 0);
  }
  for (unsigned hi = 0; hi < 256; ++hi)
    for (unsigned lo = 0; lo < 256; lo += 2) {
      out(0x1A3, static_cast<uint8_t>(hi));
      out(0x1A2, static_cast<uint8_t>(lo));
      out(0x1A7, 0);
    }
  g_shadow.cov_ctl = 0x0F;
  out(0x1A6, g_shadow.cov_ctl);
}

// Rewrites the one status table and every map entry, so units programmed earlier lose their pages
// and share the new status filter. The recorded memory is kept.
void coverage_program_unit(unsigned unit, uint8_t fc_code, uint8_t page, uint8_t status) {
  out(0x1A6, 0x8F);
  for (unsigned i = 0; i < 256; ++i) {
    out(0x1A0, static_cast<uint8_t>(i));
    out(0x1A1, status_accepts(status, (i & 8) != 0) ? 1 : 0);
  }
  for (unsigned fc = 0; fc < 8; ++fc)
    for (unsigned pg = 0; pg < 256; ++pg) {
      out(0x1A5, static_cast<uint8_t>(fc));
      out(0x1A4, static_cast<uint8_t>(pg));
      const bool mine = pg == page && fc_accepts(fc_code, status, fc);
      out(0x1A8, static_cast<uint8_t>(mine ? (1u << unit) : 0));
    }
  out(0x1A6, 0x0F);
}

// Selects the one unit through the low, active-low bits (unit 1 sends 0x8D). Bit 0 of the address
// is dropped, so both bytes of a word give the same answer. The last write leaves programming
// mode, and recording can resume.
bool coverage_flag(unsigned unit, uint16_t address) {
  out(0x1A6, static_cast<uint8_t>(0x80 | (unit_select[unit] & 0x0F)));
  out(0x1A3, static_cast<uint8_t>(address >> 8));
  out(0x1A2, static_cast<uint8_t>(address & 0xFE));
  const bool set = (in(0x1A0) & (1u << unit)) != 0;
  out(0x1A6, 0x0F);
  return set;
}

void init_units() {
  // Must come first: the writes that follow are built from these copies. Coverage is not set up
  // here and needs coverage_init.
  g_shadow = Shadows{};
  reset_all_channels();
  out(0x186, 0);
  out(0x187, 0);
  out(0x189, 0);
  trace_clear();
  out(0x110, g_shadow.emuctl);
  perf_init();
}

void power_up() {
  // Cleared before any port write so that the setup goes straight to the units; the clock also
  // returns to 0 before init_units reports the time.
  g_board_ports = false;
  analysis_reset();
  g_now = 0;
  init_units();
}

// Resets the event trace pointer to 0 and clears old hits. Programmed channels are kept, so
// several runs can follow one setup.
void prepare_run() {
  out(0x188, 0);  // arm the trace
  out(0x184, 0);
  out(0x185, 0x80);
  out(0x185, 0x00);
  clear_break_latches();
}

void run_start(bool continuing) {
  prepare_run();
  analysis_run_started(g_now, continuing);
}

void run_stop() { analysis_run_stopped(g_now); }

namespace {
uint8_t cycle(uint32_t address, uint16_t data, uint8_t fc, uint8_t kind, uint8_t lanes, bool op) {
  BoardCycle c{address, data, fc, kind, lanes, static_cast<uint8_t>(op ? 1 : 0)};
  // Time moves on before the cycle is delivered, giving each cycle a later time than the one
  // before.
  g_now += 4;
  return analysis_cycle(c, g_now);
}
}  // namespace

uint8_t read_word(uint32_t a, uint16_t d, uint8_t fc, bool op) {
  return cycle(a, d, fc, CYCLE_READ, LANE_WORD, op);
}
uint8_t write_word(uint32_t a, uint16_t d, uint8_t fc) {
  return cycle(a, d, fc, CYCLE_WRITE, LANE_WORD, false);
}
// The other half gets a filler that must not be taken for the byte: 0x11 is driven as 0x115A at an
// even address and 0xA511 at an odd one.
uint8_t read_byte(uint32_t a, uint8_t v, uint8_t fc) {
  // The memory drives the whole word; only the addressed half is the byte.
  const uint16_t d = (a & 1) ? static_cast<uint16_t>(0xA500 | v) : static_cast<uint16_t>((v << 8) | 0x5A);
  return cycle(a, d, fc, CYCLE_READ, (a & 1) ? LANE_LOWER : LANE_UPPER, false);
}
uint8_t write_byte(uint32_t a, uint8_t v, uint8_t fc) {
  // A byte write drives the value on both halves: 0x45 becomes 0x4545, and the lane tells which
  // half is addressed.
  return cycle(a, static_cast<uint16_t>(v * 0x101), fc, CYCLE_WRITE, (a & 1) ? LANE_LOWER : LANE_UPPER,
               false);
}
void idle(uint64_t clocks) { g_now += clocks; }

}  // namespace ahost
