// GO, STEP, STOP, RESET and ICERESET on the simulated board, with what
// each shows on the screen.
#include <string>
#include <vector>

#include "commands/control/run_commands.h"
#include "shell/keys.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/run_engine.h"
#include "target/target_access.h"
#include "tests/run_control/run_fixture.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST_F(RunTest, GoStartAddressSetsPcAndState) {
  struct Case {
    const char* line;
    bool runs;
    int s_bit;  // -1: unchanged from the 1 it had
  } cases[] = {
      {"GO SD:1000", false, 1}, {"GO UD:1000", false, 1}, {"GO D:1000", false, 1},
      {"GO UP:2000", true, 0},  {"GO U:2000", true, 0},   {"GO SP:1000", true, 1},
      {"GO S:1000", true, 1},   {"GO 1000", true, 1},     {"GO P:1000", true, 1},
  };
  for (const Case& c : cases) {
    set_reg(REG_S, 1);
    set_reg(REG_PC, 0x3000);
    std::string shown = run(go_command, c.line);
    if (!c.runs) {
      EXPECT_EQ(shown, "EMU : User program 'PC' error.\n") << c.line;
      EXPECT_FALSE(is_running()) << c.line;
      EXPECT_EQ(reg(REG_PC), 0x1000u) << c.line << ": the PC is written all the same";
      continue;
    }
    EXPECT_EQ(shown, "") << c.line;
    EXPECT_TRUE(is_running()) << c.line;
    ASSERT_TRUE(stop_run());
    std::string command, report;
    ASSERT_EQ(poll(command, report), 1);
    EXPECT_EQ(reg(REG_S), static_cast<uint32_t>(c.s_bit)) << c.line;
    uint32_t pc = reg(REG_PC);
    uint32_t start = c.s_bit ? COUNT_LOOP : USER_LOOP;
    EXPECT_TRUE(pc >= start && pc < start + 0x10) << c.line << " stopped at " << std::hex << pc;
    std::vector<std::string> lines = lines_of(report);
    ASSERT_GE(lines.size(), 2u) << report;
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 3), c.s_bit ? "SP:" : "UP:") << report;
  }
}

