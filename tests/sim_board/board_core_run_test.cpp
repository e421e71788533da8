// Running the user program: run and stop, single step, fault breaks, bus
// timeout, stubs, double bus fault, interrupts and pins from a target model,
// simulated time.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

// 68000 opcodes used by the test programs.
constexpr uint16_t NOP = 0x4E71;
constexpr uint16_t BRA_SELF = 0x60FE;
constexpr uint16_t ADDQ_L_1_D0 = 0x5280;
constexpr uint16_t ADDQ_L_1_D7 = 0x5287;
constexpr uint16_t RTE = 0x4E73;
constexpr uint16_t LEA_ABS_L_A0 = 0x41F9;
constexpr uint16_t MOVE_W_A0_D1 = 0x3210;  // MOVE.W (A0),D1
constexpr uint16_t MOVE_W_D0_A0 = 0x3080;  // MOVE.W D0,(A0)
constexpr uint16_t ILLEGAL = 0x4AFC;
constexpr uint16_t STUB = 0x4848;

constexpr uint32_t PROGRAM = 0x1000;
constexpr uint32_t FAULT_HANDLER = 0x2000;    // bus and address error
constexpr uint32_t ILLEGAL_HANDLER = 0x2100;  // illegal instruction

std::string write_model(const std::string& name, const std::string& text) {
  std::string path = board_test::scratch_path(name);
  std::ofstream(path) << text;
  return path;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board_test::power_up(h)); }

  // Vectors and handlers in the first 64 KB (target RAM of the default
  // target unless the test maps it), the program at PROGRAM, supervisor
  // state, stack at 0x8000.
  void prepare(const std::vector<uint16_t>& program) {
    std::vector<uint16_t> vectors(8, 0);
    vectors[0] = 0;
    vectors[1] = 0x8000;
    vectors[2] = 0;
    vectors[3] = PROGRAM;
    vectors[4] = vectors[6] = 0;
    vectors[5] = vectors[7] = FAULT_HANDLER;
    ASSERT_EQ(h.write_words(5, 0, vectors), 0);
    ASSERT_EQ(h.write_words(5, 0x10, {0, ILLEGAL_HANDLER}), 0);
    ASSERT_EQ(h.write_words(6, FAULT_HANDLER, {BRA_SELF}), 0);
    ASSERT_EQ(h.write_words(6, ILLEGAL_HANDLER, {BRA_SELF}), 0);
    ASSERT_EQ(h.write_words(6, PROGRAM, program), 0);
    ASSERT_TRUE(h.write_register(31, 0x2700));
    ASSERT_TRUE(h.write_register(18, 0x8000));
    ASSERT_TRUE(h.write_register(19, PROGRAM));
  }
  void stop() {
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
  }
  Host h;
};

TEST_F(RunTest, ProgramRunsUntilStoppedAndContinues) {
  prepare({ADDQ_L_1_D0, 0x60FC /* BRA.S back to the ADDQ */});
  ASSERT_TRUE(h.write_register(1, 0));
  ASSERT_TRUE(h.start_run());
  uint8_t st = h.in(0x114);
  EXPECT_EQ(st & 0xC0, 0xC0);  // acknowledged and running
  // The mailbox does not answer while the program runs.
  uint32_t v = 0;
  EXPECT_FALSE(h.read_register(1, v));
  h.run_for(1000);
  stop();
  uint32_t first = h.reg(1);
  EXPECT_GT(first, 100u);  // about 1 ms at 10 MHz, 18 clocks a loop
  uint32_t pc = h.reg(19);
  EXPECT_TRUE(pc == PROGRAM || pc == PROGRAM + 2) << std::hex << pc;
  EXPECT_EQ(h.in(0x115), 0);  // a plain stop sets no break cause
  // Time does not move the stopped program.
  h.run_for(1000);
  EXPECT_EQ(h.reg(1), first);
  ASSERT_TRUE(h.start_run());
  h.run_for(1000);
  stop();
  EXPECT_GT(h.reg(1), first + 100);
}

