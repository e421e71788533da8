// The memory map, the emulation memory and the monitor's memory
// transactions with every status.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

std::string write_model(const std::string& name, const std::string& text) {
  std::string path = board_test::scratch_path(name);
  std::ofstream(path) << text;
  return path;
}

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board_test::power_up(h)); }
  Host h;
};

TEST(BoardSizeProbe, FindsTheInstalledEmulationMemory) {
  // The board is fitted in 64 KB groups (a part of one is refused at power-up),
  // so the probe finds every size it can be given.
  const std::pair<int, int> cases[] = {{512, 512}, {128, 128}, {0, 0}, {192, 192}, {64, 64}};
  for (auto [installed, found] : cases) {
    Host h;
    ASSERT_TRUE(board_test::power_up(h, installed));
    EXPECT_EQ(h.probe_kb(), found) << installed;
    // The probe left the target's memory alone and the board usable.
    EXPECT_TRUE(h.in(0x131) & 0x01);
    EXPECT_FALSE(h.in(0x100) & 0x01) << "timeout flag left set";
  }
}

TEST_F(MemoryTest, UnitsTravelLeastSignificantByteFirst) {
  h.map_all(0, 1, 2 /*RW*/, 0);
  uint32_t next = 0;
  // One long 0x11223344 at SD:000100 is big-endian in target memory.
  ASSERT_EQ(h.write_memory(5, 0x100, {0x44, 0x33, 0x22, 0x11}, 4, next), 0);
  EXPECT_EQ(next, 0x104u);
  std::vector<uint8_t> d;
  ASSERT_EQ(h.read_memory(5, 0x100, 4, 1, d, next), 0);
  EXPECT_EQ(d, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  ASSERT_EQ(h.read_memory(5, 0x100, 4, 2, d, next), 0);
  EXPECT_EQ(d, (std::vector<uint8_t>{0x22, 0x11, 0x44, 0x33}));
  ASSERT_EQ(h.read_memory(5, 0x101, 1, 1, d, next), 0);  // odd byte allowed
  EXPECT_EQ(d, (std::vector<uint8_t>{0x22}));
  EXPECT_EQ(next, 0x102u);
  // Address bits 24-31 are ignored.
  ASSERT_EQ(h.read_memory(5, 0xFF000100, 4, 4, d, next), 0);
  EXPECT_EQ(d, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  // A zero count is answered with the start address.
  ASSERT_EQ(h.read_memory(5, 0x200, 0, 1, d, next), 0);
  EXPECT_EQ(next, 0x200u);
}

TEST_F(MemoryTest, PageSpacesAndBlocksRouteIndependently) {
  // Page 1 of SD uses block 3, page 1 of UD block 4; SP stays target memory.
  h.map_entry(1, 2, 2, 3);
  h.map_entry(1, 0, 2, 4);
  ASSERT_EQ(h.write_words(5, 0x1000, {0xAAAA}), 0);
  ASSERT_EQ(h.write_words(1, 0x1000, {0xBBBB}), 0);
  ASSERT_EQ(h.write_words(6, 0x1000, {0xCCCC}), 0);
  EXPECT_EQ(h.read_word(5, 0x1000), 0xAAAA);
  EXPECT_EQ(h.read_word(1, 0x1000), 0xBBBB);
  EXPECT_EQ(h.read_word(6, 0x1000), 0xCCCC);
  // Page 2 of SD on block 3 too: the same memory seen at another address.
  h.map_entry(2, 2, 2, 3);
  EXPECT_EQ(h.read_word(5, 0x2000), 0xAAAA);
  // A map write outside update mode is ignored.
  h.out(0x141, 2);
  h.out(0x142, 2 << 4);
  h.out(0x144, 1 /*NO*/);
  EXPECT_EQ(h.read_word(5, 0x2000), 0xAAAA);
}

TEST_F(MemoryTest, EveryWriteAndReadStatus) {
  std::string model = write_model("board_core_rom.tgt", "ram 0 64K\nrom 0x10000 4K   # boot ROM\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  h.map_all(0x20, 1, 1 /*NO*/);
  uint32_t next = 0;
  std::vector<uint8_t> d;

  // Done.
  EXPECT_EQ(h.write_memory(5, 0x100, {1, 2, 3, 4}, 1, next), 0);
  EXPECT_EQ(next, 0x104u);
  // Verification failure: a target ROM acknowledges but keeps its contents.
  EXPECT_EQ(h.write_memory(5, 0x10002, {0x34, 0x12}, 2, next), 2);
  EXPECT_EQ(next, 0x10002u);
  // Without verify the same write reports done.
  EXPECT_EQ(h.write_memory(5, 0x10002, {0x34, 0x12}, 2, next, 0), 0);
  // Bus error: a guarded page.
  EXPECT_EQ(h.read_memory(5, 0x20000, 2, 2, d, next), 3);
  EXPECT_EQ(next, 0x20000u);
  EXPECT_EQ(h.write_memory(5, 0x20010, {0, 0}, 2, next), 3);
  EXPECT_EQ(next, 0x20010u);
  // Timeout: no target memory there, timeout generator on.
  EXPECT_FALSE(h.in(0x100) & 0x01);
  EXPECT_EQ(h.read_memory(5, 0x30000, 4, 4, d, next), 1);
  EXPECT_EQ(next, 0x30000u);
  EXPECT_TRUE(h.in(0x100) & 0x01);
  h.clear_timeout();
  EXPECT_FALSE(h.in(0x100) & 0x01);
  EXPECT_EQ(h.write_memory(5, 0x30000, {1}, 1, next), 1);
}

TEST_F(MemoryTest, TransferStopsAtTheFirstFailingUnit) {
  // Page 0x1F is RW emulation memory, page 0x20 is guarded.
  h.map_all(0x1F, 1, 2, 5);
  h.map_all(0x20, 1, 1);
  uint32_t next = 0;
  ASSERT_EQ(h.write_memory(5, 0x1FFF8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, next), 0);
  std::vector<uint8_t> d;
  // 16 bytes from 8 below the guarded page: 8 come back, the status says
  // where the transfer stopped, the data count still matches the request.
  EXPECT_EQ(h.read_memory(5, 0x1FFF8, 16, 1, d, next), 3);
  EXPECT_EQ(next, 0x20000u);
  ASSERT_EQ(d.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A long straddling into the guarded page fails as a whole.
  EXPECT_EQ(h.write_memory(5, 0x1FFFC, {0, 0, 0, 0, 9, 9, 9, 9}, 4, next), 3);
  EXPECT_EQ(next, 0x20000u);
  EXPECT_EQ(h.write_memory(5, 0x1FFFE, {0, 0, 0, 0}, 4, next), 3);
  EXPECT_EQ(next, 0x1FFFEu);
  // A word at an odd address is refused like the CPU's address error.
  EXPECT_EQ(h.read_memory(5, 0x1F001, 2, 2, d, next), 3);
  EXPECT_EQ(next, 0x1F001u);
}

TEST_F(MemoryTest, MonitorWritesReadOnlyEmulationMemory) {
  h.map_all(0, 1, 0 /*RO*/, 7);
  ASSERT_EQ(h.write_words(6, 0x400, {0x4E71, 0x4E75}), 0);
  EXPECT_EQ(h.read_word(6, 0x402), 0x4E75);
}

TEST_F(MemoryTest, MissingBlocksFloatAndFailVerify) {
  ASSERT_TRUE(board_test::power_up(h, 64));
  h.map_entry(0, 2, 2, 20);  // block 20 is not installed on a 64 KB board
  EXPECT_EQ(h.write_words(5, 0x0, {0x1234}), 2);
  EXPECT_EQ(h.read_word(5, 0x0), 0xFFFF);
}

TEST_F(MemoryTest, HungTargetCycleWaitsUntilTheHostForcesATimeout) {
  h.sysctl &= uint8_t(~0x02);  // option J off: no timeout generator
  h.out(0x100, h.sysctl);
  std::vector<uint8_t> req{5};
  Host::put32(req, 0x300000);  // beyond the default target's 1 MB
  Host::put32(req, 2);
  ASSERT_TRUE(h.send_command(0x22));
  ASSERT_TRUE(h.send(req));
  uint8_t code = 0;
  EXPECT_FALSE(h.receive_code(code));  // one series of polls: nothing
  EXPECT_FALSE(h.in(0x131) & 0x01);    // the monitor is stuck on the bus
  // What the host does after ESC: pulse the timeout generator.
  h.out(0x100, h.sysctl | 0x02);
  board_delay(40);
  h.out(0x100, h.sysctl);
  std::vector<uint8_t> data, fields;
  ASSERT_TRUE(h.receive(data, 2));
  ASSERT_TRUE(h.receive_code(code));
  EXPECT_EQ(code, 0x22);
  ASSERT_TRUE(h.receive(fields, 5));
  EXPECT_EQ(fields[0], 1);
  EXPECT_EQ(Host::get32(fields, 1), 0x300000u);
  EXPECT_TRUE(h.in(0x131) & 0x01);
}

TEST_F(MemoryTest, UnpoweredTargetHasNoMemory) {
  std::string model = write_model("board_core_off.tgt", "power off\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  EXPECT_FALSE(h.in(0x100) & 0x02);  // TPWRON
  std::vector<uint8_t> d;
  uint32_t next = 0;
  EXPECT_EQ(h.read_memory(5, 0x0, 2, 2, d, next), 1);
  // Emulation memory still works.
  h.map_all(0, 1, 2);
  EXPECT_EQ(h.write_words(5, 0x0, {0x5A5A}), 0);
  EXPECT_EQ(h.read_word(5, 0x0), 0x5A5A);
}

}  // namespace