TEST_F(RunTest, GoRefusals) {
  EXPECT_EQ(run(go_command, "GO /XYZ"), "EMU : Qualifier \"XYZ\" is incorrect - Check syntax.\n");
  EXPECT_EQ(run(go_command, "GO 1001"), "EMU : User program 'PC' error.\n");
  EXPECT_FALSE(is_running());
  // With no event subsystem to make the temporary break events, a break
  // address cannot be had and nothing starts.
  EXPECT_EQ(run(go_command, "GO 1000 1004"), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_FALSE(is_running());
  EXPECT_EQ(run(go_command, "GO 1000"), "");
  EXPECT_EQ(run(go_command, "GO"), "EMU : Emulation in progress - Type \"STOP\" first.\n");
}

// Temporary break events as the event subsystem makes them.
std::vector<std::string> created, deleted;
bool refuse_next = false;
bool create_break(const std::string& name, uint32_t, uint8_t) {
  if (refuse_next) return false;
  created.push_back(name);
  return true;
}
void delete_break(const std::string& name) { deleted.push_back(name); }

TEST_F(RunTest, GoTemporaryBreaks) {
  run_engine_hooks.create_temp_break = create_break;
  run_engine_hooks.delete_temp_break = delete_break;
  created.clear();
  deleted.clear();
  refuse_next = false;
  EXPECT_EQ(run(go_command, "GO 1000 2000 3000 4000"), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_EQ(created, (std::vector<std::string>{"$$.002000", "$$.003000"}));
  EXPECT_EQ(deleted, (std::vector<std::string>{"$$.003000", "$$.002000"})) << "newest first";
  EXPECT_EQ(temp_break_count(), 0);
  EXPECT_FALSE(is_running());

  created.clear();
  deleted.clear();
  EXPECT_EQ(run(go_command, "GO SP:1000 UP:1008"), "");
  EXPECT_EQ(created, (std::vector<std::string>{"$$.UP:001008"}));
  EXPECT_EQ(temp_break_count(), 1);
  ASSERT_TRUE(stop_run());
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_EQ(deleted, created) << "a stop removes the temporary breaks";
  EXPECT_EQ(temp_break_count(), 0);

  // A failed start removes them too.
  created.clear();
  deleted.clear();
  set_reg(REG_SSP, 0x8001);
  EXPECT_EQ(run(go_command, "GO 1000 1008"), "EMU : User program stack pointer error.\n");
  EXPECT_EQ(deleted, created);
  EXPECT_EQ(temp_break_count(), 0);
}

// A shown step: the register display (three lines on a 68000) and the
// instruction line.
struct ShownStep {
  bool full;
  std::string instruction;
};
std::vector<ShownStep> shown_steps(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  std::vector<ShownStep> steps;
  for (size_t i = 0; i + 3 < lines.size(); i += 4) {
    EXPECT_EQ(lines[i].rfind("D0-7 ", 0), 0u) << text;
    bool full = (lines[i] + lines[i + 1] + lines[i + 2]).find("........") == std::string::npos;
    steps.push_back({full, lines[i + 3]});
  }
  EXPECT_EQ(lines.size() % 4, 0u) << text;
  return steps;
}

int trace_clears = 0, performance_clears = 0;

TEST_F(RunTest, ContinueKeepsTraceAndCounters) {
  run_engine_hooks.clear_trace = [] { ++trace_clears; };
  run_engine_hooks.clear_performance = [] { ++performance_clears; };
  trace_clears = performance_clears = 0;
  struct Case {
    int16_t (*handler)(int16_t, char**);
    const char* line;
    int clears;
  } cases[] = {
      {go_command, "GO", 1},         {go_command, "GO /CONTINUE", 0}, {go_command, "GO /C SP:1000", 0},
      {go_command, "GO SP:1000", 1}, {step_command, "STEP", 1},       {step_command, "STEP /J", 1},
  };
  for (const Case& c : cases) {
    int before = trace_clears;
    run(c.handler, c.line);
    EXPECT_EQ(trace_clears - before, c.clears) << c.line;
    EXPECT_EQ(performance_clears, trace_clears) << c.line;
    if (is_running()) {
      ASSERT_TRUE(stop_run());
    }
    std::string command, report;
    poll(command, report);
  }
}

TEST_F(RunTest, StepShowsEachStep) {
  std::vector<ShownStep> steps = shown_steps(run(step_command, "STEP 3"));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].instruction, "SP:001002                   MOVEQ.L #$01,D1");
  EXPECT_EQ(steps[1].instruction, "SP:001004                   ADDQ.L  #1,D0");
  EXPECT_EQ(steps[2].instruction, "SP:001006                   ADD.L   D1,D0");
  EXPECT_FALSE(is_running());
  EXPECT_FALSE(run_is_pending()) << "the steps were handled by STEP itself";
  EXPECT_EQ(reg(REG_D0), 1u);
  EXPECT_EQ(board_shadow(ports::EMUCTL) & EMUCTL_STOPREQ, 0) << "step mode is off again";

  steps = shown_steps(run(step_command, "STEP"));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].instruction, "SP:001008                   NOP");
  EXPECT_TRUE(steps[0].full) << "every STEP starts with the full display";
}

TEST_F(RunTest, StepDisplayRhythm) {
  std::vector<ShownStep> steps = shown_steps(run(step_command, "STEP 12"));
  ASSERT_EQ(steps.size(), 12u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].full, i == 0 || i == 6) << "step " << i + 1;
  // The compact display shows what the step changed.
  // NOP and BRA leave D0 alone, ADDQ adds 1 to the 6 it held.
  std::string text = run(step_command, "STEP 3");
  EXPECT_EQ(lines_of(text)[4], "D0-7 ........ ........ ........ ........ ........ ........ ........ ........")
      << text;
  EXPECT_EQ(lines_of(text)[8], "D0-7 00000007 ........ ........ ........ ........ ........ ........ ........")
      << text;
}

TEST_F(RunTest, StepJumpShowsOnlyStopsBeforeFlowChanges) {
  std::vector<ShownStep> steps = shown_steps(run(step_command, "STEP /JUMP 2"));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].instruction, "SP:00100A                   BRA.S   $001004");
  EXPECT_EQ(steps[1].instruction, "SP:00100A                   BRA.S   $001004");
  EXPECT_TRUE(steps[0].full);
  EXPECT_FALSE(steps[1].full);
  EXPECT_EQ(reg(REG_PC), 0x100Au);
  EXPECT_EQ(reg(REG_D0), 2u * 2u) << "two rounds of the loop ran";
}

