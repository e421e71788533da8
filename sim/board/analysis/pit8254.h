// Model of one counter of an 8254-compatible interval timer, as far as the
// board uses it: control words, binary counts, the counter latch command and
// LSB / MSB / LSB-then-MSB access. Mode 2 (rate generator) is modelled
// exactly; the other modes count down through zero and give no output pulses.
//
// The count in mode 2 runs N, N-1, ..., 2, 1, N, ...: OUT goes low when the
// count reaches 1 (the falling edge that clocks the next counter of a
// cascade) and high again at the reload (the end of a period).
#pragma once

#include <array>
#include <cstdint>

struct PitCounter {
  uint32_t reload = 0x10000;  // N, the count register as loaded (0 written = 65536)
  uint32_t phase = 0;         // clocks since the last reload: count = reload - phase
  uint32_t next_reload = 0;   // a count written while counting, taken at the next reload
  uint16_t written = 0;       // count register being assembled from byte writes
  uint16_t latched = 0;       // output latch of the latch command
  uint8_t mode = 2;
  uint8_t access = 3;         // 1 LSB only, 2 MSB only, 3 LSB then MSB
  bool counting = false;      // a count has been loaded into the counting element
  bool load_pending = false;  // a full count was written and waits for a clock or strobe
  bool has_next = false;
  bool write_high = false;  // next data write is the MSB (access 3)
  bool read_high = false;   // next data read is the MSB (access 3)
  bool is_latched = false;
};

// Result of clocking a counter: edges of OUT seen during the clocks.
struct PitEdges {
  uint64_t falling;  // count reached 1 (clocks the next counter of a cascade)
  uint64_t rising;   // count reloaded: one full period ended (terminal count)
};

// One 8254 chip: three counters and a control port.
struct Pit8254 {
  std::array<PitCounter, 3> counter;
};

void pit_reset(Pit8254& pit);
void pit_write_control(Pit8254& pit, uint8_t value);
void pit_write_data(PitCounter& c, uint8_t value);
uint8_t pit_read_data(PitCounter& c);
// A load strobe: a count written and not yet loaded is loaded now.
void pit_strobe(PitCounter& c);
// Clock the counter n times and report the edges of its output.
PitEdges pit_clock(PitCounter& c, uint64_t n);
// The value of the counting element as a read would see it (16 bits).
uint16_t pit_count(const PitCounter& c);
