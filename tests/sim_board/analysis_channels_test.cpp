// Event channels programmed through the ports as the host programs them, fed
// with bus cycles as the CPU makes them.
#include <gtest/gtest.h>

#include "tests/sim_board/analysis_host.h"

using namespace ahost;

namespace {

class AnalysisChannels : public ::testing::Test {
 protected:
  void SetUp() override { power_up(); }
  static uint8_t emustat() { return analysis_in(0x114); }
};

Event at(uint32_t start, uint32_t end = 0xFFFFFFFF) {
  Event e;
  e.start = start;
  e.end = end == 0xFFFFFFFF ? start : end;
  return e;
}

TEST_F(AnalysisChannels, BreakOnAddressEventSetsHitBitsAndEventTrace) {
  Event ev = at(0x001008);
  ev.fc = FC_SP;
  program_channel(2, ev, USE_BREAK);
  run_start();
  EXPECT_EQ(read_word(0x001000, 0x4E71, 6, true), 0);
  EXPECT_EQ(read_word(0x001002, 0x4E71, 6, true), 0);
  EXPECT_EQ(read_word(0x001004, 0x4E71, 6, true), 0);
  EXPECT_EQ(read_word(0x001006, 0x4E71, 6, true), 0);
  EXPECT_EQ(read_word(0x001008, 0x4E75, 6), ANALYSIS_BREAK_EVENT);  // prefetch of the breakpoint
  EXPECT_EQ(read_word(0x00100A, 0x4E71, 6), 0);
  EXPECT_EQ(write_word(0x00FFFE, 0x1234, 5), 0);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x04);

  bool wrapped = true;
  ASSERT_EQ(evtrace_pointer(&wrapped), 7);
  EXPECT_FALSE(wrapped);
  // The flag byte shows the match of the cycle before; the mark runs from
  // the frame that carries the first break hit.
  const uint8_t flags[7] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x1B, 0x1F};
  for (uint16_t i = 0; i < 7; ++i) EXPECT_EQ(evtrace_frame(i).flags, flags[i]) << i;
  const EvFrame hit = evtrace_frame(4);
  EXPECT_EQ(hit.address, 0x001008u);
  EXPECT_EQ(hit.data, 0x4E75);
  EXPECT_EQ(hit.status, 0x08 | 6);        // read, SP
  EXPECT_EQ(evtrace_frame(6).status, 5);  // write, SD, word

  uint32_t address = 0;
  int channel = -1;
  ASSERT_TRUE(event_search(emustat() & 0x0F, &address, &channel));
  EXPECT_EQ(address, 0x001008u);
  EXPECT_EQ(channel, 2);
}

TEST_F(AnalysisChannels, HitOnTheLastCycleBeforeTheStopIsStillFound) {
  program_channel(0, at(0x000400), USE_BREAK);
  run_start();
  read_word(0x0003FE, 0x4E71, 6, true);
  EXPECT_EQ(read_word(0x000400, 0x4E71, 6), ANALYSIS_BREAK_EVENT);
  run_stop();
  uint32_t address = 0;
  int channel = -1;
  ASSERT_TRUE(event_search(emustat() & 0x0F, &address, &channel));
  EXPECT_EQ(address, 0x000400u);
  EXPECT_EQ(channel, 0);
}

