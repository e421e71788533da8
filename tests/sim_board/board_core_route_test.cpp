// The program's cycles follow every change of the memory map, the emulation
// memory options, the pin enables and the target's power made between two
// runs on the same board: the board keeps precomputed routes for its common
// cycles, and none of them may outlive the settings it was made from.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

constexpr uint16_t NOP = 0x4E71;
constexpr uint16_t BRA_SELF = 0x60FE;
constexpr uint16_t ADDQ_L_1_D0 = 0x5280;
constexpr uint16_t LEA_ABS_L_A0 = 0x41F9;
constexpr uint16_t MOVE_W_A0_D1 = 0x3210;  // MOVE.W (A0),D1
constexpr uint16_t MOVE_W_D0_A0 = 0x3080;  // MOVE.W D0,(A0)

constexpr uint32_t PROGRAM = 0x1000;
constexpr uint32_t FAULT_HANDLER = 0x2000;  // bus and address error
constexpr uint32_t DATA = 0x20000;          // page 0x20
constexpr uint16_t DATA_PAGE = 0x20;

std::string write_model(const std::string& name, const std::string& text) {
  std::string path = board_test::scratch_path(name);
  std::ofstream(path) << text;
  return path;
}

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board_test::power_up(h)); }

  // Vectors, handler and program in target RAM; supervisor state, stack at
  // 0x8000.
  void load(const std::vector<uint16_t>& program) {
    ASSERT_EQ(h.write_words(5, 0, {0, 0x8000, 0, PROGRAM, 0, FAULT_HANDLER, 0, FAULT_HANDLER}), 0);
    ASSERT_EQ(h.write_words(6, FAULT_HANDLER, {BRA_SELF}), 0);
    ASSERT_EQ(h.write_words(6, PROGRAM, program), 0);
  }
  void restart() {
    ASSERT_TRUE(h.write_register(31, 0x2700));
    ASSERT_TRUE(h.write_register(18, 0x8000));
    ASSERT_TRUE(h.write_register(19, PROGRAM));
  }
  // Runs from PROGRAM for `us` and stops the program if it still runs.
  void run(uint64_t us) {
    restart();
    ASSERT_TRUE(h.start_run());
    h.run_for(us);
    if (h.is_running()) {
      h.stop_pulse();
      ASSERT_TRUE(h.wait_stopped());
    }
  }
  Host h;
};

// The store program: D0 to DATA, then a loop in place.
const std::vector<uint16_t> store_program = {LEA_ABS_L_A0, 0x0002, 0x0000, MOVE_W_D0_A0, NOP, BRA_SELF};

TEST_F(RouteTest, EveryAttributeOfAPageHoldsFromTheRunAfterItIsMapped) {
  load(store_program);
  // RW: the write reaches emulation memory block 40.
  h.map_entry(DATA_PAGE, 2, 2, 40);
  ASSERT_TRUE(h.write_register(1, 0x1234));
  run(200);
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.read_word(5, DATA), 0x1234);

  // RO, fault break on: the same write is refused and stops the program.
  h.map_entry(DATA_PAGE, 2, 0, 40);
  ASSERT_TRUE(h.write_register(1, 0x5678));
  run(200);
  EXPECT_EQ(h.in(0x115) & 0x0F, 0x01);
  EXPECT_EQ(h.reg(19), PROGRAM + 8);
  EXPECT_EQ(h.read_word(5, DATA), 0x1234);

  // NO: a guarded access.
  h.map_entry(DATA_PAGE, 2, 1, 40);
  run(200);
  EXPECT_EQ(h.in(0x115) & 0x0F, 0x02);
  EXPECT_EQ(h.reg(19), PROGRAM + 8);

  // US: the write goes to the target's RAM, emulation memory keeps its word.
  h.map_entry(DATA_PAGE, 2, 3, 40);
  ASSERT_TRUE(h.write_register(1, 0x9ABC));
  run(200);
  EXPECT_EQ(h.in(0x115) & 0x0F, 0x00);
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.read_word(5, DATA), 0x9ABC);
  h.map_entry(DATA_PAGE, 2, 2, 40);
  EXPECT_EQ(h.read_word(5, DATA), 0x1234);

  // Another block behind the same page.
  h.map_entry(DATA_PAGE, 2, 2, 41);
  ASSERT_TRUE(h.write_register(1, 0x4321));
  run(200);
  EXPECT_EQ(h.read_word(5, DATA), 0x4321);
  h.map_entry(DATA_PAGE, 2, 2, 40);
  EXPECT_EQ(h.read_word(5, DATA), 0x1234);
}

