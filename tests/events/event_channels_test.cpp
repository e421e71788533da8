// Allocation of the four event channels: sharing, freeing, the refusals
// -29 to -32 and the sequence-only use, on the host records (the board is
// programmed as well, but only the host side is looked at here).
#include <vector>

#include "events/event_channels.h"
#include "events/event_keywords.h"
#include "events/event_program.h"
#include "tests/events/event_fixture.h"

namespace {

// One use of one event to take.
struct Take {
  // For a single address, start and end are equal; both ends belong to the range.
  uint32_t start;
  uint32_t end;
  uint8_t dont_care = 0;
  uint8_t status = STATUS_ANY;
  // One means the event does not count passes. The table uses 5 where a channel must stay
  // unshared.
  uint16_t pass = 1;
  uint8_t external = EXTERNAL_OFF;
  ChannelUse use = CHANNEL_BREAK;
  // Zero stands for success. A nonzero code also selects the check that nothing moved, and channel
  // is then not looked at.
  int16_t code = 0;  // expected result
  // The default -1 fails the ASSERT_GE in the loop, so a successful row without its channel stops
  // there instead of indexing with -1.
  int channel = -1;  // expected channel when it succeeds
};

// Builds a fresh entry from the row. dont_care is written even when it is 0, because a default
// entry has its address digits masked and would match more than start to end.
SymbolEntry event_for(const Take& t) {
  SymbolEntry e;
  e.start_address = t.start;
  e.end_address = t.end;
  e.dont_care = t.dont_care;
  e.status = t.status;
  e.pass_count = t.pass;
  e.external = t.external;
  return e;
}

// The takes of one case run in order on the same channels, so an expected channel depends on the
// rows before it.
struct Case {
  const char* what;
  std::vector<Take> takes;
};

// Adds nothing to the fixture; it gives these tests their own suite name.
class ChannelTest : public EventTest {};

TEST_F(ChannelTest, AllocationTable) {
  // Bit n of dont_care frees hex digit n, counted from the right. 0x10 frees digit 4, so 000000
  // stands for X0000 and reaches into other pages without being a range. 0x06 frees digits 1 and
  // 2, so 0x1004 stands for 1XX4, which covers the mapped 0x1234. The range 0x0FFE to 0x1001 is
  // refused because 0x1000 lies inside it.
  const Case cases[] = {
      {"two events of one page with the same qualifiers share a channel",
       {{.start = 0x1000, .end = 0x1000, .channel = 0}, {.start = 0x1004, .end = 0x10FF, .channel = 0}}},
      {"another status takes another channel",
       {{.start = 0x1000, .end = 0x1000, .status = STATUS_WRITE, .channel = 0},
        {.start = 0x1004, .end = 0x1004, .status = STATUS_READ, .channel = 1}}},
      {"another page takes another channel",
       {{.start = 0x1000, .end = 0x1000, .channel = 0}, {.start = 0x21000, .end = 0x21000, .channel = 1}}},
      {"another use takes another channel",
       {{.start = 0x1000, .end = 0x1000, .channel = 0},
        {.start = 0x1004, .end = 0x1004, .use = CHANNEL_TRIGGER, .channel = 1}}},
      {"a channel that counts passes is never shared, nor does a counting event share",
       {{.start = 0x1000, .end = 0x1000, .pass = 5, .channel = 0},
        {.start = 0x1004, .end = 0x1004, .channel = 1},
        {.start = 0x1008, .end = 0x1008, .pass = 5, .channel = 2}}},
      {"a fifth condition is refused with -30",
       {{.start = 0x10000, .end = 0x10000, .channel = 0},
        {.start = 0x20000, .end = 0x20000, .channel = 1},
        {.start = 0x30000, .end = 0x30000, .channel = 2},
        {.start = 0x40000, .end = 0x40000, .channel = 3},
        {.start = 0x50000, .end = 0x50000, .code = ERR_EVENT_LIMIT}}},
      {"...but a fifth event that shares still gets in",
       {{.start = 0x10000, .end = 0x10000, .channel = 0},
        {.start = 0x20000, .end = 0x20000, .channel = 1},
        {.start = 0x30000, .end = 0x30000, .channel = 2},
        {.start = 0x40000, .end = 0x40000, .channel = 3},
        {.start = 0x40010, .end = 0x40010, .channel = 3}}},
      {"a range across a 64 KB page is refused with -29",
       {{.start = 0x00FFF0, .end = 0x010010, .code = ERR_EVENT_RANGE}}},
      {"don't-care digits may span pages",
       {{.start = 0x000000, .end = 0x000000, .dont_care = 0x10, .channel = 0}}},
      {"an address already in the shared channel is refused with -32",
       {{.start = 0x1000, .end = 0x1000, .channel = 0},
        {.start = 0x0FFE, .end = 0x1001, .code = ERR_DUPLICATE_ADDRESS}}},
      {"a masked address that covers a mapped one is a duplicate",
       {{.start = 0x1234, .end = 0x1234, .channel = 0},
        {.start = 0x1004, .end = 0x1004, .dont_care = 0x06, .code = ERR_DUPLICATE_ADDRESS}}},
      {"another external condition is refused with -31 while one is in use",
       {{.start = 0x1000, .end = 0x1000, .external = EXTERNAL_HI, .channel = 0},
        {.start = 0x2000, .end = 0x2000, .external = EXTERNAL_LO, .code = ERR_EXTERNAL_BUSY},
        {.start = 0x3000, .end = 0x3000, .external = EXTERNAL_HI, .channel = 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Channels are global; without the reset a case would start with those of the case before it.
    reset_all_channels();
    std::vector<SymbolEntry> events;
    // Keeps the entries at fixed addresses for the whole case: without it a later push_back could
    // move events that already hold a channel.
    events.reserve(c.takes.size());
    for (const Take& t : c.takes) {
      events.push_back(event_for(t));
      SymbolEntry& e = events.back();
      // A full copy made before the call, so that a refusal can be compared channel by channel.
      const ChannelState before = g_channels;
      EXPECT_EQ(take_channel(e, t.use), t.code);
      if (t.code != 0) {
        for (int n = 0; n < EVENT_CHANNELS; ++n) {
          EXPECT_EQ(g_channels.channel[n].references, before.channel[n].references) << "nothing changed";
          EXPECT_EQ(g_channels.channel[n].address_map, before.channel[n].address_map);
        }
        // The entry is new, so after a refusal it must hold no channel at all, not even one taken
        // halfway.
        for (int8_t use : e.channel_uses) EXPECT_EQ(use, CHANNEL_FREE);
        continue;
      }
      ASSERT_GE(t.channel, 0);
      // The use is recorded twice, in the event's slot for the channel and in the channel itself,
      // and the two must agree.
      EXPECT_EQ(e.channel_uses[t.channel], t.use);
      EXPECT_EQ(g_channels.channel[t.channel].use, t.use);
      // The map is indexed by the low 16 bits. 0x21000 gives bit 0x1000, the same bit as 0x1000
      // itself, and the table puts those two in different channels.
      EXPECT_TRUE(g_channels.channel[t.channel].address_map.test(t.start & 0xFFFF));
    }
  }
}

TEST_F(ChannelTest, FreeingOneOfTwoSharersKeepsTheChannelForTheOther) {
  SymbolEntry a, b;
  a.start_address = a.end_address = 0x1000;
  b.start_address = b.end_address = 0x1010;
  // Without this the entries would keep the default mask and not stand for one address.
  a.dont_care = b.dont_care = 0;
  ASSERT_EQ(take_channel(a, CHANNEL_BREAK), 0);
  ASSERT_EQ(take_channel(b, CHANNEL_BREAK), 0);
  EXPECT_EQ(g_channels.channel[0].references, 2);
  // The second argument is the channel number; both events landed in channel 0 because page, use
  // and qualifiers agree.
  release_channel(a, 0);
  EXPECT_EQ(g_channels.channel[0].references, 1);
  EXPECT_EQ(g_channels.channel[0].use, CHANNEL_BREAK);
  // Only the released event's own address leaves the map, otherwise the other sharer would stop
  // matching.
  EXPECT_FALSE(g_channels.channel[0].address_map.test(0x1000));
  EXPECT_TRUE(g_channels.channel[0].address_map.test(0x1010));
  EXPECT_EQ(a.channel_uses[0], CHANNEL_FREE);
  EXPECT_TRUE(channel_in_use(0));
  release_channel(b, 0);
  EXPECT_EQ(g_channels.channel[0].references, 0);
  EXPECT_FALSE(channel_in_use(0));
  EXPECT_FALSE(any_channel_in_use());
}

TEST_F(ChannelTest, SequenceOnlyUseIsDroppedForARealUseAndTakenBack) {
  SymbolEntry e;
  e.start_address = e.end_address = 0x1000;
  e.dont_care = 0;
  e.sequential = 1;
  // No break, trigger or history use is set here; the sequence step alone makes program_event take
  // a channel.
  ASSERT_EQ(program_event(e), 1);
  EXPECT_EQ(e.channel_uses[0], CHANNEL_SEQUENCE_ONLY);
  ASSERT_EQ(event_set_use(e, CHANNEL_BREAK), 1);
  EXPECT_EQ(channels_used(), 1) << "the sequence-only channel went";
  EXPECT_EQ(e.channel_uses[0], CHANNEL_BREAK);
  ASSERT_EQ(event_set_use(e, CHANNEL_TRIGGER), 1);
  // One channel carries one use, so a break and a trigger on the same event take two.
  EXPECT_EQ(channels_used(), 2);
  ASSERT_EQ(event_clear_use(e, CHANNEL_BREAK), 1);
  EXPECT_EQ(channels_used(), 1) << "trigger is still a real use";
  ASSERT_EQ(event_clear_use(e, CHANNEL_TRIGGER), 1);
  EXPECT_EQ(channels_used(), 1);
  int sequence_channels = 0;
  // Counts over the event's slots, so the check holds whichever channel was taken.
  for (int8_t use : e.channel_uses) sequence_channels += use == CHANNEL_SEQUENCE_ONLY ? 1 : 0;
  EXPECT_EQ(sequence_channels, 1) << "the last real use went: sequence-only again";
}

TEST_F(ChannelTest, ARefusedUseLeavesTheEventAsItWas) {
  // Four pages taken by other breaks.
  std::vector<SymbolEntry> others(4);
  for (int i = 0; i < 4; ++i) {
    // Gives 0x10000, 0x20000, 0x30000 and 0x40000: four pages that cannot share, which fill
    // channels 0 to 3.
    others[i].start_address = others[i].end_address = 0x10000u * (i + 1);
    others[i].dont_care = 0;
    ASSERT_EQ(take_channel(others[i], CHANNEL_BREAK), 0);
  }
  SymbolEntry e;
  e.start_address = e.end_address = 0x60000;
  e.dont_care = 0;
  // event_set_use returns 0 for failure and 1 for success, whereas take_channel returns 0 for
  // success and a negative code for a refusal.
  EXPECT_EQ(event_set_use(e, CHANNEL_BREAK), 0);
  EXPECT_STREQ(error_text(), "Reached maximum definitions on this event - Redefine that event point.\n");
  EXPECT_EQ(e.break_use, 0);
  EXPECT_EQ(channels_used(), 4);
  // A history end replaces a start of the same event.
  release_channel(others[3], 3);
  ASSERT_EQ(event_set_use(e, CHANNEL_HISTORY_START), 1);
  EXPECT_EQ(e.history, USE_START);
  // The other three channels are still taken, so the end can only go into channel 3 and the start
  // has to give it up.
  ASSERT_EQ(event_set_use(e, CHANNEL_HISTORY_END), 1);
  EXPECT_EQ(e.history, USE_END);
  EXPECT_EQ(e.channel_uses[3], CHANNEL_HISTORY_END);
  EXPECT_EQ(event_clear_use(e, CHANNEL_HISTORY_START), 1) << "not a start event: nothing to clear";
  EXPECT_EQ(e.history, USE_END);
}

TEST_F(ChannelTest, ProgrammingFailureClearsTheUses) {
  SymbolEntry e;
  // The range crosses the page boundary at 0x10000, so no channel can hold it.
  e.start_address = 0x0FFF0;
  e.end_address = 0x10010;
  e.dont_care = 0;
  // The uses are set by hand, with no channel behind them; program_event has to clear them when it
  // fails, or the event would claim uses it does not have.
  e.break_use = 1;
  e.trigger = 1;
  e.sequential = 2;
  EXPECT_EQ(program_event(e), 0);
  EXPECT_EQ(e.break_use, 0);
  EXPECT_EQ(e.trigger, 0);
  EXPECT_EQ(e.sequential, 0);
  EXPECT_FALSE(any_channel_in_use());
}

TEST_F(ChannelTest, PassCounterCountsMatchesSoFar) {
  // 3000: lea $4000.w,a0 / move.w #$1234,(a0) / bra.s 3004
  put_words(0x3000, {0x41F8, 0x4000, 0x30BC, 0x1234, 0x60FA});
  // The loop writes to 4000 once per turn, so a count of 5 lets four writes pass and stops at the
  // next.
  ASSERT_EQ(run("EVENT W ADDRESS = 4000 STATUS = MW COUNT = 5"), 1);
  ASSERT_EQ(run("BREAK W"), 1);
  SymbolEntry* w = event("W");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(pass_count_so_far(*w), 0);
  set_reg(REG_PC, 0x3000);
  set_reg(REG_SSP, 0x8000);
  ASSERT_EQ(run("GO"), 1);
  const std::string report = wait_for_break();
  EXPECT_NE(report.find("<Event \"$$.W\" Break>"), std::string::npos) << report;
  // Stopped at the fifth write: a full period has passed.
  EXPECT_EQ(pass_count_so_far(*event("W")), 0);
}

}  // namespace