TEST_F(RunTest, StepEndlessEndsAtABreakCause) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  set_reg(REG_PC, GUARD_READ);
  std::vector<ShownStep> steps = shown_steps(run(step_command, "STEP $"));
  ASSERT_EQ(steps.size(), 2u) << "the step that made the guarded access is not shown";
  EXPECT_EQ(steps[0].instruction, "SP:003102                   ADDQ.L  #1,D3");
  EXPECT_EQ(steps[1].instruction, "SP:003104                   MOVE.L  $005000.W,D3");
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1) << "the stop that ended STEP is reported by the poll";
  EXPECT_NE(report.find("<Memory Guarded Access Break>\n"), std::string::npos) << report;
}

TEST_F(RunTest, StepCountIsSignedAndTestedAfterTheStep) {
  // From GUARD_READ the third step makes a guarded access and ends any
  // longer stepping, so a count that is taken as large shows two steps.
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  struct Case {
    const char* line;
    size_t shown;
  } cases[] = {
      {"STEP -1", 1},          // negative: one step
      {"STEP 4294967295", 1},  // 2^32 - 1 is -1 as a signed count
      {"STEP 2147483648", 1},  // 2^31: the lowest negative count
      {"STEP 80000000H", 1},   // the same in hexadecimal
      {"STEP 0", 1},           // the count is tested after the step
      {"STEP 2147483647", 2},  // the highest count is still a count
  };
  for (const Case& c : cases) {
    set_reg(REG_PC, GUARD_READ);
    std::string text = run(step_command, c.line);
    EXPECT_EQ(shown_steps(text).size(), c.shown) << c.line << "\n" << text;
    std::string command, report;
    poll(command, report);  // the guarded access of the longer ones
    EXPECT_FALSE(is_running()) << c.line;
  }
  // With /JUMP a step that is not shown is tested the same way: from the
  // BRA of USER_LOOP one step lands on the ADDQ, not in front of a flow
  // change, and a count of 0 or below ends the stepping there.
  for (const char* line : {"STEP /JUMP 0", "STEP /JUMP -1", "STEP /JUMP 4294967295"}) {
    set_reg(REG_PC, USER_LOOP + 2);
    EXPECT_EQ(run(step_command, line), "") << line;
    EXPECT_EQ(reg(REG_PC), USER_LOOP) << line << ": one step";
  }
}

TEST_F(RunTest, StepRefusals) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"STEP /X", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"STEP 1 2", "EMU : Syntax error - Re-enter command.\n"},
      {"STEP /JUMP 1 2", "EMU : Syntax error - Re-enter command.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(step_command, c.line), c.shown) << c.line;
  EXPECT_EQ(run(step_command, "STEP XYZ").rfind("EMU : ", 0), 0u);
  set_reg(REG_PC, 0x1001);
  EXPECT_EQ(run(step_command, "STEP"), "EMU : User program 'PC' error.\n");
  EXPECT_EQ(board_shadow(ports::EMUCTL) & EMUCTL_STOPREQ, 0) << "step mode is off after a failed start";
  set_reg(REG_PC, COUNT_LOOP);
  EXPECT_EQ(run(go_command, "GO"), "");
  EXPECT_EQ(run(step_command, "STEP"), "EMU : Emulation in progress - Type \"STOP\" first.\n");
}

TEST_F(RunTest, StopCommand) {
  EXPECT_EQ(run(stop_command, "STOP"), "** \"STOP\" what? - I haven't begun anything\n");
  EXPECT_EQ(run(stop_command, "STOP NOW"), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_EQ(run(go_command, "GO"), "");
  EXPECT_EQ(run(stop_command, "STOP"), "");
  EXPECT_FALSE(is_running());
  std::string command, report;
  EXPECT_EQ(poll(command, report), 1);
}

TEST_F(RunTest, ResetAndIcereset) {
  EXPECT_EQ(run(reset_command, "RESET X"), "EMU : Syntax error - Re-enter command.\n");
  put_words(0, {0x0000, 0x7000, 0x0000, 0x2000});
  EXPECT_EQ(run(reset_command, "RESET"), "");
  EXPECT_EQ(reg(REG_SSP), 0x7000u);
  EXPECT_EQ(reg(REG_PC), 0x2000u);

  EXPECT_EQ(run(icereset_command, "ICERESET X"), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_EQ(run(go_command, "GO"), "");
  EXPECT_EQ(run(icereset_command, "ICERESET"), "");
  EXPECT_FALSE(is_running());
  std::string command, report;
  EXPECT_EQ(poll(command, report), 0) << "ICERESET consumed the stop";
}

TEST_F(RunTest, GoWaitReturnsOnceStopped) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, WRITE_PAGE, WRITE_PAGE + 0xFFF, ATTR_RO, failed));
  EXPECT_EQ(run(go_command, "GO /W SP:3000"), "");
  EXPECT_FALSE(is_running());
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_NE(report.find("<Memory Write Protect Break>\n"), std::string::npos) << report;
}