TEST_F(RouteTest, TheProgramsOwnPageFollowsTheMapToo) {
  // Two programs at PROGRAM in two blocks: one counts D0 up by one, the
  // other by two. The page the program is fetched from (and reads its data
  // from) is mapped to one block, then the other, between runs.
  constexpr uint16_t ADDQ_L_2_D0 = 0x5480;
  constexpr uint16_t PAGE = PROGRAM >> 12;
  load(store_program);
  for (uint8_t block : {50, 51}) {
    h.map_entry(PAGE, 3, 2, block);  // SP: the fetches
    h.map_entry(PAGE, 2, 2, block);  // SD: the monitor writes the program there
    ASSERT_EQ(h.write_words(6, PROGRAM, {block == 50 ? ADDQ_L_1_D0 : ADDQ_L_2_D0, BRA_SELF}), 0);
  }
  for (uint8_t block : {50, 51, 50}) {
    SCOPED_TRACE(int{block});
    h.map_entry(PAGE, 3, 2, block);
    ASSERT_TRUE(h.write_register(1, 0));
    run(200);
    EXPECT_EQ(h.reg(1), block == 50 ? 1u : 2u);
  }
}

TEST_F(RouteTest, ASpaceMappedAloneLeavesTheOthersWhereTheyWere) {
  // User data space (select 0) of the page to emulation memory; the program
  // runs in supervisor state, so its write still reaches the target.
  load(store_program);
  h.map_entry(DATA_PAGE, 0, 2, 40);
  ASSERT_TRUE(h.write_register(1, 0x1111));
  run(200);
  EXPECT_EQ(h.read_word(5, DATA), 0x1111);  // supervisor data: the target
  h.map_entry(DATA_PAGE, 2, 2, 40);
  EXPECT_NE(h.read_word(5, DATA), 0x1111);  // block 40 was not written
}

TEST_F(RouteTest, AutoWaitSwitchedOnBetweenRunsSlowsTheNextRun) {
  h.map_all(0, 16, 2);
  ASSERT_EQ(h.write_words(6, 0x400, {ADDQ_L_1_D0, 0x60FC}), 0);
  auto count = [&] {
    EXPECT_TRUE(h.write_register(19, 0x400));
    EXPECT_TRUE(h.write_register(1, 0));
    EXPECT_TRUE(h.start_run());
    h.run_for(10000);
    h.stop_pulse();
    EXPECT_TRUE(h.wait_stopped());
    return double(h.reg(1));
  };
  h.configure([&] {
    h.waitctl = uint8_t((h.waitctl & 0xF8) | 7);
    h.out(0x104, h.waitctl);
  });
  const double plain = count();
  EXPECT_GT(plain, 5000.0);
  h.configure([&] {
    h.emsel = uint8_t(h.emsel | 0x80);
    h.out(0x103, h.emsel);
  });
  // Three emulation-memory cycles a loop of 18 clocks, 7 waits each.
  EXPECT_NEAR(count() / plain, 18.0 / (18.0 + 21.0), 0.03);
  h.configure([&] {
    h.emsel = uint8_t(h.emsel & 0x7F);
    h.out(0x103, h.emsel);
  });
  EXPECT_NEAR(count() / plain, 1.0, 0.02);
}