TEST_F(RunTest, StepModeExecutesExactlyOneInstruction) {
  prepare({0x7005 /* MOVEQ #5,D0 */, 0x7206 /* MOVEQ #6,D1 */, NOP, BRA_SELF});
  ASSERT_TRUE(h.write_register(1, 0));
  ASSERT_TRUE(h.write_register(2, 0));
  h.set_step_mode(true);
  ASSERT_TRUE(h.start_run());
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(19), PROGRAM + 2);
  EXPECT_EQ(h.reg(1), 5u);
  EXPECT_EQ(h.reg(2), 0u);
  ASSERT_TRUE(h.start_run());
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(19), PROGRAM + 4);
  EXPECT_EQ(h.reg(2), 6u);
  EXPECT_EQ(h.in(0x115), 0);
  // A step into an exception stops at the first handler instruction.
  ASSERT_TRUE(h.write_register(19, PROGRAM + 8));
  ASSERT_EQ(h.write_words(6, PROGRAM + 8, {ILLEGAL}), 0);
  ASSERT_TRUE(h.start_run());
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(19), ILLEGAL_HANDLER);
  h.set_step_mode(false);
}

struct FaultCase {
  const char* what;
  uint8_t attr;  // of page 0x20
  bool fault_break;
  bool stops;  // stops by itself, at the instruction after the access
  uint8_t brkstat;
  uint32_t stopped_pc;  // PC after the explicit stop otherwise
};

class FaultBreakTest : public RunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultBreakTest, GuardedAccessAndWriteProtect) {
  const FaultCase& c = GetParam();
  // Page 0x20 carries the attribute under test; RO memory holds 0x1111.
  h.map_entry(0x20, 2, c.attr, 40);
  h.map_entry(0x20, 2, 2, 40);
  ASSERT_EQ(h.write_words(5, 0x20000, {0x1111}), 0);
  h.map_entry(0x20, 2, c.attr, 40);
  uint16_t access = c.attr == 0 ? MOVE_W_D0_A0 : MOVE_W_A0_D1;
  prepare({LEA_ABS_L_A0, 0x0002, 0x0000, access, NOP, BRA_SELF});
  ASSERT_TRUE(h.write_register(1, 0x2222));
  if (!c.fault_break) h.emuctl &= uint8_t(~0x40);
  h.out(0x110, h.emuctl);
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  if (c.stops) {
    EXPECT_FALSE(h.is_running()) << c.what;
    EXPECT_EQ(h.reg(19), PROGRAM + 8) << c.what;
  } else {
    EXPECT_TRUE(h.is_running()) << c.what;
    stop();
    EXPECT_EQ(h.reg(19), c.stopped_pc) << c.what;
  }
  EXPECT_EQ(h.in(0x115), c.brkstat) << c.what;
  if (c.attr == 0) {
    h.map_entry(0x20, 2, 2, 40);
    EXPECT_EQ(h.read_word(5, 0x20000), 0x1111) << c.what << ": RO page was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Board, FaultBreakTest,
    ::testing::Values(FaultCase{"guarded, fault break on", 1, true, true, 0x02, 0},
                      FaultCase{"guarded, fault break off: bus error", 1, false, false, 0, FAULT_HANDLER},
                      FaultCase{"RO write, fault break on", 0, true, true, 0x01, 0},
                      FaultCase{"RO write, fault break off: dropped", 0, false, false, 0, PROGRAM + 10}));

TEST_F(RunTest, BusTimeoutGivesBusErrorWithOptionJ) {
  // 0x300000 is beyond the default target's 1 MB of RAM.
  prepare({LEA_ABS_L_A0, 0x0030, 0x0000, MOVE_W_A0_D1, NOP, BRA_SELF});
  ASSERT_TRUE(h.start_run());
  h.run_for(10000);                 // the timeout is 32K clocks
  EXPECT_TRUE(h.in(0x100) & 0x01);  // TOFLAG
  stop();
  EXPECT_EQ(h.reg(19), FAULT_HANDLER);
  h.clear_timeout();
  EXPECT_FALSE(h.in(0x100) & 0x01);
}

TEST_F(RunTest, WithoutOptionJTheCycleHangsUntilStopped) {
  prepare({LEA_ABS_L_A0, 0x0030, 0x0000, MOVE_W_A0_D1, NOP, BRA_SELF});
  h.configure([&] {
    h.sysctl &= uint8_t(~0x02);
    h.out(0x100, h.sysctl);
  });
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, PROGRAM));
  ASSERT_TRUE(h.start_run());
  h.run_for(20000);
  EXPECT_TRUE(h.is_running());
  EXPECT_FALSE(h.in(0x100) & 0x01);
  stop();
  // The program stops in front of the instruction whose cycle hung.
  EXPECT_EQ(h.reg(19), PROGRAM + 6);
  // A program started where there is no memory hangs on its first fetch
  // and stops where it was started.
  ASSERT_TRUE(h.write_register(19, 0x300000));
  ASSERT_TRUE(h.start_run());
  h.run_for(1000);
  EXPECT_TRUE(h.is_running());
  stop();
  EXPECT_EQ(h.reg(19), 0x300000u);
}

