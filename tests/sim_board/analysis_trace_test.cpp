// The trace memory: frames, the write pointer and its wrap flags, and the
// recording options, read back through the ports as the trace code does.
#include <gtest/gtest.h>

#include "tests/sim_board/analysis_host.h"

using namespace ahost;

namespace {

// Each test starts from a fresh power-up. The option setters change one bit in a shadow and write
// the whole byte, because the registers are write-only and the other options must survive. A test
// then makes cycles between run_start and run_stop and reads the frames back through trace_open,
// newest first.
class AnalysisTrace : public ::testing::Test {
 protected:
  void SetUp() override { power_up(); }
  static void set_trctl(uint8_t bit, bool on) {
    g_shadow.trctl = static_cast<uint8_t>(on ? (g_shadow.trctl | bit) : (g_shadow.trctl & ~bit));
    analysis_out(0x187, g_shadow.trctl);
  }
  static void set_post(bool on) {
    g_shadow.trqual = static_cast<uint8_t>(on ? (g_shadow.trqual | 0x10) : (g_shadow.trqual & ~0x10));
    analysis_out(0x186, g_shadow.trqual);
  }
  // The bit is inverted: setting 0x20 turns autostart off, so recording waits for a start event.
  // set_multi inverts its bit 0x04 in the same way, while freeze is on when its bit is set.
  static void set_autostart(bool on) { set_trctl(0x20, !on); }
  static void set_multi(bool on) { set_trctl(0x04, !on); }
  static void set_freeze(bool on) { set_trctl(0x10, on); }
  static void set_history_break(bool on) { set_emuctl_bit(0x80, on); }
  // Data words numbered by cycle, so a frame tells which cycle wrote it.
  static uint8_t numbered(unsigned i) {
    // The mask keeps the address within 0x010000 to 0x010FFE, clear of the addresses the tests
    // program as events, so these cycles never hit a channel by accident. The data word stays
    // unique for up to 65536 cycles, far more than the memory holds.
    return read_word(0x010000 + 2 * (i & 0x7FF), static_cast<uint16_t>(i), 5);
  }
  // Takes the n-th frame counted back from the newest, so 1 is the last one recorded, and pairs
  // the open and close itself.
  static uint16_t newest_data(unsigned n) {
    TraceState st = trace_open();
    const uint16_t d = trace_read(st, n).data;
    trace_close(st);
    return d;
  }
};

// Start and end are equal, so just this address matches; the other fields keep their defaults,
// which accept any status, function code, size and data.
Event at(uint32_t a) {
  Event e;
  e.start = e.end = a;
  return e;
}

// MOVEQ #1,D0 / ADDQ.L #1,D0 / BRA.S back: while BRA executes the CPU has
// already fetched the word after it; the taken branch then refills the
// prefetch queue from the target.
void loop_iteration() {
  read_word(0x001004, 0x60FA, 6, true);   // prefetch of BRA during MOVEQ
  read_word(0x001006, 0x4E71, 6, false);  // prefetch after BRA, never executed
  read_word(0x001000, 0x7001, 6, true);   // refill at the branch target
  read_word(0x001002, 0x5280, 6, true);
}

TEST_F(AnalysisTrace, ShortLoopWithTheTakenBranchPrefetch) {
  run_start();
  loop_iteration();
  loop_iteration();
  run_stop();
  TraceState st = trace_open();
  ASSERT_EQ(st.count, 8u);
  EXPECT_FALSE(st.full);
  // Listed backwards from loop_iteration, since record 1 is the newest; records 5 to 8 repeat the
  // pattern for the first pass.
  const uint32_t addresses[4] = {0x001002, 0x001000, 0x001006, 0x001004};
  const uint16_t data[4] = {0x5280, 0x7001, 0x4E71, 0x60FA};
  for (unsigned n = 1; n <= 8; ++n) {
    const TraceRecord r = trace_read(st, n);
    EXPECT_EQ(r.address, addresses[(n - 1) % 4]) << n;
    EXPECT_EQ(r.data, data[(n - 1) % 4]) << n;
    EXPECT_EQ(r.fc, 6);
    EXPECT_EQ(r.type, 1);  // read
    EXPECT_FALSE(r.byte);
    // The low four bits are one per channel and go to 0 on a match, so 0x0F means that none
    // matched. Marks are added above them as 1 bits.
    EXPECT_EQ(r.flags, 0x0F);  // no channel, no mark
  }
  trace_close(st);
  // The event trace saw the same cycles.
  EXPECT_EQ(evtrace_pointer(nullptr), 8);
  // Event frames are indexed from the oldest, starting at 0, unlike trace_read; index 1 is
  // therefore the second cycle of the run.
  EXPECT_EQ(evtrace_frame(1).address, 0x001006u);
}

TEST_F(AnalysisTrace, FrameFormatOfEachCycleKind) {
  run_start();
  write_byte(0x005001, 0xAB, 1);
  write_byte(0x005000, 0xCD, 1);
  // The read and write helpers cannot make this kind of cycle, so it is passed in directly and
  // g_now is advanced by the same 4 clocks here. Only the upper lane is active, so the frame must
  // hold 0x00, the upper byte of 0x0012, and not 0x12.
  BoardCycle tas_read{0x005002, 0x0012, 5, CYCLE_RMW_READ, LANE_UPPER, 0};
  analysis_cycle(tas_read, g_now += 4);
  BoardCycle iack{0xFFFFF5, 0x0019, 7, CYCLE_READ, LANE_LOWER, 0};
  analysis_cycle(iack, g_now += 4);
  run_stop();
  TraceState st = trace_open();
  ASSERT_EQ(st.count, 4u);
  const struct {
    uint8_t fc, type;
    bool byte;
    uint32_t address;
    uint16_t data;
  } want[] = {{7, 1, true, 0xFFFFF5, 0x19},
              {5, 2, true, 0x005002, 0x00},
              {1, 0, true, 0x005000, 0xCD},
              {1, 0, true, 0x005001, 0xAB}};
  for (unsigned n = 1; n <= 4; ++n) {
    const TraceRecord r = trace_read(st, n);
    EXPECT_EQ(r.fc, want[n - 1].fc) << n;
    EXPECT_EQ(r.type, want[n - 1].type) << n;
    EXPECT_EQ(r.byte, want[n - 1].byte) << n;
    EXPECT_EQ(r.address, want[n - 1].address) << n;
    EXPECT_EQ(r.data, want[n - 1].data) << n;
  }
  trace_close(st);
}

TEST_F(AnalysisTrace, PointerAndWrapFlags) {
  // The pointer is 13 bits wide and starts at 2 after a clear, so 8190 frames bring it to 0 and
  // set w5, and 8192 bring it back to 2 and set w6. From then on the count stays at 8191, one less
  // than the memory's size.
  const struct {
    unsigned frames;
    uint16_t pointer;
    bool w5, w6, full;
    unsigned count;
  } cases[] = {
      {0, 2, false, false, false, 0},
      {5, 7, false, false, false, 5},
      {8189, 0x1FFF, false, false, false, 8189},
      {8190, 0, true, false, false, 8190},
      {8191, 1, true, false, false, 8191},
      {8192, 2, true, true, true, 8191},
      {8197, 7, true, true, true, 8191},
      {3 * 8192 + 1, 3, true, true, true, 8191},
  };
  for (const auto& c : cases) {
    trace_clear();
    run_start();
    for (unsigned i = 0; i < c.frames; ++i) numbered(i);
    run_stop();
    TraceState st = trace_open();
    EXPECT_EQ(st.pointer, c.pointer) << c.frames;
    EXPECT_EQ(st.w5, c.w5) << c.frames;
    EXPECT_EQ(st.w6, c.w6) << c.frames;
    EXPECT_EQ(st.full, c.full) << c.frames;
    EXPECT_EQ(st.count, c.count) << c.frames;
    if (c.count > 0) {
      EXPECT_EQ(trace_read(st, 1).data, static_cast<uint16_t>(c.frames - 1)) << c.frames;
      // The oldest readable frame follows from the count: after 8197 cycles it is number 8197 -
      // 8191 = 6.
      EXPECT_EQ(trace_read(st, c.count).data, static_cast<uint16_t>(c.frames - c.count)) << c.frames;
    }
    trace_close(st);
  }
}

TEST_F(AnalysisTrace, EndEventWithAndWithoutLength) {
  program_channel(1, at(0x002000), USE_HIST_END);
  for (bool with_length : {false, true}) {
    set_length(with_length, 5);
    trace_clear();
    run_start();
    for (unsigned i = 0; i < 10; ++i) numbered(i);
    read_word(0x002000, 0xEEEE, 5);
    for (unsigned i = 100; i < 120; ++i) numbered(i);
    run_stop();
    TraceState st = trace_open();
    // The hit itself is always recorded, giving 10 + 1 frames; the length adds the five cycles
    // numbered 100 to 104 after it, which moves the hit from record 1 to record 6.
    const unsigned after = with_length ? 5 : 0;
    EXPECT_EQ(st.count, 11 + after);
    const TraceRecord hit = trace_read(st, 1 + after);
    EXPECT_EQ(hit.data, 0xEEEE);
    // 0x10 is the trigger mark and 0x0D has bit 1 low for channel 1.
    EXPECT_EQ(hit.flags, 0x1D);  // trigger mark, channel 1 matched
    if (with_length) {
      EXPECT_EQ(trace_read(st, 1).data, 104);
    }
    trace_close(st);
  }
}

TEST_F(AnalysisTrace, ShortLengthIsRaisedToThreeByTheHost) {
  program_channel(0, at(0x002000), USE_HIST_END);
  set_length(true, 1);
  trace_clear();
  run_start();
  read_word(0x002000, 0xEEEE, 5);
  for (unsigned i = 0; i < 10; ++i) numbered(i);
  run_stop();
  // The hit and three more frames: the requested length of 1 does not reach the hardware.
  EXPECT_EQ(trace_open().count, 4u);
}

TEST_F(AnalysisTrace, HistoryBreakWhenRecordingEnds) {
  program_channel(1, at(0x002000), USE_HIST_END);
  set_length(true, 3);
  set_history_break(true);
  run_start();
  // The hit only starts the count of three further frames; the break is reported by the cycle that
  // records the last of them, not by the hit.
  EXPECT_EQ(read_word(0x002000, 0, 5), 0);
  EXPECT_EQ(numbered(1), 0);
  EXPECT_EQ(numbered(2), 0);
  EXPECT_EQ(numbered(3), ANALYSIS_BREAK_HISTORY);
  EXPECT_EQ(numbered(4), 0);  // the instruction in progress finishes untraced
  run_stop();
  // The latch outlives the run, so the host can still see why it stopped; the next run_start
  // clears it.
  EXPECT_EQ(analysis_brkstat_bits(), 0x40);
  EXPECT_EQ(newest_data(1), 3);
  run_start();
  EXPECT_EQ(analysis_brkstat_bits(), 0);
  run_stop();
  // Without HISTBRK the end of recording does not stop the program.
  set_history_break(false);
  run_start();
  EXPECT_EQ(read_word(0x002000, 0, 5), 0);
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(numbered(i), 0);
  run_stop();
  EXPECT_EQ(analysis_brkstat_bits(), 0);
}

TEST_F(AnalysisTrace, StartEventWithAutostartOffAndPost) {
  program_channel(0, at(0x003000), USE_HIST_START);
  set_autostart(false);
  // Post decides whether the hit itself is recorded. Without it the trace holds the hit and three
  // cycles, with it just the three cycles that follow.
  for (bool post : {false, true}) {
    set_post(post);
    trace_clear();
    run_start();
    for (unsigned i = 0; i < 5; ++i) numbered(i);
    read_word(0x003000, 0x5555, 5);
    for (unsigned i = 10; i < 13; ++i) numbered(i);
    run_stop();
    TraceState st = trace_open();
    ASSERT_EQ(st.count, post ? 3u : 4u);
    // The record number equal to the count is the oldest frame, which is where recording began.
    const TraceRecord first = trace_read(st, st.count);
    if (post) {
      EXPECT_EQ(first.data, 10);
      EXPECT_EQ(first.flags, 0x0F);
    } else {
      EXPECT_EQ(first.data, 0x5555);
      EXPECT_EQ(first.flags, 0x4E);  // event mark, channel 0 matched
    }
    trace_close(st);
  }
}

TEST_F(AnalysisTrace, MultiStartsNewSegmentsWithAPauseMark) {
  program_channel(0, at(0x003000), USE_HIST_START);
  program_channel(1, at(0x002000), USE_HIST_END);
  set_autostart(false);
  // With multi on, a start event opens recording again after an end event. With it off, the first
  // end event is final and the second start hit is ignored, leaving three frames.
  for (bool multi : {true, false}) {
    set_multi(multi);
    trace_clear();
    run_start();
    read_word(0x003000, 0xA0, 5);
    numbered(1);
    read_word(0x002000, 0xA1, 5);
    numbered(2);  // between segments: not recorded
    read_word(0x003000, 0xB0, 5);
    numbered(3);
    read_word(0x002000, 0xB1, 5);
    run_stop();
    TraceState st = trace_open();
    if (multi) {
      ASSERT_EQ(st.count, 6u);
      const uint16_t want[6] = {0xB1, 3, 0xB0, 0xA1, 1, 0xA0};
      for (unsigned n = 1; n <= 6; ++n) EXPECT_EQ(trace_read(st, n).data, want[n - 1]) << n;
      // The mark sits on the last frame before the gap, not on the first one after it.
      EXPECT_EQ(trace_read(st, 4).flags & 0x20, 0x20);  // pause mark on the first segment's end
      EXPECT_EQ(trace_read(st, 3).flags & 0x20, 0);
    } else {
      ASSERT_EQ(st.count, 3u);
      EXPECT_EQ(trace_read(st, 1).data, 0xA1);
      // The same end event carries no pause mark here, because recording never resumed after it.
      EXPECT_EQ(trace_read(st, 1).flags & 0x20, 0);
    }
    trace_close(st);
  }
}

TEST_F(AnalysisTrace, FreezeKeepsTheOldestFrames) {
  for (bool freeze : {true, false}) {
    set_freeze(freeze);
    set_history_break(freeze);
    trace_clear();
    run_start();
    uint8_t breaks = 0;
    unsigned stopped_at = 0;
    // 50 cycles more than the memory holds, so a frozen trace has something to refuse and a
    // free-running one something to overwrite.
    for (unsigned i = 0; i < 8192 + 50; ++i) {
      const uint8_t b = numbered(i);
      if (b && !breaks) stopped_at = i;
      breaks |= b;
    }
    run_stop();
    TraceState st = trace_open();
    EXPECT_TRUE(st.full);
    if (freeze) {
      EXPECT_EQ(breaks, ANALYSIS_BREAK_HISTORY);
      // Cycle 8191 is the 8192nd frame, which fills the memory and brings the pointer back to 2.
      // The break is reported on that same cycle, and the remaining 50 leave the trace unchanged.
      EXPECT_EQ(stopped_at, 8191u);
      EXPECT_EQ(st.pointer, 2);
      EXPECT_EQ(trace_read(st, 1).data, 8191);
      // Only 8191 frames are readable, so the oldest is cycle 1 and not cycle 0.
      EXPECT_EQ(trace_read(st, 8191).data, 1);
    } else {
      EXPECT_EQ(breaks, 0);
      EXPECT_EQ(trace_read(st, 1).data, static_cast<uint16_t>(8192 + 49));
    }
    trace_close(st);
  }
}

TEST_F(AnalysisTrace, PauseMarkWhenARunContinuesTheTrace) {
  run_start();
  numbered(1);
  numbered(2);
  run_stop();
  run_start(true);  // GO /CONTINUE: no clear
  numbered(3);
  run_stop();
  TraceState st = trace_open();
  ASSERT_EQ(st.count, 3u);
  EXPECT_EQ(trace_read(st, 1).flags & 0x20, 0);
  // Continuing the trace marks the last frame of the earlier run, number 2, as the one before the
  // gap.
  EXPECT_EQ(trace_read(st, 2).flags & 0x20, 0x20);
  EXPECT_EQ(trace_read(st, 3).flags & 0x20, 0);
  trace_close(st);
  // After a clear a new run has nothing to mark.
  trace_clear();
  run_start();
  numbered(4);
  run_stop();
  st = trace_open();
  ASSERT_EQ(st.count, 1u);
  EXPECT_EQ(trace_read(st, 1).flags, 0x0F);
  trace_close(st);
}

TEST_F(AnalysisTrace, TriggerChannelMarksItsFrames) {
  program_channel(2, at(0x004000), USE_TRIGGER);
  run_start();
  numbered(1);
  read_word(0x004000, 0x4444, 5);
  numbered(2);
  run_stop();
  TraceState st = trace_open();
  EXPECT_EQ(trace_read(st, 1).flags, 0x0F);
  // 0x10 is the trigger mark and 0x0B has bit 2 low for channel 2. Recording goes on after the
  // hit, so the frames on both sides are present and unmarked.
  EXPECT_EQ(trace_read(st, 2).flags, 0x1B);
  EXPECT_EQ(trace_read(st, 3).flags, 0x0F);
  trace_close(st);
}

TEST_F(AnalysisTrace, HoldStopsRecording) {
  run_start();
  numbered(1);
  // Writing 1 suspends recording in the middle of a run and 0 resumes it, without a clear or a new
  // start; cycle 2 leaves no frame.
  analysis_out(0x189, 1);
  numbered(2);
  analysis_out(0x189, 0);
  numbered(3);
  run_stop();
  TraceState st = trace_open();
  ASSERT_EQ(st.count, 2u);
  EXPECT_EQ(trace_read(st, 1).data, 3);
  EXPECT_EQ(trace_read(st, 2).data, 1);
  trace_close(st);
}

// The flags after many frames in one go, with the recording started at any
// frame, against the frame-by-frame rule: 0x20 once the pointer has passed
// 0x1FFF, 0x40 once it has come round to its start after that.
TEST_F(AnalysisTrace, WrapFlagsFromAnyStartFrame) {
  for (const unsigned start : {0u, 1u, 0x1000u, 0x1FFFu}) {
    for (const unsigned frames : {1u, 0x1000u, 0x1FFFu, 0x2000u, 0x2001u, 0x3000u, 0x4000u, 0x5003u}) {
      unsigned p = start;
      bool w5 = false, w6 = false;
      for (unsigned i = 0; i < frames; ++i) {
        p = (p + 1) & 0x1FFF;
        // This check must come before the next one: with start 0, the pointer wraps and returns to
        // its start on the same frame, so 0x2000 frames have to set both flags.
        if (p == 0) w5 = true;
        if (p == start && w5) w6 = true;
      }
      // Loads the start pointer: low byte first, then the upper five bits with 0x80 raised and
      // dropped as a strobe. trace_clear is not used because it would put the pointer at 2, and
      // run_start leaves the loaded value alone.
      analysis_out(0x180, static_cast<uint8_t>(start));
      analysis_out(0x181, static_cast<uint8_t>(0x80 | (start >> 8)));
      analysis_out(0x181, static_cast<uint8_t>(start >> 8));
      run_start();
      for (unsigned i = 0; i < frames; ++i) numbered(i);
      run_stop();
      const uint8_t lo = analysis_in(0x190), hi = analysis_in(0x191);
      EXPECT_EQ(lo | ((hi & 0x1F) << 8), p) << start << " " << frames;
      EXPECT_EQ((hi & 0x20) != 0, w5) << start << " " << frames;
      EXPECT_EQ((hi & 0x40) != 0, w6) << start << " " << frames;
      // The newest frame and the oldest one still held are the right cycles.
      const unsigned held = frames < 0x2000 ? frames : 0x2000;
      EXPECT_EQ(newest_data(1), static_cast<uint16_t>(frames - 1)) << start << " " << frames;
      // All 0x2000 frames are checked here, one more than trace_open counts. After 0x5003 cycles
      // the oldest one held is 0x3003.
      EXPECT_EQ(newest_data(held), static_cast<uint16_t>(frames - held)) << start << " " << frames;
    }
  }
}

TEST_F(AnalysisTrace, EventTraceWrapsAfter2048Frames) {
  run_start();
  for (unsigned i = 0; i < 2048 + 3; ++i) numbered(i);
  run_stop();
  bool wrapped = false;
  EXPECT_EQ(evtrace_pointer(&wrapped), 3);
  EXPECT_TRUE(wrapped);
  // 2051 cycles overwrite frames 0 to 2, so index 2 holds the newest cycle, 2050, and index 3,
  // where the pointer stands, still holds the oldest, cycle 3.
  EXPECT_EQ(evtrace_frame(2).data, 2048 + 2);
  EXPECT_EQ(evtrace_frame(3).data, 3);
  // The reset strobe of a new run restarts it.
  run_start();
  run_stop();
  EXPECT_EQ(evtrace_pointer(&wrapped), 0);
  EXPECT_FALSE(wrapped);
}

}  // namespace
