// HISTORY /MACHINE, the point range and the frame filter.
#include <cstring>
#include <vector>

#include "shell/tokenizer.h"
#include "tests/trace/trace_fixture.h"
#include "trace/trace_filter.h"

namespace {

// Records nine fixed trace frames and checks what the HISTORY command prints for them. SetUp
// stores the frames oldest first, and the listing numbers them backwards, so the first is point 9
// and the last is point 1. The tests send argument text through history() and compare the output
// or the point numbers left in it. Some also look at the hold, index and pointer of fake_trace,
// since a display must leave them as it found them. A test that needs other contents records
// again, which replaces the nine frames.
class DisplayTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    fake_trace.record({fetch(0x1000, 0x4E71), data_read(0x3000, 0x0102), data_write(0x3002, 0x0304),
                       byte_write(0x3005, 0x77), FakeFrame{0x41, 0x4000, 0x0080, 0x0F},
                       marked(fetch(0x1002, 0x4E71), 0x4F),
                       marked(FakeFrame{0x09, 0x5000, 0x1111, 0x0F}, 0x1F), paused(acknowledge(3)),
                       FakeFrame{0x48, 0x0000, 0x0000, 0x0E}});
  }
};

TEST_F(DisplayTest, MachineListsEveryCycleWithItsNamesAndMarks) {
  EXPECT_EQ(history("/MACHINE"),
            "Point E FA  Addr  Data St\n"
            " 0009   SP 001000 4E71 MR\n"
            " 0008   SD 003000 0102 MR\n"
            " 0007   SD 003002 0304 MW\n"
            " 0006   SD 003005   77 MW\n"
            " 0005   UD 004000 0080 RMW\n"
            " 0004 * SP 001002 4E71 MR\n"
            " 0003 > UD 005000 1111 MR\n"
            " 0002   IA FFFFF7   1B IA\n"
            " **** Pause ****\n"
            " 0001 * ** 000000 0000 **\n");
}

// Fields combine, and a frame has to pass them all: the last case leaves only point 7, because
// point 6 is also an SD write but lies at 3005. EVENT = OFF filters nothing out, while ON keeps
// the two frames marked with a star.
TEST_F(DisplayTest, TheFilterPassesOnlyTheFramesItsFieldsAccept) {
  // A plus sign gives a length: 3000 +5 covers 3000 to 3004 and so misses the byte at 3005. X
  // stands for any digit, so 30X0 takes 3000 but not 3002. MW also accepts the read-modify-write
  // cycle at point 5.
  struct Case {
    const char* arguments;
    std::vector<int> points;
  } cases[] = {
      {"9 1 STATUS = MW", {7, 6, 5}},
      {"7 6 STATUS = MW", {7, 6}},
      {"STATUS = MR", {9, 8, 4, 3}},
      {"STATUS = M", {9, 8, 7, 6, 5, 4, 3}},
      {"STATUS = IA", {2}},
      {"STATUS = ANY", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"ADDRESS = 3000 3005", {8, 7, 6}},
      {"ADDRESS = 3000 +5", {8, 7}},
      {"ADDRESS = 3002", {7}},
      {"ADDRESS = 30X0", {8}},
      {"ADDRESS = SD:3000 3FFF", {8, 7, 6}},
      {"ADDRESS = UD:0 0FFFFFF", {5, 3}},
      {"FADDRESS = SP", {9, 4}},
      {"FADDRESS = S", {9, 8, 7, 6, 4}},
      {"FADDRESS = D", {8, 7, 6, 5, 3}},
      {"SIZE = BYTE", {6, 2}},
      {"SI = WORD STATUS = MR", {9, 8, 4, 3}},
      {"DATA = 0 0FF", {6, 5, 2, 1}},
      {"DATA = 4E71", {9, 4}},
      {"DATA = ----", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"EVENT = ON", {4, 1}},
      {"EVENT = OFF", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"F = SD S = MW A = 3000 3003", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string listing = history(std::string("/MACHINE ") + c.arguments);
    std::vector<int> shown;
    size_t at = 0;
    // A row starts with a newline and a space, so the heading is not matched. Stepping over both
    // lands on the point number, or on a star for the pause line, which is skipped; atoi then
    // turns "0009" into 9.
    while ((at = listing.find("\n ", at)) != std::string::npos) {
      at += 2;
      if (listing[at] != '*') shown.push_back(std::atoi(listing.c_str() + at));
    }
    EXPECT_EQ(shown, c.points);
  }
}

// Points count back in time, so a range goes from the higher number to the lower and "5 10" is
// refused. An omitted first point becomes 9, the oldest frame, which is why the message for ", 10"
// names it. Address ranges go upwards instead.
TEST_F(DisplayTest, BadRangesAndFiltersAreRefused) {
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"0", "EMU : No such parameter \"0\" - Check syntax.\n"},
      {"8192", "EMU : No such parameter \"8192\" - Check syntax.\n"},
      {"5 10", "EMU : Parameter error. \"5\" is less than \"10\" - Swap or revise.\n"},
      {", 10", "EMU : Parameter error. \"9\" is less than \"10\" - Swap or revise.\n"},
      {"5 1 STATUS = XX", "EMU : No such parameter \"XX\" - Check syntax.\n"},
      {"5 1 SIZE = BYTE WORD", "EMU : Syntax error - Re-enter command.\n"},
      {"5 1 COLOUR = 1", "EMU : Syntax error - Re-enter command.\n"},
      {"5 1 STATUS", "EMU : Syntax error - Re-enter command.\n"},
      {"5 1 STATUS MW", "EMU : Syntax error - Re-enter command.\n"},
      {"5 1 3", "EMU : Syntax error - Re-enter command.\n"},
      {"ADDRESS = 12X4Z", "EMU : No such parameter \"12X4Z\" - Check syntax.\n"},
      {"ADDRESS = 2000 1000", "EMU : Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {"EVENT = MAYBE", "EMU : No such parameter \"MAYBE\" - Check syntax.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Starts at 1 so that the 0 below must come from the command.
    int16_t result = 1;
    EXPECT_EQ(history(std::string("/MACHINE ") + c.arguments, &result), c.message);
    EXPECT_EQ(result, 0);
  }
}