TEST_F(RunTest, StubOpcodeStopsWhenExecutedNotWhenPrefetched) {
  // BRA.S over a stub word that is prefetched but never executed, then a
  // stub that is executed.
  prepare({0x6002 /* BRA.S +2 */, STUB, NOP, STUB, BRA_SELF});
  h.out(0x111, 1);
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x115), 0x04);
  EXPECT_EQ(h.reg(19), PROGRAM + 6);
  // Stub mode off: on a 68000 the word is just an illegal instruction.
  h.out(0x111, 0);
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  EXPECT_TRUE(h.is_running());
  stop();
  EXPECT_EQ(h.reg(19), ILLEGAL_HANDLER);
  EXPECT_EQ(h.in(0x115), 0);
}

TEST(BoardStub68010, StubModeTwoStopsA68010) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h, 512, 68010));
  ASSERT_EQ(h.write_words(6, 0x400, {NOP, STUB, BRA_SELF}), 0);
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, 0x400));
  h.out(0x111, 2);
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x115), 0x04);
  EXPECT_EQ(h.reg(19), 0x402u);
}

TEST_F(RunTest, DoubleBusFaultStopsAndRecovers) {
  // The stack is in a guarded page and fault break is off: the illegal
  // instruction's exception cannot stack, nor can the bus error's.
  h.map_all(0x20, 1, 1);
  h.emuctl &= uint8_t(~0x40);
  h.out(0x110, h.emuctl);
  prepare({ILLEGAL});
  ASSERT_TRUE(h.write_register(18, 0x20100));
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x115) & 0x08, 0x08);
  ASSERT_TRUE(h.simple(0x50));
  EXPECT_EQ(h.in(0x115) & 0x08, 0);
  // The board runs again after the recovery.
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, FAULT_HANDLER));
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_TRUE(h.is_running());
  stop();
  EXPECT_EQ(h.reg(19), FAULT_HANDLER);
}

TEST_F(RunTest, StopInstructionIdlesUntilTheHostStopsTheProgram) {
  prepare({0x4E72, 0x2700 /* STOP #$2700 */, ADDQ_L_1_D0, BRA_SELF});
  ASSERT_TRUE(h.write_register(1, 0));
  ASSERT_TRUE(h.start_run());
  h.run_for(1000);
  EXPECT_TRUE(h.is_running());  // the CPU waits in STOP, still the user's
  stop();
  EXPECT_EQ(h.reg(19), PROGRAM + 4);
  EXPECT_EQ(h.reg(1), 0u);
  // Going on runs the instruction after the STOP.
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  stop();
  EXPECT_EQ(h.reg(1), 1u);
  EXPECT_EQ(h.reg(19), PROGRAM + 6);
}

