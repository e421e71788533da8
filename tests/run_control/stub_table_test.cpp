// The stub table on the simulated board: the opcodes go into target memory
// for every run and come out after every stop, whatever ended the run, and
// every access in between sees the user's own words.
#include <functional>
#include <string>

#include "commands/control/run_commands.h"
#include "target/memory_map.h"
#include "tests/run_control/stub_fixture.h"

namespace {

constexpr uint32_t UNREACHED = USER_LOOP;  // no program of these tests but USER_LOOP gets there
// The first word of USER_LOOP as SetUp loads it, ADDQ.L #1,D2; it must be back once a run is over.
constexpr uint16_t USER_LOOP_WORD = 0x5282;

TEST_F(StubTest, InstallSetsTheStubModeAndPlantsOnlyOnStubs) {
  struct Case {
    const char* what;
    bool cpu_68010;
    bool any_on;
    uint8_t mode;
  } cases[] = {
      {"68000 with a stub ON", false, true, STUB_MODE_68000},
      {"68010 with a stub ON", true, true, STUB_MODE_68010},
      {"no stub ON", false, false, STUB_MODE_OFF},
  };
  for (const Case& c : cases) {
    reset_stub_table();
    cpu_is_68010 = c.cpu_68010;
    // Both mode bits are set beforehand, so a mode left by the row before cannot pass for one that
    // install has set. With no stub ON, install still has to write the field.
    set_stub_mode(3);
    ASSERT_TRUE(define_stub(COUNT_LOOP + 4, SPACE_SP, "GO"));
    ASSERT_TRUE(define_stub(COUNT_LOOP + 8, SPACE_SP, "GO"));
    // The state is changed in the entry itself, so the test does not depend on the STUB command.
    // This second stub is OFF in each row and its NOP must stay untouched.
    find_stub(COUNT_LOOP + 8, SPACE_SP)->state = STUB_OFF;
    if (!c.any_on) find_stub(COUNT_LOOP + 4, SPACE_SP)->state = STUB_OFF;
    ASSERT_TRUE(stubs_install()) << c.what;
    EXPECT_EQ(board_shadow(ports::STUBCTL) & 3, c.mode) << c.what;
    EXPECT_EQ(raw_word(COUNT_LOOP + 4), c.any_on ? STUB_OPCODE : 0x5280) << c.what;
    EXPECT_EQ(raw_word(COUNT_LOOP + 8), 0x4E71) << c.what << ": an OFF stub is not patched";
    stubs_remove();
    EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280) << c.what;
    EXPECT_FALSE(stubs_in_memory()) << c.what;
  }
}

// A saved word is good for one removal. If it were kept, the second `stubs_remove` would put
// 0x5280 over the 0x5281 the user has written since.
TEST_F(StubTest, RemoveWritesEachWordBackOnce) {
  ASSERT_TRUE(define_stub(COUNT_LOOP + 4, SPACE_SP, "GO"));
  ASSERT_TRUE(stubs_install());
  ASSERT_TRUE(stubs_in_memory());
  stubs_remove();
  // The user changes the word; a second removal must not put the old one back.
  put_words(COUNT_LOOP + 4, {0x5281});
  stubs_remove();
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5281);
  // A second install before any removal saves the user's word, not the opcode.
  ASSERT_TRUE(stubs_install());
  ASSERT_TRUE(stubs_install());
  stubs_remove();
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5281);
}

TEST_F(StubTest, AWordThatCouldNotGoBackIsKeptForTheNextTry) {
  ASSERT_TRUE(define_stub(COUNT_LOOP + 4, SPACE_SP, "GO"));
  ASSERT_TRUE(stubs_install());
  uint32_t failed = 0;
  // Guarding the code page while the opcode is in memory makes the write back fail. `stubs_remove`
  // returns nothing, so the error appears on the screen, and the stub still counts as being in
  // memory.
  ASSERT_TRUE(map_set_range(SPACE_ANY, COUNT_LOOP, COUNT_LOOP + 0xFFF, ATTR_NO, failed));
  stubs_remove();
  flush_output(1);
  EXPECT_EQ(screen, "EMU : Memory guarded access error at SP:001004.\n");
  EXPECT_TRUE(stubs_in_memory());
  ASSERT_TRUE(map_set_range(SPACE_ANY, COUNT_LOOP, COUNT_LOOP + 0xFFF, ATTR_US, failed));
  // Memory still holds the opcode here. This install must keep the word saved the first time;
  // saving what it finds would lose 0x5280 for good.
  ASSERT_TRUE(stubs_install());
  stubs_remove();
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280) << "the word saved at the first install";
  EXPECT_FALSE(stubs_in_memory());
}

