// The monitor's register transactions: every register id, flags by bit,
// and the stack pointers as the S bit selects them.
#include <gtest/gtest.h>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

class RegistersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board_test::power_up(h)); }
  Host h;
};

TEST_F(RegistersTest, DataAndAddressRegistersHoldWhatIsWritten) {
  ASSERT_TRUE(h.write_register(31, 0x2700));  // supervisor: A7 is the SSP
  for (uint8_t id = 1; id <= 16; ++id) ASSERT_TRUE(h.write_register(id, 0x01010101u * id + 0x80000000u));
  for (uint8_t id = 1; id <= 16; ++id) EXPECT_EQ(h.reg(id), 0x01010101u * id + 0x80000000u) << int(id);
  EXPECT_EQ(h.reg(18), h.reg(16));  // SSP = A7
  ASSERT_TRUE(h.write_register(19, 0x00123456));
  EXPECT_EQ(h.reg(19), 0x00123456u);
}

TEST_F(RegistersTest, StackPointerA7FollowsTheSBit) {
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(17, 0x1000));  // USP
  ASSERT_TRUE(h.write_register(18, 0x2000));  // SSP
  EXPECT_EQ(h.reg(16), 0x2000u);
  ASSERT_TRUE(h.write_register(21, 0));  // S = 0: user state
  EXPECT_EQ(h.reg(16), 0x1000u);
  EXPECT_EQ(h.reg(17), 0x1000u);
  EXPECT_EQ(h.reg(18), 0x2000u);
  ASSERT_TRUE(h.write_register(16, 0x1100));  // writes the USP now
  EXPECT_EQ(h.reg(17), 0x1100u);
  EXPECT_EQ(h.reg(31) & 0x2000, 0u);
}

TEST_F(RegistersTest, FlagsAreBitsOfTheStatusRegister) {
  struct Flag {
    uint8_t id;
    uint16_t mask;
  };
  const Flag flags[] = {{20, 0x8000}, {21, 0x2000}, {23, 0x10}, {24, 0x08},
                        {25, 0x04},   {26, 0x02},   {27, 0x01}};
  for (const Flag& f : flags) {
    ASSERT_TRUE(h.write_register(31, 0x2000));
    ASSERT_TRUE(h.write_register(f.id, 1));
    EXPECT_EQ(h.reg(31), uint32_t(0x2000 | f.mask)) << int(f.id);
    EXPECT_EQ(h.reg(f.id), 1u) << int(f.id);
    ASSERT_TRUE(h.write_register(f.id, 0));
    EXPECT_EQ(h.reg(31), uint32_t(0x2000 & ~f.mask)) << int(f.id);
    EXPECT_EQ(h.reg(f.id), 0u) << int(f.id);
  }
  // The interrupt mask is a 3-bit field.
  ASSERT_TRUE(h.write_register(31, 0x2000));
  ASSERT_TRUE(h.write_register(22, 5));
  EXPECT_EQ(h.reg(31), 0x2500u);
  EXPECT_EQ(h.reg(22), 5u);
  // CCR is the low five bits; SR keeps only the implemented bits.
  ASSERT_TRUE(h.write_register(32, 0xFF));
  EXPECT_EQ(h.reg(31), 0x251Fu);
  EXPECT_EQ(h.reg(32), 0x1Fu);
  ASSERT_TRUE(h.write_register(31, 0xFFFF));
  EXPECT_EQ(h.reg(31), 0xA71Fu);
}

TEST(BoardRegisters68010, ControlRegistersExistOnlyOnThe68010) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h, 512, 68010));
  ASSERT_TRUE(h.write_register(28, 0x00400000));
  ASSERT_TRUE(h.write_register(29, 0xFF));
  ASSERT_TRUE(h.write_register(30, 5));
  EXPECT_EQ(h.reg(28), 0x00400000u);
  EXPECT_EQ(h.reg(29), 7u);
  EXPECT_EQ(h.reg(30), 5u);

  ASSERT_TRUE(board_test::power_up(h, 512, 68000));
  ASSERT_TRUE(h.write_register(28, 0x00400000));  // answered, but no such register
  EXPECT_EQ(h.reg(28), 0u);
  EXPECT_EQ(h.reg(29), 0u);
  EXPECT_EQ(h.reg(30), 0u);
}

TEST_F(RegistersTest, CpuResetLoadsTheVectorsAndTheSupervisorState) {
  // Default target: RAM at 0. Reset vectors SSP = 0x8000, PC = 0x400.
  ASSERT_EQ(h.write_words(5, 0, {0x0000, 0x8000, 0x0000, 0x0400}), 0);
  ASSERT_TRUE(h.write_register(31, 0x0000));
  h.cpu_reset_pulse();
  EXPECT_EQ(h.reg(18), 0x8000u);
  EXPECT_EQ(h.reg(19), 0x400u);
  EXPECT_EQ(h.reg(31) & 0xA700, 0x2700u);
}

}  // namespace