TEST_F(AnalysisChannels, DataRangeOnByteAndWordCycles) {
  Event byte_ev = at(0x002000, 0x002003);
  byte_ev.size = SIZE_BYTE;
  byte_ev.data_low = 0x40;
  byte_ev.data_high = 0x4F;
  byte_ev.status = ST_MW;
  program_channel(0, byte_ev, USE_BREAK);
  Event word_ev = at(0x003000, 0x0030FF);
  word_ev.data_low = 0x1234;
  word_ev.data_high = 0x1240;
  program_channel(1, word_ev, USE_BREAK);

  const struct {
    const char* what;
    uint8_t (*cycle)();
    uint8_t channels;
  } cases[] = {
      {"byte write in range, odd", [] { return write_byte(0x002001, 0x45); }, 0x01},
      {"byte write in range, even", [] { return write_byte(0x002002, 0x4F); }, 0x01},
      {"byte write above range", [] { return write_byte(0x002001, 0x50); }, 0x00},
      {"byte read in range (status MW)", [] { return read_byte(0x002001, 0x45); }, 0x00},
      {"word write to a BYTE event", [] { return write_word(0x002000, 0x4545); }, 0x00},
      {"byte write outside the range", [] { return write_byte(0x002004, 0x45); }, 0x00},
      {"word in range", [] { return write_word(0x003010, 0x1238); }, 0x02},
      {"word read in range", [] { return read_word(0x003010, 0x1240, 5); }, 0x02},
      {"word below range", [] { return write_word(0x003010, 0x1233); }, 0x00},
      {"byte whose half would be in range", [] { return write_byte(0x003011, 0x12); }, 0x00},
  };
  for (const auto& c : cases) {
    run_start();
    c.cycle();
    run_stop();
    EXPECT_EQ(emustat() & 0x0F, c.channels) << c.what;
  }
}

TEST_F(AnalysisChannels, ByteEventIgnoresTheOtherHalfOfAReadWord) {
  Event ev = at(0x002000, 0x002001);
  ev.size = SIZE_BYTE;
  ev.data_low = 0x5A;  // what read_byte leaves in the unaddressed half
  ev.data_high = 0x5A;
  program_channel(3, ev, USE_BREAK);
  run_start();
  EXPECT_EQ(read_byte(0x002000, 0x11), 0);
  EXPECT_EQ(read_byte(0x002000, 0x5A), ANALYSIS_BREAK_EVENT);
  run_stop();
}

TEST_F(AnalysisChannels, PassCountOfThree) {
  Event ev = at(0x004000);
  ev.pass = 3;
  program_channel(1, ev, USE_BREAK);
  EXPECT_EQ(pass_counter_value(1), 3);
  run_start();
  EXPECT_EQ(read_word(0x004000, 0), 0);
  EXPECT_EQ(read_word(0x004002, 0), 0);  // not the event: not counted
  EXPECT_EQ(read_word(0x004000, 0), 0);
  EXPECT_EQ(emustat() & 0x0F, 0);
  EXPECT_EQ(ev.pass - pass_counter_value(1), 2);  // the host's "pass count so far"
  EXPECT_EQ(read_word(0x004000, 0), ANALYSIS_BREAK_EVENT);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x02);
  EXPECT_EQ(pass_counter_value(1), 3);
}

TEST_F(AnalysisChannels, PassCounterOfChannelThreeIsOnTheSecondTimer) {
  Event ev = at(0x004000);
  ev.pass = 2;
  program_channel(3, ev, USE_BREAK);
  run_start();
  EXPECT_EQ(read_word(0x004000, 0), 0);
  EXPECT_EQ(pass_counter_value(3), 1);
  EXPECT_EQ(read_word(0x004000, 0), ANALYSIS_BREAK_EVENT);
  run_stop();
}

TEST_F(AnalysisChannels, SequenceOneThenTwo) {
  program_channel(0, at(0x005000), USE_SEQUENCE);  // #1
  Event second = at(0x006000);
  second.predecessor = 0;  // #2, armed by channel 0
  program_channel(1, second, USE_BREAK);
  run_start();
  EXPECT_EQ(read_word(0x006000, 0), 0);  // #2 before #1: not armed
  EXPECT_EQ(emustat() & 0x0F, 0);
  EXPECT_EQ(read_word(0x005000, 0), 0);
  EXPECT_EQ(emustat() & 0x0F, 0);  // #1 hit, but it is no break channel
  EXPECT_EQ(read_word(0x006000, 0), ANALYSIS_BREAK_EVENT);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x02);
  // The next run starts with the hit latches cleared: #2 is disarmed again.
  run_start();
  EXPECT_EQ(read_word(0x006000, 0), 0);
  run_stop();
}