// The good stub comes first in the table and the bad one second. That 1004 still reads 0x5280
// shows that the locations are checked before the first opcode is written, so a refusal needs no
// clean-up.
TEST_F(StubTest, AStubThatCannotBePlacedStopsGoBeforeAnythingIsWritten) {
  ASSERT_TRUE(define_stub(COUNT_LOOP + 4, SPACE_SP, "GO"));
  ASSERT_TRUE(define_stub(GUARD_PAGE, SPACE_SP, "GO"));
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  EXPECT_FALSE(stubs_install());
  EXPECT_STREQ(error_text(), "I can't place a STUB at that location!.\n");
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280);

  // GO and STEP pass the same refusal on to the user, and GO does not start the program.
  EXPECT_EQ(run(go_command, "GO SP:1000"), "EMU : I can't place a STUB at that location!.\n");
  EXPECT_FALSE(is_running());
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280);
  EXPECT_EQ(run(step_command, "STEP"), "EMU : I can't place a STUB at that location!.\n");
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280);
}

// Two stops in a row. The first comes at 1004, where the poll sets the PC to 1006 and gives "GO".
// The second run executes ADD.L D1,D0 and stops at 1008.
TEST_F(StubTest, AStubStopSkipsTheInstructionAndGivesItsCommand) {
  EXPECT_EQ(stub("STUB 1004 GO"), "");
  EXPECT_EQ(stub("STUB 1008 REGISTER"), "");
  EXPECT_EQ(run(go_command, "GO /WAIT SP:1000"), "");
  EXPECT_EQ(stop_command_text(), "GO");
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP + 6) << "past the ADDQ under the stub";
  // Both opcodes are out after the first stop, although the program reached just one of the stubs.
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280);
  EXPECT_EQ(raw_word(COUNT_LOOP + 8), 0x4E71);
  // The command runs: the program goes on past the stub to the next one.
  EXPECT_EQ(run(go_command, "GO /WAIT"), "");
  EXPECT_EQ(stop_command_text(), "REGISTER");
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP + 0xA) << "past the NOP under the second stub";
  // D0 is 0 + 1 = 1 here; had the ADDQ under the first stub run as well, it would be 2.
  EXPECT_EQ(reg(REG_D0), 1u) << "MOVEQ #0 and ADD.L D1 ran, the ADDQ did not";
}

