// A gdb client's hardware breakpoints and watchpoints as break events: the
// fields each kind gets, the channel limit, and the program stopping at the
// watched write.
#include "events/gdb_event_breaks.h"

#include <string>

#include "event_fixture.h"
#include "events/event_keywords.h"

namespace {

class GdbEventBreakTest : public EventTest {};

TEST_F(GdbEventBreakTest, EachKindWatchesItsCyclesOnItsBytes) {
  const struct {
    GdbBreakKind kind;
    uint32_t address, length;
    const char* name;
    uint32_t end;
    uint8_t space, status;
  } cases[] = {
      {GDB_BREAK_HARDWARE, 0x1000, 2, "GDB1_001000_2", 0x1000, SPACE_P, STATUS_READ},  // the opcode fetch
      {GDB_WATCH_WRITE, 0x2000, 4, "GDB2_002000_4", 0x2003, SPACE_D, STATUS_WRITE},
      {GDB_WATCH_READ, 0x2010, 2, "GDB3_002010_2", 0x2011, SPACE_D, STATUS_READ},
      {GDB_WATCH_ACCESS, 0x2021, 1, "GDB4_002021_1", 0x2021, SPACE_D, STATUS_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(add_gdb_event_break(c.kind, c.address, c.length), 1) << error_text();
    const SymbolEntry* e = event(c.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->start_address, c.address);
    EXPECT_EQ(e->end_address, c.end);
    EXPECT_EQ(e->function_code, c.space);
    EXPECT_EQ(e->status, c.status);
    EXPECT_EQ(e->break_use, 1);
  }
  EXPECT_EQ(channels_used(), 4);
  for (const auto& c : cases) remove_gdb_event_break(c.kind, c.address, c.length);
  EXPECT_EQ(channels_used(), 0);
  EXPECT_EQ(event("GDB2_002000_4"), nullptr) << "the event goes with its break";
}

TEST_F(GdbEventBreakTest, ABreakThatFindsNoChannelLeavesNothingBehind) {
  // Watches of one kind share a channel; the four kinds take all four.
  ASSERT_EQ(add_gdb_event_break(GDB_WATCH_WRITE, 0x3000, 2), 1);
  ASSERT_EQ(add_gdb_event_break(GDB_WATCH_WRITE, 0x3010, 2), 1);
  EXPECT_EQ(channels_used(), 1);
  ASSERT_EQ(add_gdb_event_break(GDB_WATCH_READ, 0x3000, 2), 1);
  ASSERT_EQ(add_gdb_event_break(GDB_WATCH_ACCESS, 0x3000, 2), 1);
  ASSERT_EQ(add_gdb_event_break(GDB_BREAK_HARDWARE, 0x1000, 2), 1);
  EXPECT_EQ(channels_used(), 4);
  // A write watch that cannot share: its bytes lie in another 64 KB page.
  EXPECT_EQ(add_gdb_event_break(GDB_WATCH_WRITE, 0x13000, 2), 0);
  EXPECT_EQ(pending_error_code(), ERR_EVENT_LIMIT) << error_text();
  EXPECT_EQ(event("GDB2_013000_2"), nullptr);
  EXPECT_EQ(channels_used(), 4);
}

TEST_F(GdbEventBreakTest, AWatchedWriteStopsTheProgram) {
  run("MAP 0 0FFFF = RW");
  put_words(0x1000, {0x31FC, 0x1234, 0x2000, 0x60FE});  // MOVE.W #$1234,$2000.W then BRA *
  set_reg(REG_SSP, 0x8000);
  set_reg(REG_PC, 0x1000);
  ASSERT_EQ(add_gdb_event_break(GDB_WATCH_WRITE, 0x2000, 2), 1);
  ASSERT_EQ(run("GO"), 1);
  const std::string report = wait_for_break();
  EXPECT_NE(report.find("<Event \"$$.GDB2_002000_2\" Break>"), std::string::npos) << report;
  EXPECT_EQ(event_address() & 0xFFFFFE, 0x2000u);
}

}  // namespace