TEST_F(DisplayTest, AnEmptyRangeWordKeepsItsDefault) {
  // The empty first word stands for the oldest point, 9. In the second call the missing end stands
  // for 1, the newest.
  EXPECT_EQ(history("/MACHINE , 8"),
            "Point E FA  Addr  Data St\n"
            " 0009   SP 001000 4E71 MR\n"
            " 0008   SD 003000 0102 MR\n");
  EXPECT_EQ(history("/MACHINE 2"),
            "Point E FA  Addr  Data St\n"
            " 0002   IA FFFFF7   1B IA\n"
            " **** Pause ****\n"
            " 0001 * ** 000000 0000 **\n");
}

TEST_F(DisplayTest, PointsBeyondTheStoredFramesArePassedOver) {
  // 100 is a valid point number although only nine frames are stored, so the listing begins at the
  // first one that exists.
  EXPECT_EQ(history("/MACHINE 100 9"),
            "Point E FA  Addr  Data St\n"
            " 0009   SP 001000 4E71 MR\n");
}

TEST_F(DisplayTest, AnEmptyBufferSaysSoAndNothingElse) {
  fake_trace.record({});
  // The bad point 0 gets the same answer as the others, so the empty buffer is noticed before the
  // range is judged.
  for (const char* q : {"/MACHINE", "/DISASSEMBLE", "/VIEW", "/MACHINE 0"}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(history(q), "** Nothing stored in buffer\n");
  }
}

TEST_F(DisplayTest, SizeCountsTheStoredFrames) {
  // Without a wrap the size is pointer - 2, so 11 gives 9. With wrap5 it is 8192 + pointer - 2, so
  // 0 gives 8190 and 1 gives 8191; from 2 on, or with wrap6, the buffer is full.
  struct Case {
    uint16_t pointer;
    bool wrap5, wrap6;
    const char* text;
  } cases[] = {
      {2, false, false, "Storage Size = 0000\n"}, {11, false, false, "Storage Size = 0009\n"},
      {0, true, false, "Storage Size = 8190\n"},  {1, true, false, "Storage Size = 8191\n"},
      {7, true, false, "Storage Size = Full\n"},  {2, true, true, "Storage Size = Full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fake_trace.pointer = c.pointer;
    fake_trace.wrap5 = c.wrap5;
    fake_trace.wrap6 = c.wrap6;
    EXPECT_EQ(history("/SIZE"), c.text);
    EXPECT_FALSE(fake_trace.hold);
    // Asking for the size must leave the index where the pointer stands, so that later recording
    // is not disturbed.
    EXPECT_EQ(fake_trace.index, c.pointer);
  }
  int16_t result = 1;
  EXPECT_EQ(history("/SIZE 1", &result), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_EQ(result, 0);
}

TEST_F(DisplayTest, TheDisplaysReleaseTheHoldAndPutThePointerBack) {
  history("/DISASSEMBLE");
  EXPECT_FALSE(fake_trace.hold);
  EXPECT_EQ(fake_trace.index, fake_trace.pointer);
  // The first write to 0x189 must carry 1, and the hold must still be off once the display has
  // ended.
  ASSERT_FALSE(fake_trace.writes_to(0x189).empty());
  EXPECT_EQ(fake_trace.writes_to(0x189).front().value, 1);
  history("/MACHINE 0");  // refused: still released
  EXPECT_FALSE(fake_trace.hold);
  EXPECT_EQ(fake_trace.index, fake_trace.pointer);
}

TEST_F(DisplayTest, UnknownQualifiersAreRefusedAndTheLastOneCounts) {
  int16_t result = 1;
  EXPECT_EQ(history("/MAGIC", &result), "EMU : Qualifier \"MAGIC\" is incorrect - Check syntax.\n");
  EXPECT_EQ(result, 0);
  // Both qualifiers are accepted, but the output is the machine listing, so the later one decides.
  EXPECT_EQ(history("/DISASSEMBLE /MACHINE 1"),
            "Point E FA  Addr  Data St\n"
            " 0001 * ** 000000 0000 **\n");
}

}  // namespace