// Each row starts a program, ends it in its own way and then looks at a stub the program does not
// reach. That stub cannot cause the stop, so its word shows whether the clean-up depends on how
// the run ended.
TEST_F(StubTest, EveryWayARunEndsLeavesTheUsersWords) {
  uint32_t failed = 0;
  struct Case {
    const char* what;
    uint32_t start;
    std::function<void()> setup;
    std::function<void()> end;  // stops the run and handles the stop
  } cases[] = {
      {"STOP", COUNT_LOOP, [] {},
       [this] {
         EXPECT_EQ(run(stop_command, "STOP"), "");
         std::string c, r;
         EXPECT_EQ(poll(c, r), 1);
       }},
      {"ICERESET", COUNT_LOOP, [] {}, [this] { EXPECT_EQ(run(icereset_command, "ICERESET"), ""); }},
      {"RESET while running", COUNT_LOOP,
       [] {
         put_words(0, {0x0000, 0x8000, 0x0000, 0x1000});
       },
       [this] {
         EXPECT_EQ(run(reset_command, "RESET"), "");
         std::string c, r;
         EXPECT_EQ(poll(c, r), 1);
       }},
      {"double bus fault", DOUBLE_FAULT, [] {},
       [this] {
         wait_stopped();
         std::string c, r;
         EXPECT_EQ(poll(c, r), 1);
         EXPECT_NE(r.find("Double Bus Fault"), std::string::npos) << r;
       }},
      {"guarded access", GUARD_READ,
       [&] { ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed)); },
       [this] {
         wait_stopped();
         std::string c, r;
         EXPECT_EQ(poll(c, r), 1);
         EXPECT_NE(r.find("Memory Guarded Access"), std::string::npos) << r;
       }},
      {"write protect", WRITE_LOOP,
       [&] { ASSERT_TRUE(map_set_range(SPACE_ANY, WRITE_PAGE, WRITE_PAGE + 0xFFF, ATTR_RO, failed)); },
       [this] {
         wait_stopped();
         std::string c, r;
         EXPECT_EQ(poll(c, r), 1);
         EXPECT_NE(r.find("Memory Write Protect"), std::string::npos) << r;
       }},
  };
  for (const Case& c : cases) {
    reset_stub_table();
    c.setup();
    // The double bus fault leaves an odd stack pointer, and the next GO would be refused without
    // this.
    set_reg(REG_SSP, 0x8000);
    EXPECT_EQ(stub("STUB 2000 GO"), "") << c.what;
    set_reg(REG_PC, c.start);
    EXPECT_EQ(run(go_command, "GO"), "") << c.what;
    // The last three programs stop by themselves and may have done so already. The opcode is still
    // there in that case, because it stays until `end` handles the stop.
    EXPECT_EQ(raw_word(UNREACHED), STUB_OPCODE) << c.what << ": in memory while it runs";
    c.end();
    EXPECT_FALSE(is_running()) << c.what;
    EXPECT_EQ(raw_word(UNREACHED), USER_LOOP_WORD) << c.what;
    EXPECT_FALSE(stubs_in_memory()) << c.what;
  }
}

// A start that is refused must leave memory as it was, since no stop will follow at which the
// opcodes could be taken out.
TEST_F(StubTest, AFailedGoOrStepLeavesNoOpcodeBehind) {
  EXPECT_EQ(stub("STUB 2000 GO"), "");
  set_reg(REG_PC, COUNT_LOOP + 1);
  EXPECT_EQ(run(go_command, "GO"), "EMU : User program 'PC' error.\n");
  EXPECT_EQ(raw_word(UNREACHED), USER_LOOP_WORD);
  EXPECT_EQ(run(step_command, "STEP"), "EMU : User program 'PC' error.\n");
  EXPECT_EQ(raw_word(UNREACHED), USER_LOOP_WORD);
  // The PC is made good again so that the start gets as far as the stack check.
  set_reg(REG_PC, COUNT_LOOP);
  set_reg(REG_SSP, 0x8001);
  EXPECT_EQ(run(go_command, "GO"), "EMU : User program stack pointer error.\n");
  EXPECT_EQ(raw_word(UNREACHED), USER_LOOP_WORD);
  EXPECT_FALSE(stubs_in_memory());
}

TEST_F(StubTest, StepShowsTheUsersInstructionAndStopsAtTheStub) {
  EXPECT_EQ(stub("STUB 1004 GO"), "");
  set_reg(REG_PC, COUNT_LOOP);
  // STEP executes one instruction and shows the next: the MOVEQ at 1000 runs and the line for 1002
  // appears. The second step therefore shows 1004 before the stub there has been executed.
  EXPECT_NE(run(step_command, "STEP").find("SP:001002                   MOVEQ.L #$01,D1"), std::string::npos);
  std::string shown = run(step_command, "STEP");
  EXPECT_NE(shown.find("SP:001004                   ADDQ.L  #1,D0"), std::string::npos)
      << "the step display reads the user's word at the stub: " << shown;
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280) << "and STEP took the opcode out when it ended";
  EXPECT_EQ(run(step_command, "STEP"), "") << "the step at the stub stops without a display";
  std::string text, report;
  // The third step runs into the opcode and leaves a pending stop. Poll treats it as it would
  // after GO: the command is returned, the PC moves past the ADDQ and D0 stays 0.
  ASSERT_EQ(poll(text, report), 1);
  EXPECT_EQ(text, "GO");
  EXPECT_EQ(report, "");
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP + 6);
  EXPECT_EQ(reg(REG_D0), 0u);
}