TEST_F(RunTest, BusAddressLatchShowsTheCycleOfTheRunningProgram) {
  // A loop in user program space at 0x012340.
  h.map_all(0x12, 1, 2, 9);
  prepare({BRA_SELF});
  ASSERT_EQ(h.write_words(2, 0x12340, {BRA_SELF}), 0);
  ASSERT_TRUE(h.write_register(19, 0x12340));
  ASSERT_TRUE(h.write_register(17, 0x8000));
  ASSERT_TRUE(h.write_register(31, 0x0000));  // user state
  ASSERT_TRUE(h.start_run());
  h.run_for(50);
  h.emuctl |= 0x02;
  h.out(0x110, h.emuctl);
  uint32_t address = h.in(0x110) | h.in(0x111) << 8 | h.in(0x112) << 16;
  uint8_t fc = h.in(0x113) & 7;
  h.emuctl &= uint8_t(~0x02);
  h.out(0x110, h.emuctl);
  EXPECT_EQ(address & ~3u, 0x12340u) << std::hex << address;
  EXPECT_EQ(fc, 2);
  stop();
}

TEST_F(RunTest, ResetsStopTheProgram) {
  prepare({BRA_SELF});
  for (int which = 0; which < 2; ++which) {
    ASSERT_TRUE(h.write_register(19, PROGRAM));
    ASSERT_TRUE(h.start_run());
    ASSERT_TRUE(h.is_running());
    if (which == 0) {
      h.cpu_reset_pulse();
    } else {
      h.hold_monitor_begin();
      h.hold_monitor_end();
    }
    EXPECT_FALSE(h.is_running()) << which;
    EXPECT_TRUE(h.in(0x131) & 0x01) << which;
  }
}

TEST(BoardInterrupts, TargetInterruptsAreGatedByTheLevelEnables) {
  for (uint8_t level : {uint8_t(3), uint8_t(7)}) {
    Host h;
    std::string model =
        write_model("board_core_irq.tgt", "ram 0 64K\ninterrupt " + std::to_string(level) + " 50\n");
    ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
    uint32_t vector = 24 + level;
    ASSERT_EQ(h.write_words(5, vector * 4, {0, 0x3000}), 0);
    ASSERT_EQ(h.write_words(6, 0x3000, {ADDQ_L_1_D7, RTE}), 0);
    ASSERT_EQ(h.write_words(6, PROGRAM, {BRA_SELF}), 0);
    ASSERT_TRUE(h.write_register(18, 0x8000));
    ASSERT_TRUE(h.write_register(19, PROGRAM));
    ASSERT_TRUE(h.write_register(31, 0x2000));  // interrupt mask 0
    ASSERT_TRUE(h.write_register(8, 0));
    // The live request shows whatever the enables say.
    h.run_for(100);
    EXPECT_EQ(h.in(0x101) & 7, 7 - level);

    // Disabled (levels 1-6 by IRQDIS after start-up, 7 by NMIEN off).
    if (level == 7) {
      h.emuctl &= uint8_t(~0x08);
      h.out(0x110, h.emuctl);
    }
    ASSERT_TRUE(h.start_run());
    h.run_for(1000);
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
    EXPECT_EQ(h.reg(8), 0u) << int(level);

    if (level == 7) {
      h.emuctl |= 0x08;
      h.out(0x110, h.emuctl);
    } else {
      h.irqdis &= uint8_t(~(1 << (level - 1)));
      h.out(0x102, h.irqdis);
    }
    ASSERT_TRUE(h.start_run());
    h.run_for(1000);
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
    EXPECT_GE(h.reg(8), 20u) << int(level);  // every 50 us for 1 ms, and the one waiting
    EXPECT_LE(h.reg(8), 22u) << int(level);
  }
}