TEST_F(AnalysisChannels, MaskedAddress) {
  Event digit1 = at(0x001204);
  digit1.dontcare = 0x02;  // 0012X4
  program_channel(0, digit1, USE_BREAK);
  Event page_digit = at(0x030010);
  page_digit.dontcare = 0x20;  // X30010
  program_channel(1, page_digit, USE_BREAK);
  const struct {
    uint32_t address;
    uint8_t channels;
  } cases[] = {
      {0x001204, 0x01}, {0x001214, 0x01}, {0x0012F4, 0x01}, {0x001304, 0x00},
      {0x011204, 0x00}, {0x001206, 0x00}, {0x030010, 0x02}, {0xF30010, 0x02},
      {0x130010, 0x02}, {0x040010, 0x00}, {0x030012, 0x00},
  };
  for (const auto& c : cases) {
    run_start();
    write_word(c.address, 0);
    run_stop();
    EXPECT_EQ(emustat() & 0x0F, c.channels) << std::hex << c.address;
  }
}

TEST_F(AnalysisChannels, StatusAndFunctionCodeQualifiers) {
  Event mr = at(0x007000);
  mr.status = ST_MR;
  mr.fc = FC_UD;
  program_channel(0, mr, USE_BREAK);
  Event ia = at(0xFFFFF0, 0xFFFFFF);
  ia.status = ST_IA;
  program_channel(1, ia, USE_BREAK);
  Event prog = at(0x007000);
  prog.fc = FC_P;
  program_channel(2, prog, USE_BREAK);
  const struct {
    uint32_t address;
    uint8_t fc;
    uint8_t kind;
    uint8_t channels;
  } cases[] = {
      {0x007000, 1, CYCLE_READ, 0x01},      {0x007000, 1, CYCLE_WRITE, 0x00},
      {0x007000, 5, CYCLE_READ, 0x00},      {0x007000, 2, CYCLE_READ, 0x04},
      {0x007000, 6, CYCLE_READ, 0x04},      {0x007000, 1, CYCLE_RMW_READ, 0x01},
      {0x007000, 1, CYCLE_RMW_WRITE, 0x00}, {0xFFFFF6, 7, CYCLE_READ, 0x02},
      {0xFFFFF6, 5, CYCLE_READ, 0x00},
  };
  for (const auto& c : cases) {
    run_start();
    BoardCycle cyc{c.address, 0, c.fc, c.kind, LANE_WORD, 0};
    analysis_cycle(cyc, g_now += 4);
    run_stop();
    EXPECT_EQ(emustat() & 0x0F, c.channels)
        << std::hex << c.address << " fc " << int(c.fc) << " kind " << int(c.kind);
  }
}

TEST_F(AnalysisChannels, SizeModeSeparatesByteAndWordCycles) {
  Event w = at(0x008000, 0x008001);
  w.size = SIZE_WORD;
  program_channel(0, w, USE_BREAK);
  Event b = at(0x008000, 0x008001);
  b.size = SIZE_BYTE;
  program_channel(1, b, USE_BREAK);
  run_start();
  write_word(0x008000, 0);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x01);
  run_start();
  write_byte(0x008001, 0);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x02);
}

TEST_F(AnalysisChannels, EvlatchHoldsAndClearsTheHitLatches) {
  program_channel(0, at(0x009000), USE_BREAK);
  analysis_out(0x11A, 0x0F);  // as after a channel reset: latches held clear
  analysis_run_started(g_now, false);
  EXPECT_EQ(read_word(0x009000, 0), 0);
  EXPECT_EQ(emustat() & 0x0F, 0);
  run_stop();
  run_start();  // clears and releases the latches
  EXPECT_EQ(read_word(0x009000, 0), ANALYSIS_BREAK_EVENT);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x01);
  clear_break_latches();
  EXPECT_EQ(emustat() & 0x0F, 0);
}

