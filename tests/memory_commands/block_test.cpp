// MOVE and COMPARE: the direction of the copy for overlapping blocks, the
// pages switched to target memory and back, the emulation-memory check,
// argument rules and the chunking.
#include <string>
#include <vector>

#include "commands/memory/page_switch.h"
#include "memory_fixture.h"

namespace {

class BlockTest : public MemoryCommandTest {
 protected:
  std::vector<uint8_t> counting(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(seed + k * 7 + (k >> 8));
    return bytes;
  }
};

TEST_F(BlockTest, PagesGoToTargetMemoryAndBackAtMostTwoAtATime) {
  map(SPACE_ANY, 0x4000, 0x7FFF, ATTR_RW);
  map(SPACE_SD, 0x5000, 0x5FFF, ATTR_RO);
  pages_to_target(SPACE_SD, 0x4800, 0x3000);  // touches 4000..7FFF, but only two pages are switched
  EXPECT_EQ(saved_pages.count, 2);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x4000), ATTR_US);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x5000), ATTR_US);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x6000), ATTR_RW);
  EXPECT_EQ(map_get_attr(SPACE_UD, 0x4000), ATTR_RW) << "other spaces stay";
  pages_restore();
  EXPECT_EQ(saved_pages.count, 0);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x4000), ATTR_RW);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x5000), ATTR_RO);
  // The block of a switched page is kept: its contents are there again after.
  poke(0x4000, {0x5A});
  pages_to_target(SPACE_SD, 0x4000, 1);
  EXPECT_EQ(saved_pages.count, 1);
  poke(0x4000, {0xA5});
  pages_restore();
  EXPECT_EQ(peek(0x4000, 1)[0], 0x5A);
  EXPECT_TRUE(pages_are_emulation(SPACE_SD, 0x4000, 0x2000));
  EXPECT_FALSE(pages_are_emulation(SPACE_SD, 0x7FFF, 2));
  EXPECT_STREQ(error_text(), "There's no emulation memory assigned at SD:008000.\n");
}

TEST_F(BlockTest, OverlappingMovesCopyCorrectlyInBothDirections) {
  const std::vector<uint8_t> data = counting(0x2000, 3);
  poke(0x1000, data);
  EXPECT_EQ(run("MOVE 1000 2FFF 1800"), 1);  // destination higher: top down
  EXPECT_EQ(take(), "");
  EXPECT_EQ(peek(0x1800, 0x2000), data);
  EXPECT_EQ(run("COMPARE 1800 +8192 1000"), 1);
  EXPECT_NE(take(), " Address  Data     Address  Data\n") << "the source was overwritten, as it must be";
  EXPECT_EQ(run("MOVE 1800 37FF 1000"), 1);  // destination lower: upward
  EXPECT_EQ(peek(0x1000, 0x2000), data);
}

TEST_F(BlockTest, CompareListsEachDifferingByteOnceAcrossChunks) {
  const std::vector<uint8_t> data = counting(0x1001, 9);
  poke(0x10000, data);
  poke(0x20000, data);
  EXPECT_EQ(run("COMPARE 10000 +4097 20000"), 1);
  EXPECT_EQ(take(), " Address  Data     Address  Data\n");
  // A 4097-byte range is one chunk of 4096 and one of 1: both are looked at.
  poke(0x20000, {static_cast<uint8_t>(data[0] ^ 0xFF)});
  poke(0x21000, {0x00});
  poke(0x11000, {0x77});
  EXPECT_EQ(run("COMPARE SD:10000 11000 UD:20000"), 1);
  char first[80];
  std::snprintf(first, sizeof first, "SD:010000  %02X     UD:020000  %02X\n", data[0], data[0] ^ 0xFF);
  EXPECT_EQ(take(),
            std::string(" Address  Data     Address  Data\n") + first + "SD:011000  77     UD:021000  00\n");
  EXPECT_EQ(run("MOVE 10000 +4097 30000"), 1);
  EXPECT_EQ(peek(0x31000, 1)[0], 0x77) << "the 4097th byte was copied";
}