TEST_F(RunTest, GoWaitLeavesTheKeysOfTheNextLinesAlone) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, WRITE_PAGE, WRITE_PAGE + 0xFFF, ATTR_RO, failed));
  type("REGISTER\r");
  EXPECT_EQ(run(go_command, "GO /W SP:3000"), "");
  EXPECT_FALSE(is_running()) << "the wait lasted until the stop";
  EXPECT_EQ(read_key(), 'R') << "the next line is still there";
}

// With scripted input a wait on a program that never stops ends at an ESC
// in the input (which it takes) or at the end of the input; the program
// goes on running.
TEST_F(RunTest, GoWaitOnAProgramThatNeverStopsEndsAtEscOrEndOfInput) {
  type("\x1bR");
  EXPECT_EQ(run(go_command, "GO /WAIT SP:2000"), "");
  EXPECT_TRUE(is_running());
  EXPECT_EQ(read_key(), 'R') << "the ESC was taken, the key behind it was not";
  ASSERT_TRUE(stop_run());
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);

  end_input();
  EXPECT_EQ(run(go_command, "GO /WAIT SP:2000"), "");
  EXPECT_TRUE(is_running());
}

TEST_F(RunTest, EndlessAndLongStepsEndAtEscOrEndOfInput) {
  // USER_LOOP is ADDQ.L #1,D2 and a BRA.S back to it.
  struct Case {
    const char* line;
    uint32_t pc;
    const char* keys;  // null: the input has run out
    size_t shown;
    uint32_t d2;  // one ADDQ per round
  } cases[] = {
      {"STEP $", USER_LOOP, "\x1b", 1, 1},            // ESC after the first shown step
      {"STEP 1000000", USER_LOOP, "\x1b", 1, 1},      // a long count the same
      {"STEP /JUMP $", USER_LOOP + 2, "\x1b", 0, 0},  // a step that is not shown looks too
      {"STEP $", USER_LOOP, nullptr, 1, 1},          {"STEP 2000000000", USER_LOOP, nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    set_reg(REG_PC, c.pc);
    set_reg(REG_D0 + 2, 0);
    if (c.keys) {
      type(c.keys);
    } else {
      end_input();
    }
    std::string text = run(step_command, c.line);
    EXPECT_EQ(shown_steps(text).size(), c.shown) << c.line << "\n" << text;
    EXPECT_EQ(reg(REG_D0 + 2), c.d2) << c.line << ": the steps made";
    EXPECT_FALSE(is_running()) << c.line;
    EXPECT_EQ(board_shadow(ports::EMUCTL) & EMUCTL_STOPREQ, 0) << c.line;
  }
}

TEST(StepFlowChange, WiderThanTheEventTest) {
  struct Case {
    uint16_t opcode;
    bool step, event;
  } cases[] = {
      {0x6000, true, false},                         // BRA with a word displacement
      {0x60FE, true, true},   {0x51C8, true, true},  // DBF
      {0x4E40, true, true},   {0x4E4F, true, true},   {0x4E73, true, true},
      {0x4E75, true, true},   {0x4E76, true, true},   {0x4E77, true, true},
      {0x4E90, true, true},   {0x4ED7, true, true},   {0x4EB9, true, false},  // JSR abs.L
      {0x4EF8, true, false},                                                  // JMP abs.W
      {0x4E71, false, false}, {0x4E74, false, false}, {0x5280, false, false},
      {0x50C0, false, false}, {0x4E8F, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_flow_change_for_step(c.opcode), c.step) << std::hex << c.opcode;
    EXPECT_EQ(is_branch_opcode_for_event(c.opcode), c.event) << std::hex << c.opcode;
  }
}

}  // namespace
