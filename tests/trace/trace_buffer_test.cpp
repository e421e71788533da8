// Reading the trace memory through its ports: the stored count with both
// wrap flags, frame decoding, the hold and pointer restore, the clear, and
// the registers each recording option writes.
#include <gtest/gtest.h>

#include <vector>

#include "target/board.h"
#include "tests/trace/fake_trace.h"
#include "trace/trace_buffer.h"

namespace {

// Checks the trace memory reader and the recording options through port accesses to a fake board.
// A test loads frames with record() or sets the pointer and wrap flags itself; trace_open then
// holds the trace, trace_read fetches a frame by its point, and trace_close puts the pointer back
// and ends the hold. The option tests call a setter and compare the byte last written to a
// register, which written[] keeps under the low byte of the port number. The fixture installs a
// fresh fake before each of its tests.
class TraceBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { install_fake_trace(); }
};

TEST(TraceCountRule, FollowsThePointerAndBothWrapFlags) {
  // The pointer starts at 2 in a memory of 0x2000 frames. Before a wrap the count is pointer - 2,
  // so 0x1FFF gives 8189. After the first wrap, pointers 0 and 1 give 8192 + pointer - 2, that is
  // 8190 and 8191. From pointer 2 on, or with the second flag, the count stays at 8191 and the
  // buffer is full.
  struct Case {
    uint16_t pointer;
    bool wrap5, wrap6;
    uint16_t count;
    bool full;
    const char* what;
  } cases[] = {
      {2, false, false, 0, false, "right after a clear"},
      {3, false, false, 1, false, "one frame"},
      {0x1FFF, false, false, 8189, false, "just before the first wrap"},
      {0, true, false, 8190, false, "wrapped, pointer at 0: not full"},
      {1, true, false, 8191, false, "wrapped, pointer at 1: not full"},
      {2, true, false, 8191, true, "wrapped past the start"},
      {0x1000, true, false, 8191, true, "wrapped, anywhere"},
      {2, true, true, 8191, true, "round to the start again"},
      {0, true, true, 8191, true, "both flags, pointer 0"},
      {5, false, true, 8191, true, "second flag alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t count = 0;
    bool full = false;
    trace_count_rule(c.pointer, c.wrap5, c.wrap6, count, full);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(full, c.full);
  }
}

TEST_F(TraceBufferTest, ClearRestartsTheWritePointerAtTwoWithTheStrobe) {
  // A used pointer and a set wrap flag come first, so the count of 0 below proves that the clear
  // resets both.
  fake_trace.pointer = 0x123;
  fake_trace.wrap5 = true;
  trace_clear();
  ASSERT_EQ(fake_trace.writes_to(0x180).size(), 1u);
  EXPECT_EQ(fake_trace.writes_to(0x180)[0].value, 2);
  const std::vector<FakePortAccess> high = fake_trace.writes_to(0x181);
  ASSERT_EQ(high.size(), 2u);
  EXPECT_EQ(high[0].value, 0x80);  // index bits 0, strobe
  EXPECT_EQ(high[1].value, 0x00);  // strobe released
  trace_open();
  uint16_t count = 99;
  EXPECT_FALSE(trace_size(count));
  EXPECT_EQ(count, 0);
  trace_close();
}

TEST_F(TraceBufferTest, OpenHoldsTheTraceAndCloseRestoresThePointer) {
  fake_trace.record({fetch(0x1000, 0x4E71), fetch(0x1002, 0x4E71), fetch(0x1004, 0x4E71)});
  trace_open();
  EXPECT_TRUE(fake_trace.hold);
  TraceRecord r;
  ASSERT_TRUE(trace_read(3, r));
  // Three frames from index 2 on leave the pointer at 5, so point 3 is index 5 - 3 = 2.
  EXPECT_EQ(fake_trace.index, 2);  // the oldest frame selected
  trace_close();
  EXPECT_FALSE(fake_trace.hold);
  EXPECT_EQ(fake_trace.index, fake_trace.pointer);
  // The hold goes before the pointer is read, the release after it is put back.
  const std::vector<FakePortAccess>& log = fake_trace.log;
  ASSERT_GE(log.size(), 4u);
  EXPECT_TRUE(log[0].write && log[0].port == 0x189 && log[0].value == 1);
  EXPECT_TRUE(log.back().write && log.back().port == 0x189 && log.back().value == 0);
}

TEST_F(TraceBufferTest, ReadCountsBackFromTheNewestAndRefusesOtherPoints) {
  fake_trace.record({fetch(0x1000, 1), fetch(0x1002, 2), fetch(0x1004, 3)});
  trace_open();
  TraceRecord r;
  ASSERT_TRUE(trace_read(1, r));
  EXPECT_EQ(r.address, 0x1004u);
  ASSERT_TRUE(trace_read(3, r));
  EXPECT_EQ(r.address, 0x1000u);
  EXPECT_FALSE(trace_read(0, r));
  EXPECT_FALSE(trace_read(4, r));
  trace_close();
}

TEST_F(TraceBufferTest, ReadWrapsTheIndexBelowZero) {
  fake_trace.pointer = 1;
  fake_trace.wrap5 = true;
  fake_trace.frames[0] = fetch(0x2000, 0xAAAA);
  fake_trace.frames[0x1FFF] = fetch(0x1FFE, 0xBBBB);
  trace_open();
  TraceRecord r;
  // Point 1 is index 1 - 1 = 0; point 2 would be -1 and wraps to 0x1FFF.
  ASSERT_TRUE(trace_read(1, r));
  EXPECT_EQ(r.data, 0xAAAA);
  ASSERT_TRUE(trace_read(2, r));
  EXPECT_EQ(r.data, 0xBBBB);
  ASSERT_TRUE(trace_read(8191, r));  // index 2: the oldest of a buffer that is not full
  EXPECT_FALSE(trace_read(8192, r));
  trace_close();
}

TEST_F(TraceBufferTest, FramesDecodeAsTheFramePortsSay) {
  // In the first byte of a frame, bits 0 to 2 are the function code, bit 3 marks a read, bit 6 a
  // read-modify-write, and bits 4 and 5 a byte at an odd or even address. These last two overrule
  // bit 0 of the stored address: 0x002001 with bit 5 becomes 0x002000. The odd byte is the low
  // half of the data, so 0xAB12 gives 0x12.
  struct Case {
    FakeFrame frame;
    uint8_t fc, cycle;
    bool byte;
    uint32_t address;
    uint16_t data;
    const char* what;
  } cases[] = {
      {{0x0E, 0x001000, 0x4E71, 0x0F}, 6, TRACE_READ, false, 0x001000, 0x4E71, "word read, SP"},
      {{0x05, 0x123456, 0xBEEF, 0x0F}, 5, TRACE_WRITE, false, 0x123456, 0xBEEF, "word write, SD"},
      {{0x45, 0x000800, 0x00FF, 0x0F}, 5, TRACE_RMW, false, 0x000800, 0x00FF, "read-modify-write"},
      {{0x4D, 0x000800, 0x0000, 0x0F}, 5, TRACE_OTHER, false, 0x000800, 0x0000, "read and RMW bits: other"},
      {{0x19, 0x002000, 0xAB12, 0x0F},
       1,
       TRACE_READ,
       true,
       0x002001,
       0x12,
       "odd byte: port 0x185, bit 0 set"},
      {{0x29, 0x002001, 0x34CD, 0x0F},
       1,
       TRACE_READ,
       true,
       0x002000,
       0x34,
       "even byte: port 0x186, bit 0 clear"},
      {{0x1F, 0xFFFFF5, 0x001A, 0x0F}, 7, TRACE_READ, true, 0xFFFFF5, 0x1A, "interrupt acknowledge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_fake_trace();
    fake_trace.record({c.frame});
    trace_open();
    TraceRecord r;
    ASSERT_TRUE(trace_read(1, r));
    trace_close();
    EXPECT_EQ(r.function_code, c.fc);
    EXPECT_EQ(r.cycle, c.cycle);
    EXPECT_EQ(r.byte, c.byte);
    EXPECT_EQ(r.address, c.address);
    EXPECT_EQ(r.data, c.data);
  }
}

TEST_F(TraceBufferTest, ReadTakesThePortsInTheirOrderAndOnlyTheDataPortsNeeded) {
  fake_trace.record({byte_write(0x3001, 0x55)});
  trace_open();
  // Drops the accesses made by trace_open, so that just those of trace_read are compared.
  fake_trace.log.clear();
  TraceRecord r;
  ASSERT_TRUE(trace_read(1, r));
  std::vector<uint16_t> reads;
  for (const FakePortAccess& a : fake_trace.log)
    if (!a.write) reads.push_back(a.port);
  // 0x3001 is odd, so its byte comes from port 0x185 and 0x186 is left unread.
  EXPECT_EQ(reads, (std::vector<uint16_t>{0x187, 0x182, 0x184, 0x183, 0x185, 0x188}));
  trace_close();
}

TEST_F(TraceBufferTest, MarksComeFromTheFlagPort) {
  // 0x0F is the pattern without marks. Bit 4 is the trigger and bit 5 the pause. An event shows in
  // three ways: bit 6 set as in 0x4F, bit 0 clear as in 0x0E, or bit 3 clear as in 0x07.
  struct Case {
    uint8_t flags;
    bool trigger, event, pause;
  } cases[] = {
      {0x0F, false, false, false}, {0x1F, true, false, false}, {0x4F, false, true, false},
      {0x0E, false, true, false},  {0x07, false, true, false}, {0x2F, false, false, true},
      {0x5F, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    TraceRecord r;
    r.flags = c.flags;
    EXPECT_EQ(trace_trigger_mark(r), c.trigger);
    EXPECT_EQ(trace_event_mark(r), c.event);
    EXPECT_EQ(trace_pause_mark(r), c.pause);
  }
}

TEST_F(TraceBufferTest, InitWritesTheStartUpValues) {
  trace_init();
  EXPECT_EQ(fake_trace.writes_to(0x186).size(), 1u);
  EXPECT_EQ(fake_trace.written[0x86], 0);
  EXPECT_EQ(fake_trace.written[0x87], 0);
  EXPECT_EQ(fake_trace.written[0x89], 0);
  EXPECT_EQ(fake_trace.pointer, 2);
  // Autostart and multi are on although register 0x187 is 0, because their bits switch them off
  // when set.
  EXPECT_TRUE(autostart());
  EXPECT_FALSE(post());
  EXPECT_FALSE(length_set());
  EXPECT_TRUE(multi());
  EXPECT_FALSE(freeze());
  EXPECT_FALSE(history_break());
}

TEST_F(TraceBufferTest, LengthIsKeptAsGivenButTheBoardGetsAtLeastThree) {
  struct Case {
    uint16_t n;
    uint8_t low, high;  // TRLEN = 0x2001 - max(n, 3)
  } cases[] = {{1, 0xFE, 0x1F}, {2, 0xFE, 0x1F},     {3, 0xFE, 0x1F},
               {4, 0xFD, 0x1F}, {0x100, 0x01, 0x1F}, {8191, 0x02, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    install_fake_trace();
    set_length(true, c.n);
    // Lengths 1 and 2 are written like 3: 0x2001 - 3 = 0x1FFE, low byte 0xFE and high byte 0x1F.
    // length_value still returns the number given.
    EXPECT_EQ(fake_trace.written[0x82], c.low);
    EXPECT_EQ(fake_trace.written[0x83], c.high);
    EXPECT_EQ(fake_trace.written[0x87] & 0x0A, 0x0A);
    EXPECT_TRUE(length_set());
    EXPECT_EQ(length_value(), c.n);
  }
  set_length(false, 5);
  EXPECT_EQ(fake_trace.written[0x87] & 0x0A, 0);
  EXPECT_FALSE(length_set());
  EXPECT_EQ(length_value(), 5);
}

TEST_F(TraceBufferTest, EachOptionWritesItsOwnBitAndLeavesTheOthers) {
  // The event-channel bits of TRQUAL and TRCTL belong to the event channels.
  board_write(0x186, 0xEF);
  board_write(0x187, 0x01);
  set_post(true);
  EXPECT_EQ(fake_trace.written[0x86], 0xFF);
  // Switching autostart off sets bit 0x20, and multi below likewise sets 0x04, while freeze sets
  // 0x10 when switched on. With the 0x01 already there this adds up to 0x35.
  set_autostart(false);
  EXPECT_EQ(fake_trace.written[0x87], 0x21);
  set_multi(false);
  EXPECT_EQ(fake_trace.written[0x87], 0x25);
  set_freeze(true);
  EXPECT_EQ(fake_trace.written[0x87], 0x35);
  set_history_break(true);
  EXPECT_EQ(fake_trace.written[0x10] & 0x80, 0x80);
  EXPECT_TRUE(post());
  EXPECT_FALSE(autostart());
  EXPECT_FALSE(multi());
  EXPECT_TRUE(freeze());
  EXPECT_TRUE(history_break());
  set_post(false);
  set_autostart(true);
  set_multi(true);
  set_freeze(false);
  EXPECT_EQ(fake_trace.written[0x86], 0xEF);
  EXPECT_EQ(fake_trace.written[0x87], 0x01);
}

}  // namespace