TEST_F(BlockTest, MoveUpCopiesTargetMemoryIntoEmulationMemoryAtTheSameAddresses) {
  // Target memory first (every page starts as target memory), then map the
  // page to emulation memory and copy the target's bytes into it.
  const std::vector<uint8_t> rom = counting(0x1000, 0x40);
  poke(0x0, rom);
  map(SPACE_ANY, 0x0, 0xFFF, ATTR_RW);
  EXPECT_NE(peek(0x0, 0x1000), rom);
  EXPECT_EQ(run("COMPARE 0 0FFF 0 UE"), 1);
  EXPECT_NE(take(), " Address  Data     Address  Data\n");
  EXPECT_EQ(run("MOVE 0 0FFF 0 UE"), 1);
  EXPECT_EQ(take(), "");
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x0), ATTR_RW);
  EXPECT_EQ(peek(0x0, 0x1000), rom);
  EXPECT_EQ(run("COMPARE 0 0FFF 0 UE"), 1);
  EXPECT_EQ(take(), " Address  Data     Address  Data\n");
  // And back: EU writes emulation memory out to the target.
  poke(0x10, {0xEE});
  EXPECT_EQ(run("MOVE 0 +32 0 EU"), 1);
  map(SPACE_ANY, 0x0, 0xFFF, ATTR_US);
  EXPECT_EQ(peek(0x10, 1)[0], 0xEE);
}

TEST_F(BlockTest, DirectionKeywordsRefuseASideWithoutEmulationMemory) {
  // Page 0 is target memory: UE reads the source, then finds no emulation
  // memory for the destination.
  EXPECT_EQ(run("MOVE 0 0FFF 0 UE"), 0);
  EXPECT_EQ(take(), "EMU : There's no emulation memory assigned at SD:000000.\n");
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x0), ATTR_US);
  EXPECT_EQ(run("MOVE 0 0FFF 0 PU"), 0);
  EXPECT_EQ(take(), "EMU : There's no emulation memory assigned at SD:000000.\n");
  EXPECT_EQ(run("COMPARE 0 0FFF 0 UP"), 0);
  EXPECT_EQ(take(),
            " Address  Data     Address  Data\nEMU : There's no emulation memory assigned at SD:000000.\n");
  EXPECT_EQ(saved_pages.count, 0);
}

TEST_F(BlockTest, ArgumentErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"MOVE 1000 +10 0FFFFF8", "EMU : No such parameter \"0FFFFF8\" - Check syntax.\n"},
      {"MOVE 2000 1000 3000", "EMU : Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {"MOVE 1000 2000 3000 XX", "EMU : No such parameter \"XX\" - Check syntax.\n"},
      {"MOVE 1000 2000 3000 UE 5", "EMU : Syntax error - Re-enter command.\n"},
      {"MOVE 1000 2000", "EMU : Syntax error - Re-enter command.\n"},
      {"MOVE /BYTE 1000 2000 3000", "EMU : Qualifier \"BYTE\" is incorrect - Check syntax.\n"},
      {"COMPARE /NOVERIFY 1000 2000 3000", "EMU : Qualifier \"NOVERIFY\" is incorrect - Check syntax.\n"},
      {"COMPARE 1000 +0 3000", "EMU : Parameter error. \"1000\" is greater than \"+0\" - Swap or revise.\n"},
      {"COMPARE 1000 +10", "EMU : Syntax error - Re-enter command.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(take(), c.message) << c.line;
  }
  EXPECT_EQ(run("MOVE 1000 +8 0FFFFF8H"), 0) << "fits, but the target has no memory there";
  EXPECT_EQ(take(), "EMU : Memory timeout error at SD:FFFFF8.\n");
}

TEST_F(BlockTest, ReadErrorCopiesWhatWasReadAndEnds) {
  map(SPACE_ANY, 0x3000, 0x3FFF, ATTR_NO);
  poke(0x2FF0, counting(0x10, 1));
  EXPECT_EQ(run("MOVE /N 2FF0 300F 5000"), 0);
  EXPECT_EQ(take(), "EMU : Memory guarded access error at SD:003000.\n");
  EXPECT_EQ(peek(0x5000, 0x10), counting(0x10, 1));
}

}  // namespace
