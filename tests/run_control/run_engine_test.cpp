// The emulation engine on the simulated board: the start checks, the stop
// poll, the break report and its cause line, stubs and the FOrce restart.
#include <string>

#include "commands/control/run_commands.h"
#include "platform/port_backend.h"
#include "shell/errors.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/break_report.h"
#include "target/memory_map.h"
#include "target/run_engine.h"
#include "target/target_access.h"
#include "tests/run_control/run_fixture.h"

namespace {

// The size test comes first because `text.size() - tail.size()` is unsigned and would wrap for a
// tail longer than the text. An empty tail matches whatever the text is.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each row spoils one register and leaves the other two good, so the message tells which check
// refused the start. 0x5010 is even and passes the odd-address test; it fails because the map
// marks 0x5000 to 0x5FFF as ATTR_NO.
TEST_F(RunTest, StartRunRefusesABadPcOrStack) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  struct Case {
    uint32_t pc, ssp, usp;
    const char* error;
  } cases[] = {
      {0x1001, 0x8000, 0x9000, "User program 'PC' error.\n"},
      {GUARD_PAGE + 0x10, 0x8000, 0x9000, "Memory guarded access error at SP:005010.\n"},
      {0x1000, 0x8001, 0x9000, "User program stack pointer error.\n"},
      {0x1000, 0x8000, 0x9001, "User program stack pointer error.\n"},
  };
  for (const Case& c : cases) {
    // Setting the three registers anew in each round keeps a bad value from the row before from
    // causing the next refusal.
    set_reg(REG_SSP, c.ssp);
    set_reg(REG_USP, c.usp);
    set_reg(REG_PC, c.pc);
    EXPECT_FALSE(start_run()) << c.error;
    EXPECT_STREQ(error_text(), c.error);
    EXPECT_FALSE(is_running()) << c.error;
    // A refused start must not count as a pending run either, because no stop will follow for poll
    // to handle.
    EXPECT_FALSE(run_is_pending()) << c.error;
  }
}

// Follows poll through a whole run: 0 before a start, 0 while the program runs, 1 for the stop,
// then 0 again. A caller can therefore keep polling without getting the same break twice.
TEST_F(RunTest, PollHandlesOneStopPerRun) {
  // The strings start as "x" to show that poll empties both even when it returns 0, so a caller
  // never acts on text from an earlier poll.
  std::string command = "x", report = "x";
  EXPECT_EQ(poll(command, report), 0) << "nothing was started";
  EXPECT_TRUE(command.empty() && report.empty());

  ASSERT_TRUE(start_run());
  EXPECT_TRUE(is_running());
  EXPECT_EQ(poll(command, report), 0) << "still running";
  ASSERT_TRUE(stop_run());
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_TRUE(command.empty());
  EXPECT_EQ(break_status(), 0);
  EXPECT_TRUE(ends_with(report, "<Break>\n")) << report;
  std::string line;
  // The line is formatted again from the PC as it stands after the poll, so finding it in the
  // report shows that handling a plain break leaves the PC where the program stopped.
  format_instruction_line(line);
  EXPECT_NE(report.find(line), std::string::npos) << "the report holds the instruction line:\n" << report;
  // Where the stop falls depends on timing, but the program covers 001000 to 00100B, so only the
  // last digit can differ. `rfind` with position 0 is a test for a prefix.
  EXPECT_EQ(line.rfind("SP:00100", 0), 0u) << line;
  EXPECT_EQ(poll(command, report), 0) << "the stop was handled already";
  EXPECT_TRUE(report.empty());
}

// The main loop's poll puts a newline before and after the same report, so a break that arrives at
// the prompt stands apart from what is already on the screen.
TEST_F(RunTest, MainLoopPollFramesTheReport) {
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  std::string command, report;
  ASSERT_EQ(poll_break_for_main_loop(command, report), 1);
  EXPECT_EQ(report.front(), '\n');
  EXPECT_TRUE(ends_with(report, "<Break>\n\n")) << report;
}

TEST_F(RunTest, InstructionLineShowsTheSymbolAndUnreadableCode) {
  set_reg(REG_PC, COUNT_LOOP + 2);
  std::string line;
  format_instruction_line(line);
  EXPECT_EQ(line, "SP:001002                   MOVEQ.L #$01,D1\n");
  // The symbol loses its "MAIN." part and is cut to 15 characters, which leaves START_OF_THE_LO.
  // Without a symbol those 15 columns and the two blanks on either side stay blank, 19 in all, so
  // the instructions line up.
  ASSERT_NE(insert_symbol(program_symbol_template(COUNT_LOOP + 2), "MAIN.START_OF_THE_LOOP"), nullptr);
  format_instruction_line(line);
  EXPECT_EQ(line, "SP:001002  START_OF_THE_LO  MOVEQ.L #$01,D1\n");
  // The S bit picks the space prefix: 1 gives SP and 0 gives UP. It goes back to 1 below because
  // the later expected lines begin with SP.
  set_reg(REG_S, 0);
  format_instruction_line(line);
  EXPECT_EQ(line, "UP:001002  START_OF_THE_LO  MOVEQ.L #$01,D1\n") << "the PC is shown in program space";
  set_reg(REG_S, 1);

  // The PC in a guarded page: its words cannot be read.
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  set_reg(REG_PC, GUARD_PAGE);
  format_instruction_line(line);
  EXPECT_EQ(line, "SP:005000                   ****\n");

  // An instruction cut off by the end of readable memory.
  put_words(GUARD_PAGE - 2, {0x303C});  // MOVE.W #imm,D0 needs a second word
  // The opcode at 004FFE can be read; its second word would be at 005000, inside the guarded page.
  // A partly readable instruction shows the same stars as one with no readable word.
  set_reg(REG_PC, GUARD_PAGE - 2);
  format_instruction_line(line);
  EXPECT_EQ(line, "SP:004FFE                   ****\n");
}