// An interrupt taken with the stack in missing memory hangs on its first
// stack write. Stopped, the program stands in front of the instruction the
// interrupt came before: the one before it has run and must not run again.
TEST(BoardInterrupts, AHungInterruptStopsBeforeTheInterruptedInstruction) {
  Host h;
  std::string model = write_model("board_core_irq_hang.tgt", "ram 0 64K\ninterrupt 3\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  h.sysctl &= uint8_t(~0x02);  // option J off: nothing ends the hung cycle
  h.out(0x100, h.sysctl);
  h.irqdis &= uint8_t(~0x04);  // level 3 reaches the CPU
  h.out(0x102, h.irqdis);
  constexpr uint16_t MOVE_TO_SR = 0x46FC;
  std::vector<uint16_t> program(10, ADDQ_L_1_D0);
  program.insert(program.end(), {MOVE_TO_SR, 0x2000, NOP, BRA_SELF});
  ASSERT_EQ(h.write_words(5, 27 * 4, {0, 0x3000}), 0);
  ASSERT_EQ(h.write_words(6, 0x3000, {BRA_SELF}), 0);
  ASSERT_EQ(h.write_words(6, PROGRAM, program), 0);
  ASSERT_TRUE(h.write_register(18, 0x300000));  // beyond the target's RAM
  ASSERT_TRUE(h.write_register(19, PROGRAM));
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(1, 0));
  ASSERT_TRUE(h.start_run());
  h.run_for(200);
  EXPECT_TRUE(h.is_running());
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(1), 10u);
  EXPECT_EQ(h.reg(19), PROGRAM + 24);  // the NOP after the MOVE to SR
}

TEST(BoardPins, PinLevelsShowAndBerrReachesTheCpuOnlyWhenEnabled) {
  Host h;
  std::string model = write_model("board_core_pins.tgt", "ram 0 64K\npin BERR low\npin BR low\n");
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, model));
  EXPECT_EQ(h.in(0x102) & 0x0F, 0x06);  // BERR* and BR* low, RESET* and HALT* high
  EXPECT_EQ(h.in(0x101) & 7, 7);        // no interrupt requested
  int status = -1;
  h.read_word(5, 0x100, &status);
  EXPECT_EQ(status, 0);
  h.pinen = 0x01;  // BERR* reaches the CPU
  h.out(0x101, h.pinen);
  h.read_word(5, 0x100, &status);
  EXPECT_EQ(status, 3);
  // Emulation memory ignores BERR* unless option F samples it.
  h.map_all(0, 1, 2);
  h.read_word(5, 0x100, &status);
  EXPECT_EQ(status, 0);

  // BR* low and enabled holds the CPU off the bus: the program makes no
  // progress until the pin is disabled again.
  h.pinen = 0x08;
  h.out(0x101, h.pinen);
  ASSERT_EQ(h.write_words(6, 0x0, {0, 0x8000, 0, 0x400}), 0);
  ASSERT_EQ(h.write_words(6, 0x400, {ADDQ_L_1_D0, 0x60FC}), 0);
  ASSERT_TRUE(h.write_register(19, 0x400));
  ASSERT_TRUE(h.write_register(1, 0));
  ASSERT_TRUE(h.start_run());
  h.run_for(500);
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_EQ(h.reg(1), 0u);
  h.pinen = 0;
  h.out(0x101, h.pinen);
  ASSERT_TRUE(h.start_run());
  h.run_for(500);
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  EXPECT_GT(h.reg(1), 0u);
}

