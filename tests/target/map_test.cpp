// The memory map: the size probe, block allocation and release, the -34
// overflow and the lines MAP shows.
#include <gtest/gtest.h>

#include "shell/errors.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/target_access.h"
#include "tests/target/fake_board.h"

namespace {

// Checks the host's memory map against the map RAM of the fake board. A test first calls start(),
// which installs a fresh board with a chosen amount of emulation memory, writes 0x02 to port 0x100
// and lets map_init() probe the size. It then changes the map through the map_ calls and compares
// three views: the host's entries, the attributes and blocks that reached the fake, and the
// listing text. Since start() replaces the global board, values planted in the fake must come
// after the install.
class MapTest : public ::testing::Test {
 protected:
  void start(int emulation_kb) {
    install_fake_board();
    fake.emulation_kb = emulation_kb;
    board_write(0x100, 0x02);
    map_init();
  }
  int blocks_in_use() const {
    int n = 0;
    for (bool used : memory_map.block_used) n += used ? 1 : 0;
    return n;
  }
};

TEST_F(MapTest, ProbeMeasuresEmulationMemory) {
  struct Case {
    int kb;
    // Blocks are 4 KB and numbered from 0, so the highest is kb / 4 - 1: 128 gives 31, and no
    // memory gives -1.
    int16_t max_block;
  } cases[] = {{512, 127}, {128, 31}, {64, 15}, {0, -1}};
  for (const Case& c : cases) {
    start(c.kb);
    EXPECT_EQ(memory_map.max_block, c.max_block) << c.kb;
    EXPECT_EQ(map_free_kbytes(), c.kb);
    // The probe put back what it found at the probed words.
  }
}

TEST_F(MapTest, ProbeRestoresTheProbedWords) {
  // Repeats the steps of start() by hand, because the bytes must be planted after the board is
  // replaced and before map_init() probes it.
  install_fake_board();
  fake.emulation[0xFFFE] = 0x12;
  fake.emulation[0xFFFF] = 0x34;
  board_write(0x100, 0x02);
  map_init();
  EXPECT_EQ(fake.emulation[0xFFFE], 0x12);
  EXPECT_EQ(fake.emulation[0xFFFF], 0x34);
}

TEST_F(MapTest, StartupLeavesEveryPageTargetMemory) {
  start(512);
  for (int sel = 0; sel < 4; ++sel)
    for (int page = 0; page < 4096; ++page) ASSERT_EQ(fake.map_attr[sel][page], 3) << sel << " " << page;
  // latched is indexed by port - 0x100, so this is bit 0 of port 0x140.
  EXPECT_EQ(fake.latched[0x40] & 1, 0) << "update mode left off";
  std::vector<std::string> lines = map_show_lines(SPACE_ANY, 0, 0xFFFFFF);
  std::vector<std::string> expected = {"SP:000000 - FFFFFF = US\n", "SD:000000 - FFFFFF = US\n",
                                       "UP:000000 - FFFFFF = US\n", "UD:000000 - FFFFFF = US\n",
                                       "Available Memory Size = 512Kbyte(s)\n"};
  EXPECT_EQ(lines, expected);
}

TEST_F(MapTest, BlocksAreFreedOnlyWhenNoSpaceUsesThem) {
  start(512);
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0, 0xFFFF, ATTR_RW, failed));
  // 64 KB is 16 pages, and one block serves a page in all four spaces, so 16 blocks are used and
  // 512 - 64 = 448 KB stay free.
  EXPECT_EQ(blocks_in_use(), 16);
  EXPECT_EQ(map_free_kbytes(), 448);
  ASSERT_TRUE(map_set_range(SPACE_SP, 0, 0xFFFF, ATTR_US, failed));
  // The other three spaces still map these pages to the same blocks, so nothing is released yet.
  EXPECT_EQ(map_free_kbytes(), 448);
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0, 0xFFFF, ATTR_US, failed));
  EXPECT_EQ(map_free_kbytes(), 512);
  EXPECT_EQ(blocks_in_use(), 0);
  // Freed in the spaces not being set once none of them keeps RO or RW.
  ASSERT_TRUE(map_set_range(SPACE_U, 0, 0xFFF, ATTR_RO, failed));
  // UD still holds the page as RO, so the block survives this call and goes with the next one.
  ASSERT_TRUE(map_set_range(SPACE_UP, 0, 0xFFF, ATTR_NO, failed));
  EXPECT_EQ(blocks_in_use(), 1);
  ASSERT_TRUE(map_set_range(SPACE_UD, 0, 0xFFF, ATTR_NO, failed));
  EXPECT_EQ(blocks_in_use(), 0);
}

TEST_F(MapTest, SetWritesTheBoardEntries) {
  start(512);
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x80000, 0x80000, ATTR_RO, failed));
  // The first choice for page p is p AND the highest block: page 0x80 gets 0.
  EXPECT_EQ((memory_map.entry[0x80] >> 8) & 0x7F, 0);
  for (int sel = 0; sel < 4; ++sel) {
    EXPECT_EQ(fake.map_attr[sel][0x80], ATTR_RO);
    EXPECT_EQ(fake.map_block[sel][0x80], 0);
    EXPECT_EQ(fake.map_attr[sel][0x81], ATTR_US);
  }
  // Block 0 is taken, so page 0 gets the block after the last one handed out.
  ASSERT_TRUE(map_set_range(SPACE_SD, 0, 0, ATTR_RW, failed));
  EXPECT_EQ((memory_map.entry[0] >> 8) & 0x7F, 1);
  EXPECT_EQ(fake.map_block[2][0], 1);
  EXPECT_EQ(fake.map_attr[3][0], ATTR_US);
}

