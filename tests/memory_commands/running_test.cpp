// While the user program runs: the commands that must not touch the target
// refuse with -21, and a dump with the FOrce setting on stops the program,
// reads and starts it again.
#include <string>

#include "memory_fixture.h"

namespace {

class RunningTest : public MemoryCommandTest {
 protected:
  void start_loop() {
    poke(0x2000, {0x60, 0xFE}, SPACE_SP);  // BRA.S to itself
    ASSERT_TRUE(write_register(REG_SSP, 0x8000));
    ASSERT_TRUE(write_register(REG_PC, 0x2000));
    ASSERT_TRUE(restart_user_program());
    ASSERT_TRUE(is_running());
  }
  void TearDown() override {
    force_setting = false;
    if (is_running()) {
      stop_pulse();
      for (int k = 0; k < 10000 && is_running(); ++k) {}
    }
    MemoryCommandTest::TearDown();
  }
};

TEST_F(RunningTest, CommandsRefuseWhileTheProgramRuns) {
  poke(0x1000, {0x12, 0x34});
  start_loop();
  const std::string running = "EMU : Emulation in progress - Type \"STOP\" first.\n";
  for (const char* line : {"MOVE 1000 1FFF 3000", "COMPARE 1000 1FFF 3000", "REGISTER", "REGISTER D0 = 1",
                           "DUMP 1000", "FILL 1000 100F 0", "$$REGISTER"}) {
    EXPECT_EQ(run(line), 0) << line;
    EXPECT_EQ(take(), running) << line;
  }
  EXPECT_TRUE(is_running());
  // FOrce on: the dump stops the program, reads, and starts it again.
  force_setting = true;
  EXPECT_EQ(run("DUMP /BYTE 1000 1001"), 1);
  EXPECT_NE(take().find("SD:001000  12 34"), std::string::npos);
  EXPECT_TRUE(is_running());
  // MOVE makes no FOrce stop.
  EXPECT_EQ(run("MOVE 1000 1FFF 3000"), 0);
  EXPECT_EQ(take(), running);
}

}  // namespace
