#include "sim/board/analysis/pit8254.h"

void pit_reset(Pit8254& pit) {
  for (PitCounter& c : pit.counter) c = PitCounter{};
}

uint16_t pit_count(const PitCounter& c) {
  if (!c.counting) return c.written;
  return static_cast<uint16_t>(c.reload - c.phase);
}

void pit_write_control(Pit8254& pit, uint8_t value) {
  const unsigned select = value >> 6;
  if (select == 3) return;  // read-back command: not used by the board's host
  PitCounter& c = pit.counter[select];
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    // Counter latch command: freeze the count until it has been read out.
    if (!c.is_latched) {
      c.latched = pit_count(c);
      c.is_latched = true;
      c.read_high = false;
    }
    return;
  }
  // A control word stops the counter until a new count is written.
  c.mode = (value >> 1) & 7;
  if (c.mode > 5) c.mode -= 4;  // modes 6 and 7 are aliases of 2 and 3
  c.access = access;
  c.counting = false;
  c.load_pending = false;
  c.has_next = false;
  c.write_high = false;
  c.read_high = false;
  c.is_latched = false;
  c.written = 0;
}

static void pit_count_written(PitCounter& c) {
  const uint32_t n = c.written == 0 ? 0x10000u : c.written;
  if (c.counting && c.mode == 2) {
    // Mode 2 takes a new count at the end of the current period.
    c.next_reload = n;
    c.has_next = true;
  } else {
    c.load_pending = true;
  }
}

void pit_write_data(PitCounter& c, uint8_t value) {
  switch (c.access) {
    case 1:
      c.written = value;
      pit_count_written(c);
      break;
    case 2:
      c.written = static_cast<uint16_t>(value << 8);
      pit_count_written(c);
      break;
    default:
      if (!c.write_high) {
        c.written = static_cast<uint16_t>((c.written & 0xFF00) | value);
        c.write_high = true;
      } else {
        c.written = static_cast<uint16_t>((c.written & 0x00FF) | (value << 8));
        c.write_high = false;
        pit_count_written(c);
      }
      break;
  }
}

uint8_t pit_read_data(PitCounter& c) {
  const uint16_t v = c.is_latched ? c.latched : pit_count(c);
  uint8_t out;
  bool done = true;
  switch (c.access) {
    case 1: out = static_cast<uint8_t>(v); break;
    case 2: out = static_cast<uint8_t>(v >> 8); break;
    default:
      if (!c.read_high) {
        out = static_cast<uint8_t>(v);
        c.read_high = true;
        done = false;
      } else {
        out = static_cast<uint8_t>(v >> 8);
        c.read_high = false;
      }
      break;
  }
  if (done) c.is_latched = false;
  return out;
}

static void pit_load(PitCounter& c) {
  c.reload = c.written == 0 ? 0x10000u : c.written;
  c.phase = 0;
  c.counting = true;
  c.load_pending = false;
  c.has_next = false;
}

void pit_strobe(PitCounter& c) {
  if (c.load_pending) pit_load(c);
}

PitEdges pit_clock(PitCounter& c, uint64_t n) {
  PitEdges e{0, 0};
  if (n == 0) return e;
  if (c.load_pending) {
    // The first clock after a count is written loads it without counting.
    pit_load(c);
    if (--n == 0) return e;
  }
  if (!c.counting) return e;
  if (c.mode != 2) {
    // Free count-down through zero (modulo 65536), no pulses modelled.
    c.phase = static_cast<uint32_t>((c.phase + n) % 0x10000u);
    return e;
  }
  while (n > 0) {
    const uint64_t N = c.reload;
    const uint64_t start = c.phase;
    if (c.has_next) {
      // Run to the end of the current period, then switch to the new count.
      const uint64_t to_reload = N - start;
      if (n < to_reload) {
        if (N >= 2 && start < N - 1 && start + n >= N - 1) e.falling += 1;
        c.phase = static_cast<uint32_t>(start + n);
        break;
      }
      if (N == 1 || start < N - 1) e.falling += 1;
      e.rising += 1;
      n -= to_reload;
      c.reload = c.next_reload;
      c.phase = 0;
      c.has_next = false;
      continue;
    }
    // Positions k = phase+1 .. phase+n: a falling edge where k = N-1 (mod N)
    // (the count becomes 1), a reload where k = 0 (mod N).
    if (N == 1) {
      e.falling += n;
      e.rising += n;
    } else {
      e.falling += (start + n + 1) / N - (start + 1) / N;
      e.rising += (start + n) / N;
    }
    c.phase = static_cast<uint32_t>((start + n) % N);
    n = 0;
  }
  return e;
}