TEST_F(MapTest, OverflowStopsAtFirstPageWithoutBlock) {
  start(128);
  uint32_t failed = 0;
  // The range asks for 64 pages but 128 KB has 32 blocks. Pages 0 to 31 are mapped and stay
  // mapped; page 32, at 0x20000, is the one reported.
  EXPECT_FALSE(map_set_range(SPACE_ANY, 0, 0x3FFFF, ATTR_RW, failed));
  EXPECT_EQ(failed, 0x20000u);
  EXPECT_EQ(map_free_kbytes(), 0);
  std::vector<std::string> lines = map_show_lines(SPACE_SD, 0, 0xFFFFFF);
  std::vector<std::string> expected = {"SD:000000 - 01FFFF = RW\n", "SD:020000 - FFFFFF = US\n",
                                       "Available Memory Size = 0Kbyte(s)\n"};
  EXPECT_EQ(lines, expected);
  format_error_address(-34, failed);
  EXPECT_STREQ(error_text(), "Emulation memory exceeded at 020000 - Remap remainder to Target.\n");
}

TEST_F(MapTest, NoEmulationMemoryRefusesEveryBlock) {
  start(0);
  uint32_t failed = 1;
  EXPECT_FALSE(map_set_range(SPACE_ANY, 0x5000, 0x5000, ATTR_RO, failed));
  EXPECT_EQ(failed, 0x5000u);
}

TEST_F(MapTest, LookupGivesRunsAndShowClipsThem) {
  start(512);
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0, 0, ATTR_RO, failed));
  ASSERT_TRUE(map_set_range(SPACE_UP, 0x3000, 0x4FFF, ATTR_NO, failed));
  // No attribute has the value 9, so the check below passes only if map_lookup stores its result.
  uint8_t attribute = 9;
  uint32_t last = 0;
  // A lookup in the middle of a page gives the end of the whole run: pages 3 and 4 are both NO,
  // hence 0x4FFF.
  ASSERT_TRUE(map_lookup(SPACE_UP, 0x3123, attribute, last));
  EXPECT_EQ(attribute, ATTR_NO);
  EXPECT_EQ(last, 0x4FFFu);
  // SPACE_S stands for more than one space, and a lookup needs a single one.
  EXPECT_FALSE(map_lookup(SPACE_S, 0, attribute, last));
  EXPECT_EQ(map_get_attr(SPACE_SP, 0x0FFF), ATTR_RO);
  EXPECT_EQ(map_get_attr(SPACE_SP, 0x1000), ATTR_US);

  // The limits widen to whole pages, 0x0800 down to 0 and 0x3800 up to 0x3FFF, which also cuts the
  // NO run short. NO takes no block, so only page 0 costs 4 KB and 508 remain.
  std::vector<std::string> lines = map_show_lines(SPACE_U, 0x0800, 0x3800);
  std::vector<std::string> expected = {"UP:000000 - 000FFF = RO\n", "UP:001000 - 002FFF = US\n",
                                       "UP:003000 - 003FFF = NO\n", "UD:000000 - 000FFF = RO\n",
                                       "UD:001000 - 003FFF = US\n", "Available Memory Size = 508Kbyte(s)\n"};
  EXPECT_EQ(lines, expected);
}

TEST_F(MapTest, SetAttrLeavesAllocationAlone) {
  start(512);
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x2000, 0x2FFF, ATTR_RW, failed));
  // Only the attribute of one space changes. The page keeps block 2, so the free size stays at 508
  // and going back to RW finds the same block.
  map_set_attr(SPACE_SD, 0x2000, ATTR_US);
  EXPECT_EQ(map_get_attr(SPACE_SD, 0x2000), ATTR_US);
  EXPECT_EQ(fake.map_attr[2][2], ATTR_US);
  EXPECT_EQ(map_free_kbytes(), 508);
  map_set_attr(SPACE_SD, 0x2000, ATTR_RW);
  EXPECT_EQ(fake.map_attr[2][2], ATTR_RW);
  EXPECT_EQ(fake.map_block[2][2], 2);
}

// Case doesn't matter, and one letter is enough where it is unique: N and U are accepted, but R
// could be RO or RW.
TEST_F(MapTest, AttributeKeywords) {
  EXPECT_EQ(map_attribute_keyword("RW"), ATTR_RW);
  EXPECT_EQ(map_attribute_keyword("ro"), ATTR_RO);
  EXPECT_EQ(map_attribute_keyword("N"), ATTR_NO);
  EXPECT_EQ(map_attribute_keyword("U"), ATTR_US);
  EXPECT_EQ(map_attribute_keyword("R"), -1);
  EXPECT_EQ(map_attribute_keyword("USX"), -1);
}

}  // namespace