// A plain TEST is enough, since the line is built from the status bits and the name alone. Status
// 0 gives the bare "<Break>", an event keeps its quotes even when its name is empty, and causes
// that occur together share one line in a fixed order. The last row sets the low eleven bits and
// still names each cause once.
TEST(CauseLine, NamesEveryCauseInItsOrder) {
  struct Case {
    uint16_t status;
    const char* name;
    const char* line;
  } cases[] = {
      {0, "", "<Break>\n"},
      {BREAK_GUARDED | BREAK_TIMEOUT, "", "<Memory Guarded Access Memory Timeout Break>\n"},
      {BREAK_WRITE_PROTECT, "", "<Memory Write Protect Break>\n"},
      {BREAK_EVENT | BREAK_CHANNEL0, "MAIN.LOOP", "<Event \"MAIN.LOOP\" Break>\n"},
      {BREAK_EVENT | (BREAK_CHANNEL0 << 2), "", "<Event \"\" Break>\n"},
      {0x07FF, "~A.B",
       "<Event \"~A.B\" Memory Guarded Access Memory Write Protect Stub Memory Timeout Double Bus Fault "
       "History Break>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_cause_line(c.status, c.name), c.line) << c.status;
}

TEST_F(RunTest, WriteProtectBreakWithFaultBreakOn) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, WRITE_PAGE, WRITE_PAGE + 0xFFF, ATTR_RO, failed));
  set_reg(REG_PC, WRITE_LOOP);
  ASSERT_TRUE(start_run());
  wait_stopped();
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  // The loop writes at 003004 and branches back from 003008. The break takes effect after the
  // write instruction, so the report shows the BRA.S that comes next and not the MOVE that broke
  // the rule.
  EXPECT_EQ(break_status(), BREAK_WRITE_PROTECT);
  EXPECT_TRUE(ends_with(report, "BRA.S   $003004\n<Memory Write Protect Break>\n")) << report;

  // With fault break off the write is dropped and the loop runs on.
  ASSERT_TRUE(set_option('H', 0));
  set_reg(REG_PC, WRITE_LOOP);
  ASSERT_TRUE(start_run());
  // Twenty idle turns give the simulated board time to go round the loop, so a break caused by the
  // write would show up here.
  for (int i = 0; i < 20; ++i) port_idle(0);
  EXPECT_TRUE(is_running());
  // The program stores 0x1234 and `word` starts as 0xFFFF, so reading 0 shows both that the read
  // took place and that the write never reached memory. The stop must come first, because a read
  // without force is refused while the program runs.
  uint16_t word = 0xFFFF;
  ASSERT_TRUE(stop_run());
  ASSERT_EQ(read_memory(SPACE_SD, WRITE_PAGE, 1, 2, &word, false), 1u);
  EXPECT_EQ(word, 0);
}

// The program loads the odd address 0x1001 into A7 and executes TRAP #0. Stacking the exception
// frame at an odd address faults, and so does stacking the frame for that fault, which halts the
// CPU. No PC is known then, hence the stars in the address column.
TEST_F(RunTest, DoubleBusFaultIsReportedAndRecovered) {
  set_reg(REG_PC, DOUBLE_FAULT);
  ASSERT_TRUE(start_run());
  wait_stopped();
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_TRUE(ends_with(report, "**:******                   ****\n<Double Bus Fault Break>\n")) << report;
  // The monitor took the CPU back: its registers answer as at the halt.
  EXPECT_EQ(reg(REG_A7), 0x1001u);
  // The odd stack keeps the next start from running...
  EXPECT_FALSE(start_run());
  EXPECT_STREQ(error_text(), "User program stack pointer error.\n");
  // ...until a reset reloads it from the vectors.
  put_words(0, {0x0000, 0x8000, 0x0000, 0x1000});
  // The reset takes the stack pointer from the long word at 0 (0x00008000) and the PC from the one
  // at 4 (0x00001000), so the next start passes both checks and runs the count loop.
  cpu_reset_pulse();
  EXPECT_EQ(reg(REG_SSP), 0x8000u);
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  ASSERT_EQ(poll(command, report), 1);
  // The double bus fault must not linger in the status: this second run was stopped by hand and
  // its line names no cause.
  EXPECT_TRUE(ends_with(report, "<Break>\n")) << report;
}