TEST(BoardRoutes, BerrEnabledBetweenRunsEndsTheNextTargetCycle) {
  Host h;
  std::string model = write_model("board_core_routes.tgt", "ram 0 1M\npin BERR low\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  // Vectors, handler, program and stack in emulation memory, the data page
  // in the target.
  h.map_all(0, 9, 2);
  ASSERT_EQ(h.write_words(5, 0, {0, 0x8000, 0, PROGRAM, 0, FAULT_HANDLER}), 0);
  ASSERT_EQ(h.write_words(6, FAULT_HANDLER, {BRA_SELF}), 0);
  ASSERT_EQ(h.write_words(6, PROGRAM, {LEA_ABS_L_A0, 0x0002, 0x0000, MOVE_W_A0_D1, NOP, BRA_SELF}), 0);
  ASSERT_EQ(h.write_words(5, DATA, {0x7777}), 0);
  auto run = [&] {
    ASSERT_TRUE(h.write_register(31, 0x2700));
    ASSERT_TRUE(h.write_register(18, 0x8000));
    ASSERT_TRUE(h.write_register(19, PROGRAM));
    ASSERT_TRUE(h.write_register(2, 0));
    ASSERT_TRUE(h.start_run());
    h.run_for(200);
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
  };
  run();
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.reg(2), 0x7777u);

  h.pinen = 0x01;  // BERR* reaches the CPU: the target read ends in a bus error
  h.out(0x101, h.pinen);
  run();
  EXPECT_EQ(h.reg(19), FAULT_HANDLER);
  EXPECT_EQ(h.reg(2), 0u);

  // Option F samples BERR* in emulation-memory cycles too: the first fetch
  // of the program already fails, and so does every fetch after it (a
  // double bus fault).
  h.configure([&] {
    h.emsel = uint8_t(h.emsel | 0x20);
    h.out(0x103, h.emsel);
  });
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, PROGRAM));
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x115) & 0x08, 0x08);  // double bus fault

  // Both off again: the program runs as in the first run.
  h.configure([&] {
    h.emsel = uint8_t(h.emsel & ~0x20);
    h.out(0x103, h.emsel);
    h.pinen = 0;
    h.out(0x101, h.pinen);
  });
  run();
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.reg(2), 0x7777u);
}

TEST_F(RouteTest, AnUnpoweredTargetHasNoMemoryForTheNextRun) {
  // Vectors, handler, program and stack in emulation memory, the data in
  // the target (default: 1 MB RAM).
  h.map_all(0, 9, 2);
  load({LEA_ABS_L_A0, 0x0002, 0x0000, MOVE_W_A0_D1, NOP, BRA_SELF});
  ASSERT_EQ(h.write_words(5, DATA, {0x2468}), 0);
  ASSERT_TRUE(h.write_register(2, 0));
  run(200);
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.reg(2), 0x2468u);

  // Without power the read finds no memory: the timeout generator (option J,
  // on after the host's start-up) ends it with a bus error.
  board_target_power(false);
  ASSERT_TRUE(h.write_register(2, 0));
  run(10000);
  EXPECT_EQ(h.reg(19), FAULT_HANDLER);
  EXPECT_EQ(h.reg(2), 0u);
  h.clear_timeout();

  board_target_power(true);
  run(200);
  EXPECT_EQ(h.reg(19), PROGRAM + 10);
  EXPECT_EQ(h.reg(2), 0x2468u);
}

// The board keeps memory in 16-bit words; a region starting at an odd
// address has every word of its pages across two of them. Its cycles still
// reach the right bytes, word and byte alike.
TEST(BoardRoutes, TargetRamAtAnOddBaseTakesWordAndByteCycles) {
  Host h;
  std::string model = write_model("board_core_odd.tgt", "ram 0 64K\nram 0x10001 0x2000\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  ASSERT_EQ(h.write_words(5, 0, {0, 0x8000, 0, PROGRAM, 0, FAULT_HANDLER, 0, FAULT_HANDLER}), 0);
  ASSERT_EQ(h.write_words(6, FAULT_HANDLER, {BRA_SELF}), 0);
  constexpr uint16_t MOVE_B_D0_D16_A0 = 0x1140;  // MOVE.B D0,(d16,A0)
  ASSERT_EQ(h.write_words(6, PROGRAM,
                          {LEA_ABS_L_A0, 0x0001, 0x1000, MOVE_W_D0_A0, MOVE_W_A0_D1, MOVE_B_D0_D16_A0, 0x0003,
                           NOP, BRA_SELF}),
            0);
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, PROGRAM));
  ASSERT_TRUE(h.write_register(1, 0x001234A5));
  ASSERT_TRUE(h.write_register(2, 0));
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(19), PROGRAM + 16);
  EXPECT_EQ(h.reg(2), 0x34A5u);
  EXPECT_EQ(h.read_word(5, 0x11000), 0x34A5);
  EXPECT_EQ(h.read_word(5, 0x11002), 0x00A5);
}

}  // namespace