TEST(BoardTime, PortAccessesDelaysAndIdleWaitsAdvanceTime) {
  for (BoardPace pace : {PACE_FAST, PACE_REALTIME}) {
    BoardConfig c;
    c.pace = pace;
    ASSERT_TRUE(board_init(c));
    // Power-up runs from the target's clock (CLOCK 0): 8 MHz by default.
    EXPECT_EQ(board_clock_hz(), 8000000u);
    board_out(0x100, 1 << 6);  // internal 10 MHz
    EXPECT_EQ(board_clock_hz(), 10000000u);
    uint64_t t0 = board_now();
    board_in(0x114);
    EXPECT_EQ(board_now() - t0, 10u);  // one port access: 1 us
    t0 = board_now();
    board_delay(250);
    EXPECT_EQ(board_now() - t0, 2500u);
    t0 = board_now();
    board_idle(2000);
    EXPECT_EQ(board_now() - t0, pace == PACE_FAST ? 100000u : 20000u);
    t0 = board_now();
    board_idle(5000000);  // a long wait is cut to 100 ms
    EXPECT_EQ(board_now() - t0, pace == PACE_FAST ? 100000u : 1000000u);
    board_out(0x100, 3 << 6);  // 2.5 MHz: fractions of a clock carry over
    t0 = board_now();
    for (int i = 0; i < 4; ++i) board_delay(1);
    EXPECT_EQ(board_now() - t0, 10u);
  }
}

TEST(BoardTime, AScriptedSessionIsDeterministic) {
  uint32_t counts[2];
  for (uint32_t& count : counts) {
    Host h;
    ASSERT_TRUE(board_test::power_up(h));
    ASSERT_EQ(h.write_words(6, 0x400, {ADDQ_L_1_D0, 0x60FC}), 0);
    ASSERT_TRUE(h.write_register(19, 0x400));
    ASSERT_TRUE(h.write_register(1, 0));
    ASSERT_TRUE(h.start_run());
    for (int i = 0; i < 37; ++i) board_idle(1234);
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
    count = h.reg(1);
  }
  EXPECT_GT(counts[0], 0u);
  EXPECT_EQ(counts[0], counts[1]);
}

TEST(BoardTime, ClockSelectAndAutoWaitSetTheProgramSpeed) {
  // The same loop for the same board time: in emulation memory, at each
  // clock select, with and without the auto wait of option I (K = 7).
  struct Case {
    uint8_t clksel;
    bool auto_wait;
    uint32_t count;
  } cases[] = {{1, false, 0}, {2, false, 0}, {3, false, 0}, {1, true, 0}};
  for (Case& c : cases) {
    Host h;
    ASSERT_TRUE(board_test::power_up(h));
    h.map_all(0, 16, 2);
    h.configure([&] {
      h.sysctl = uint8_t((h.sysctl & 0x3F) | c.clksel << 6);
      h.out(0x100, h.sysctl);
      h.emsel = c.auto_wait ? uint8_t(h.emsel | 0x80) : uint8_t(h.emsel & 0x7F);
      h.out(0x103, h.emsel);
      h.waitctl = uint8_t((h.waitctl & 0xF8) | 7);
      h.out(0x104, h.waitctl);
    });
    ASSERT_EQ(h.write_words(6, 0x400, {ADDQ_L_1_D0, 0x60FC}), 0);
    ASSERT_TRUE(h.write_register(19, 0x400));
    ASSERT_TRUE(h.write_register(1, 0));
    ASSERT_TRUE(h.start_run());
    h.run_for(10000);
    h.stop_pulse();
    ASSERT_TRUE(h.wait_stopped());
    c.count = h.reg(1);
  }
  double full = cases[0].count;
  EXPECT_GT(full, 5000.0);  // 10 ms at 10 MHz, 18 clocks a loop
  EXPECT_NEAR(cases[1].count / full, 0.5, 0.02);
  EXPECT_NEAR(cases[2].count / full, 0.25, 0.02);
  // Each loop makes three emulation-memory cycles, 7 waits each.
  EXPECT_NEAR(cases[3].count / full, 18.0 / (18.0 + 21.0), 0.03);
}

}  // namespace
