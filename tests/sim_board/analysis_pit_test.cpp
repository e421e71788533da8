// The 8254 counter model: the behaviour the pass counters and the cascaded
// performance timers depend on.
#include <gtest/gtest.h>

#include "sim/board/analysis/pit8254.h"

namespace {

// Resets the chip and programs counter n for two-byte access, so the low byte must go in first;
// counter 0 in mode 2 gets control word 0x34. The result is a copy, so clocking it leaves pit as
// it was. The count is written but not yet loaded: a strobe or the first clock does that.
PitCounter loaded(Pit8254& pit, unsigned n, uint16_t count, uint8_t mode = 2) {
  pit_reset(pit);
  pit_write_control(pit, static_cast<uint8_t>((n << 6) | 0x30 | (mode << 1)));
  pit_write_data(pit.counter[n], static_cast<uint8_t>(count));
  pit_write_data(pit.counter[n], static_cast<uint8_t>(count >> 8));
  return pit.counter[n];
}

TEST(AnalysisPit, Mode2CountsDownToOneAndReloads) {
  Pit8254 pit;
  PitCounter c = loaded(pit, 0, 3);
  pit_strobe(c);
  EXPECT_EQ(pit_count(c), 3);
  const struct {
    uint16_t count;
    uint64_t falling, rising;
  } steps[] = {{2, 0, 0}, {1, 1, 0}, {3, 0, 1}, {2, 0, 0}, {1, 1, 0}, {3, 0, 1}};
  // The falling edge comes as the count reaches 1 and the rising edge with the reload, so a count
  // of 3 gives one of each in every three clocks.
  for (const auto& s : steps) {
    const PitEdges e = pit_clock(c, 1);
    EXPECT_EQ(pit_count(c), s.count);
    EXPECT_EQ(e.falling, s.falling);
    EXPECT_EQ(e.rising, s.rising);
  }
}

TEST(AnalysisPit, BulkClockingMatchesSingleClocks) {
  Pit8254 pit;
  PitCounter one = loaded(pit, 1, 7);
  PitCounter bulk = one;
  pit_strobe(one);
  pit_strobe(bulk);
  uint64_t falling = 0, rising = 0;
  for (unsigned i = 0; i < 53; ++i) {
    const PitEdges e = pit_clock(one, 1);
    falling += e.falling;
    rising += e.rising;
  }
  // 53 clocks are seven full periods of 7 and four more, so both ways must give 7 falling and 7
  // rising edges and end at 3.
  const PitEdges e = pit_clock(bulk, 53);
  EXPECT_EQ(e.falling, falling);
  EXPECT_EQ(e.rising, rising);
  EXPECT_EQ(pit_count(bulk), pit_count(one));
}

TEST(AnalysisPit, FirstClockLoadsAnUnstrobedCount) {
  Pit8254 pit;
  PitCounter c = loaded(pit, 0, 5);
  EXPECT_EQ(pit_clock(c, 1).rising, 0u);
  EXPECT_EQ(pit_count(c), 5);  // the clock loaded the count without counting
  pit_clock(c, 1);
  EXPECT_EQ(pit_count(c), 4);
}

TEST(AnalysisPit, LatchFreezesTheCountUntilBothBytesAreRead) {
  Pit8254 pit;
  pit_reset(pit);
  pit_write_control(pit, 0xB4);  // counter 2, LSB then MSB, mode 2
  pit_write_data(pit.counter[2], 0x34);
  pit_write_data(pit.counter[2], 0x12);
  pit_strobe(pit.counter[2]);
  pit_clock(pit.counter[2], 0x10);  // 0x1224
  pit_write_control(pit, 0x84);     // latch counter 2
  pit_clock(pit.counter[2], 0x20);  // keeps counting behind the latch
  EXPECT_EQ(pit_read_data(pit.counter[2]), 0x24);
  pit_clock(pit.counter[2], 1);
  // This second read releases the latch and brings the byte order back to low byte first, which
  // the next two reads rely on.
  EXPECT_EQ(pit_read_data(pit.counter[2]), 0x12);
  // Unlatched now: a read sees the live count 0x1224 - 0x21 = 0x1203.
  EXPECT_EQ(pit_read_data(pit.counter[2]), 0x03);
  EXPECT_EQ(pit_read_data(pit.counter[2]), 0x12);
}

TEST(AnalysisPit, ByteAccessModes) {
  Pit8254 pit;
  pit_reset(pit);
  pit_write_control(pit, 0x14);  // counter 0, LSB only
  pit_write_data(pit.counter[0], 0x40);
  pit_strobe(pit.counter[0]);
  EXPECT_EQ(pit_count(pit.counter[0]), 0x40);
  EXPECT_EQ(pit_read_data(pit.counter[0]), 0x40);
  pit_write_control(pit, 0x64);  // counter 1, MSB only
  // One write completes the count in this mode; the byte becomes the upper half and the lower half
  // is zero, so 0x02 loads 0x0200.
  pit_write_data(pit.counter[1], 0x02);
  pit_strobe(pit.counter[1]);
  EXPECT_EQ(pit_count(pit.counter[1]), 0x0200);
  EXPECT_EQ(pit_read_data(pit.counter[1]), 0x02);
}

TEST(AnalysisPit, NewCountInMode2TakesEffectAtTheNextReload) {
  Pit8254 pit;
  PitCounter c = loaded(pit, 0, 4);
  pit_strobe(c);
  pit_clock(c, 1);  // 3
  // With no control word and no strobe in between, the new count waits until the current period
  // has run out.
  pit_write_data(c, 10);
  pit_write_data(c, 0);
  EXPECT_EQ(pit_count(c), 3);
  const PitEdges e = pit_clock(c, 3);  // 2, 1, reload
  EXPECT_EQ(e.rising, 1u);
  EXPECT_EQ(pit_count(c), 10);
}

TEST(AnalysisPit, ZeroCountMeans65536) {
  Pit8254 pit;
  PitCounter c = loaded(pit, 0, 0);
  pit_strobe(c);
  // 65535 clocks take the count from 65536 down to 1 without a reload; one more completes the
  // period.
  EXPECT_EQ(pit_clock(c, 65535).rising, 0u);
  EXPECT_EQ(pit_count(c), 1);
  EXPECT_EQ(pit_clock(c, 1).rising, 1u);
}

}  // namespace