TEST_F(StubTest, ForceAccessWhileRunningSeesAndChangesTheUsersWord) {
  EXPECT_EQ(stub("STUB 2000 GO"), "");
  EXPECT_EQ(run(go_command, "GO SP:1000"), "");
  uint16_t word = 0;
  EXPECT_EQ(read_memory(SPACE_SP, UNREACHED, 1, 2, &word, false), 0u) << "refused without FOrce";
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  // `raw_word` goes to the monitor directly, so it shows the opcode that the access layer hides.
  EXPECT_EQ(raw_word(UNREACHED), STUB_OPCODE);

  force_setting = true;
  EXPECT_EQ(shown_word(UNREACHED), USER_LOOP_WORD);
  uint16_t data_word = 0;
  EXPECT_EQ(read_memory(SPACE_SD, UNREACHED, 1, 2, &data_word, true), 1u);
  EXPECT_EQ(data_word, USER_LOOP_WORD) << "a data-space read of the same memory too";
  uint8_t low_byte = 0;
  // The user's word is 0x5282 and the odd address holds its low byte, so hiding the opcode has to
  // work for part of a word too.
  EXPECT_EQ(read_memory(SPACE_SD, UNREACHED + 1, 1, 1, &low_byte, true), 1u);
  EXPECT_EQ(low_byte, 0x82) << "a byte inside the stub word too";
  EXPECT_TRUE(is_running()) << "the FOrce access restarted the program";
  EXPECT_EQ(raw_word(UNREACHED), STUB_OPCODE) << "and the stub is back in place";

  const uint16_t changed = 0x5283;
  // The write must reach the word kept for the stub, not just memory: after it the opcode is back
  // in place, while a normal read gives 0x5283. At the stop that newer word is the one written
  // back.
  EXPECT_EQ(write_memory(SPACE_SP, UNREACHED, 1, 2, &changed, true, true), 1u);
  EXPECT_EQ(raw_word(UNREACHED), STUB_OPCODE);
  EXPECT_EQ(shown_word(UNREACHED), changed);
  EXPECT_EQ(run(stop_command, "STOP"), "");
  std::string text, report;
  ASSERT_EQ(poll(text, report), 1);
  EXPECT_EQ(raw_word(UNREACHED), changed) << "the user's new word stays, not the one saved at GO";
}

// The S bit chooses between stubs at one address: 1 gives A and 0 gives B. If that space has no
// stub the other one is tried, so 0x3000 with S at 1 finds D. The top byte of the PC does not
// count, as the 68000 has 24 address bits: 0x01001000 is taken as 0x001000. A stub that is OFF
// gives no command.
TEST_F(StubTest, TheStopAddressFindsItsStub) {
  ASSERT_TRUE(define_stub(0x1000, SPACE_SP, "A"));
  ASSERT_TRUE(define_stub(0x1000, SPACE_UP, "B"));
  ASSERT_TRUE(define_stub(0x2000, SPACE_SP, "C"));
  find_stub(0x2000, SPACE_SP)->state = STUB_OFF;
  ASSERT_TRUE(define_stub(0x3000, SPACE_UP, "D"));
  struct Case {
    uint32_t pc;
    int s_bit;
    const char* command;  // null: none
  } cases[] = {
      {0x1000, 1, "A"},     {0x1000, 0, "B"}, {0x01001000, 1, "A"}, {0x01001000, 0, "B"},
      {0x2000, 1, nullptr}, {0x3000, 1, "D"}, {0x3002, 0, nullptr}, {0x0FFE, 1, nullptr},
  };
  for (const Case& c : cases) {
    // The lookup reads the S bit from the register, not from its arguments, so it has to be set
    // before the call.
    set_reg(REG_S, static_cast<uint32_t>(c.s_bit));
    std::string text = "unchanged";
    bool found = stub_command_at(c.pc, text);
    EXPECT_EQ(found, c.command != nullptr) << std::hex << c.pc << " S=" << c.s_bit;
    if (c.command) {
      EXPECT_EQ(text, c.command) << std::hex << c.pc << " S=" << c.s_bit;
    }
  }
}

}  // namespace