TEST_F(AnalysisChannels, OnlyBreakChannelsShowInEmustat) {
  program_channel(0, at(0x00C000), USE_TRIGGER);
  program_channel(1, at(0x00C000), USE_HIST_START);
  run_start();
  EXPECT_EQ(read_word(0x00C000, 0x1234, 5), 0);
  run_stop();
  // The hit is in the frame, not in EMUSTAT: a later STOP is no event break.
  EXPECT_EQ(emustat() & 0x0F, 0);
  EXPECT_EQ(evtrace_frame(0).data, 0x1234);
  ASSERT_EQ(evtrace_pointer(nullptr), 2);  // the closing frame carries the flags
  EXPECT_EQ(evtrace_frame(1).flags, 0x0C);
}

TEST_F(AnalysisChannels, ResetAllChannelsForgetsEveryEvent) {
  program_channel(0, at(0x009000), USE_BREAK);
  reset_all_channels();
  run_start();
  EXPECT_EQ(read_word(0x009000, 0), 0);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0);
}

TEST_F(AnalysisChannels, TableWritesOutsideProgrammingModeAreIgnored) {
  // Leaving programming mode writes 0 (all channels) to the select ports; a
  // stray bit write afterwards must not reach any table.
  analysis_out(0x133, 0x90);
  analysis_out(0x132, 0x00);
  analysis_out(0x13C, 1);
  run_start();
  EXPECT_EQ(read_word(0x009000, 0), 0);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0);
}

TEST_F(AnalysisChannels, BusAddressLatch) {
  run_start();
  read_word(0x123456, 0, 6);
  set_emuctl_bit(0x02, true);
  write_word(0x00ABCE, 0, 1);
  EXPECT_EQ(analysis_in(0x110) & 0xFE, 0x56);
  EXPECT_EQ(analysis_in(0x111), 0x34);
  EXPECT_EQ(analysis_in(0x112), 0x12);
  EXPECT_EQ(analysis_in(0x113) & 7, 6);
  set_emuctl_bit(0x02, false);
  set_emuctl_bit(0x02, true);
  EXPECT_EQ(analysis_in(0x111), 0xAB);
  EXPECT_EQ(analysis_in(0x113) & 7, 1);
  set_emuctl_bit(0x02, false);
  run_stop();
}

TEST_F(AnalysisChannels, ExternalInputConditions) {
  // HI 5, LO 1, PE 2, NE 0xA in 0x116; channel 0 stops ignoring the input.
  program_channel(0, at(0x00A000), USE_BREAK);
  analysis_out(0x13E, 0x0E);
  const struct {
    uint8_t mode;
    bool before, level;
    uint8_t hits;
  } cases[] = {
      {0x05, false, true, 0x01}, {0x05, true, false, 0x00},  {0x01, false, false, 0x01},
      {0x01, true, true, 0x00},  {0x02, false, true, 0x01},  {0x02, true, true, 0x00},
      {0x0A, true, false, 0x01}, {0x0A, false, false, 0x00},
  };
  for (const auto& c : cases) {
    analysis_out(0x116, c.mode);
    analysis_set_external_input(c.before);
    run_start();
    read_word(0x00B000, 0);  // a cycle that lets the old level settle
    analysis_set_external_input(c.level);
    read_word(0x00A000, 0);
    run_stop();
    EXPECT_EQ(emustat() & 0x0F, c.hits) << "mode " << int(c.mode) << " " << c.before << "->" << c.level;
  }
}