TEST_F(RunTest, GuardedAccessAndTimeoutShareOneCauseLine) {
  // The default target has RAM up to 0FFFFF only: a read above it times
  // out and takes the bus error, whose handler then reads a guarded page.
  put_words(0x3300, {0x2639, 0x0010, 0x0000});  // MOVE.L $100000,D3
  // The branch to itself keeps the CPU inside the handler until the guarded-access break stops it,
  // so it cannot run on into whatever follows.
  put_words(0x3310, {0x2638, 0x5000, 0x60FE});  // MOVE.L $5000,D3; BRA.S *
  put_words(0x0008, {0x0000, 0x3310});          // bus error vector
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  set_reg(REG_PC, 0x3300);
  ASSERT_TRUE(start_run());
  wait_stopped();
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  // The timeout alone does not stop the program; the guarded read in the handler does. The timeout
  // is still noted at that moment, so one stop carries both causes.
  EXPECT_TRUE(ends_with(report, "<Memory Guarded Access Memory Timeout Break>\n")) << report;
  EXPECT_FALSE(timeout_occurred()) << "the timeout flag was cleared";
}

// A stub stands in for the instruction at 001004; its command runs in
// place of a report and the stubbed instruction is skipped.
struct StubFixture {
  // The hook functions have no object to work on, so the word that install saves for restore lives
  // in statics. The counters outlast a test and must be zeroed before use.
  static inline uint16_t saved = 0;
  static inline int installs = 0, restores = 0;
  static bool install() {
    ++installs;
    // The user's word is saved before the opcode goes in; in the other order the opcode itself
    // would be saved. If the read fails, nothing is planted and the install reports failure.
    if (read_memory(SPACE_SP, COUNT_LOOP + 4, 1, 2, &saved, false) != 1) return false;
    uint16_t stub = 0x4848;
    set_stub_mode(1);
    return write_memory(SPACE_SP, COUNT_LOOP + 4, 1, 2, &stub, true, false) == 1;
  }
  static void restore() {
    ++restores;
    write_memory(SPACE_SP, COUNT_LOOP + 4, 1, 2, &saved, true, false);
  }
  // Answers true only for the planted address. For another PC it returns false and leaves `text`
  // alone.
  static bool command(uint32_t pc, std::string& text) {
    if (pc != COUNT_LOOP + 4) return false;
    text = "GO";
    return true;
  }
};

TEST_F(RunTest, StubRunsItsCommandAndSkipsTheInstruction) {
  run_engine_hooks.install_stubs = StubFixture::install;
  run_engine_hooks.restore_stubs = StubFixture::restore;
  run_engine_hooks.stub_command = StubFixture::command;
  StubFixture::installs = StubFixture::restores = 0;
  // From 001000 the two MOVEQ run and the third instruction is the stub, so GO /WAIT comes back
  // with the stop still unhandled. The poll below fetches the command, moves the PC from 001004 to
  // 001006 and leaves the report empty.
  EXPECT_EQ(run(go_command, "GO /WAIT SP:1000"), "");
  std::string command, report;
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_EQ(command, "GO");
  EXPECT_EQ(report, "");
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP + 6) << "the one-word ADDQ under the stub is skipped";
  EXPECT_EQ(reg(REG_D0), 0u) << "and not executed";
  EXPECT_EQ(StubFixture::installs, 1);
  EXPECT_EQ(StubFixture::restores, 1);
  uint16_t word = 0;
  ASSERT_EQ(read_memory(SPACE_SP, COUNT_LOOP + 4, 1, 2, &word, false), 1u);
  EXPECT_EQ(word, 0x5280) << "the original instruction is back";

  // Without a stub at the PC the stop is reported with its cause.
  run_engine_hooks.stub_command = nullptr;
  // The install hook is still set, so the program stops at the same place; with no one to supply a
  // command, the poll falls back to the ordinary report.
  EXPECT_EQ(run(go_command, "GO /WAIT SP:1000"), "");
  ASSERT_EQ(poll(command, report), 1);
  EXPECT_TRUE(ends_with(report, "<Stub Break>\n")) << report;
}

// A forced read stops the running program, reads, and starts it again through the restart hook.
// That short stop must not look like a break: the run is still pending afterwards and poll has
// nothing to handle.
TEST_F(RunTest, ForceAccessRestartsTheRun) {
  ASSERT_EQ(target_access_hooks.restart_user_program, &restart_after_force);
  force_setting = true;
  ASSERT_TRUE(start_run());
  uint16_t word = 0;
  EXPECT_EQ(read_memory(SPACE_SP, COUNT_LOOP, 1, 2, &word, force_setting), 1u);
  EXPECT_EQ(word, 0x7000);
  EXPECT_TRUE(is_running());
  EXPECT_TRUE(run_is_pending());
  std::string command, report;
  EXPECT_EQ(poll(command, report), 0);
}

}  // namespace