// A 4 KB slice of a page is quiet for a direction when no channel can hit
// there whatever the address and size: the bus then skips the channel lookup
// for its cycles. Quiet must never be claimed where a cycle could hit.
TEST_F(AnalysisChannels, QuietSlicesAreThoseWhereNoChannelCanHit) {
  Event code = at(0x012344);
  code.fc = FC_SP;
  program_channel(0, code, USE_BREAK);
  Event store = at(0x030000);
  store.status = ST_MW;
  program_channel(1, store, USE_TRIGGER);
  Event armed = at(0x040000);
  armed.predecessor = 0;  // cannot hit before channel 0 has
  program_channel(2, armed, USE_BREAK);
  run_start();
  AnalysisUnits& a = g_analysis;
  analysis_rebuild_masks(a);
  analysis_refresh_fast(a);
  ASSERT_FALSE(a.slow_path);
  struct Case {
    uint32_t address;
    unsigned fc;
    unsigned read;
    bool quiet;
    const char* what;
  };
  const Case cases[] = {
      {0x012344, 6, 1, false, "the event's own word"},
      {0x012000, 6, 1, false, "another word of its 4 KB slice"},
      {0x012FFE, 6, 0, false, "a write in that slice (status any)"},
      {0x013000, 6, 1, true, "the next slice of the same 64 KB page"},
      {0x011FFE, 6, 1, true, "the slice before"},
      {0x022344, 6, 1, true, "the same offset in another 64 KB page"},
      {0x012344, 5, 1, true, "another function code"},
      {0x030000, 5, 1, true, "a read where only writes can hit"},
      {0x030000, 5, 0, false, "a write there"},
      {0x040000, 5, 1, true, "a channel not armed yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(analysis_page_quiet(analysis_page_masks(c.address, c.fc), c.address, c.read), c.quiet);
  }
  // Once channel 0 has hit, channel 2 is armed: its slice is no longer quiet.
  EXPECT_EQ(read_word(0x012344, 0x1234), ANALYSIS_BREAK_EVENT);
  analysis_rebuild_masks(a);
  analysis_refresh_fast(a);
  EXPECT_FALSE(analysis_page_quiet(analysis_page_masks(0x040000, 5), 0x040000, 1));
  // While the full path is on (after any port write) no page is quiet, and
  // the quiet pages a bus kept are void after its first cycle.
  a.quiet[QUIET_FETCH][6] = 0x013000;
  analysis_out(0x117, 0x02);
  EXPECT_FALSE(analysis_page_quiet(analysis_page_masks(0x013000, 6), 0x013000, 1));
  EXPECT_EQ(read_word(0x013000, 0), 0);
  EXPECT_EQ(a.quiet[QUIET_FETCH][6], QUIET_NONE);
  run_stop();
}

TEST_F(AnalysisChannels, RandomPortTrafficThenTheUnitsStillWork) {
  // Arbitrary writes and reads to every analysis port, interleaved with bus
  // cycles, must stay inside the tables and leave the units programmable.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  analysis_run_started(g_now, false);
  for (unsigned i = 0; i < 200000; ++i) {
    const uint16_t port = static_cast<uint16_t>(0x110 + next() % 0xC0);
    if (!analysis_owns_port(port)) continue;
    if (next() & 1)
      analysis_out(port, static_cast<uint8_t>(next()));
    else
      (void)analysis_in(port);
    if ((i & 15) == 0) {
      BoardCycle c{next() & 0xFFFFFF,
                   static_cast<uint16_t>(next()),
                   static_cast<uint8_t>(next() & 7),
                   static_cast<uint8_t>(next() & 3),
                   static_cast<uint8_t>(next() & 3),
                   0};
      analysis_cycle(c, g_now += 4);
    }
  }
  analysis_run_stopped(g_now);
  analysis_out(0x189, 0);
  analysis_out(0x110, g_shadow.emuctl);
  init_units();
  Event ev = at(0x00D000);
  program_channel(0, ev, USE_BREAK);
  run_start();
  EXPECT_EQ(read_word(0x00D002, 0), 0);
  EXPECT_EQ(read_word(0x00D000, 0), ANALYSIS_BREAK_EVENT);
  run_stop();
  EXPECT_EQ(emustat() & 0x0F, 0x01);
}

}  // namespace
