// The analysis units inside the whole board: programmed through board_out,
// fed by the real CPU running a program, read back through board_in.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sim_board/analysis_host.h"
#include "tests/sim_board/board_core_host.h"

namespace {

using namespace ahost;

class AnalysisOnBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    g_board_ports = true;
    power_up_units();
  }
  void TearDown() override { g_board_ports = false; }

  // A fresh board, with the units as the debugger starts them.
  void power_up_units() {
    ASSERT_TRUE(board_test::power_up(host));
    init_units();
    g_shadow.emuctl = host.emuctl;
    coverage_init();
  }
  // A program at 0x400, to start there in supervisor mode.
  void load_at_400(const std::vector<uint16_t>& words) {
    ASSERT_EQ(host.write_words(6, 0x400, words), 0);
    ASSERT_TRUE(host.write_register(31, 0x2700));
    ASSERT_TRUE(host.write_register(18, 0x8000));
    ASSERT_TRUE(host.write_register(19, 0x400));
  }
  // MOVEQ #0,D0; loop: ADDQ.L #1,D0; CMPI.L #3,D0; BNE.S loop; NOP; BRA.S *
  void load_program() { load_at_400({0x7000, 0x5280, 0x0C80, 0x0000, 0x0003, 0x66F6, 0x4E71, 0x60FE}); }
  void go() {
    trace_clear();
    perf_restart();
    prepare_run();
    ASSERT_TRUE(host.start_run());
  }
  // Runs until the program stops on a break of channel 1, then asks the
  // event trace where the channel hit.
  void run_to_break_on_channel_1(uint32_t& address, int& channel) {
    go();
    host.run_for(200);
    ASSERT_FALSE(host.is_running());
    EXPECT_EQ(board_in(0x114) & 0x0F, 0x02);
    ASSERT_TRUE(event_search(board_in(0x114) & 0x0F, &address, &channel));
  }

  board_test::Host host;
};

TEST_F(AnalysisOnBoard, BreakTraceAndEventSearch) {
  load_program();
  Event nop;
  nop.start = nop.end = 0x40C;
  nop.fc = FC_SP;
  program_channel(1, nop, USE_BREAK);
  // The NOP word is first fetched as prefetch behind the taken BNE; the
  // event trace leads the host's search to that fetch.
  uint32_t address = 0;
  int channel = -1;
  run_to_break_on_channel_1(address, channel);
  if (HasFatalFailure()) return;
  EXPECT_EQ(address, 0x40Cu);
  EXPECT_EQ(channel, 1);
  // In the trace memory that fetch is a program read of the NOP opcode.
  TraceState st = trace_open();
  ASSERT_GT(st.count, 4u);
  bool seen = false;
  for (unsigned n = 1; n <= st.count && !seen; ++n) {
    const TraceRecord r = trace_read(st, n);
    if (r.address == 0x40C) {
      seen = true;
      EXPECT_EQ(r.data, 0x4E71);
      EXPECT_EQ(r.fc, 6);
      EXPECT_EQ(r.type, 1);
      EXPECT_EQ(r.flags & 0x0F, 0x0D);  // channel 1 matched
    }
  }
  EXPECT_TRUE(seen);
  trace_close(st);
}

TEST_F(AnalysisOnBoard, FreeRunningLoopFillsTraceCoverageAndTimers) {
  load_program();
  coverage_program_unit(0, FC_SP, 0x00, ST_ANY);
  go();
  host.run_for(1000);
  EXPECT_TRUE(host.is_running());  // parked in BRA.S *
  host.stop_pulse();
  ASSERT_TRUE(host.wait_stopped());
  // Every word of the program was fetched, nothing beyond the BRA's prefetch.
  for (uint16_t a = 0x400; a <= 0x410; a += 2) EXPECT_TRUE(coverage_flag(0, a)) << std::hex << a;
  EXPECT_FALSE(coverage_flag(0, 0x412));
  // The newest frames: BRA.S * refilling its queue, opcode then prefetch.
  TraceState st = trace_open();
  ASSERT_GT(st.count, 8u);
  bool opcode_seen = false, prefetch_seen = false;
  for (unsigned n = 1; n <= 6; ++n) {
    const TraceRecord r = trace_read(st, n);
    EXPECT_TRUE(r.address == 0x40E || r.address == 0x410) << std::hex << r.address;
    opcode_seen |= r.address == 0x40E && r.data == 0x60FE;
    prefetch_seen |= r.address == 0x410;
  }
  EXPECT_TRUE(opcode_seen);
  EXPECT_TRUE(prefetch_seen);
  trace_close(st);
  // The total timer saw the run: about 1000 us plus the port accesses of the stop.
  const double total = perf_elapsed(0);
  EXPECT_GE(total, 1000.0);
  EXPECT_LT(total, 1100.0);
  EXPECT_EQ(perf_elapsed(1), 0.0);
}

// What the units hold after a run: both traces and the coverage of the
// program's words and of the words it writes.
struct UnitsAfterRun {
  std::vector<TraceRecord> trace;
  std::vector<EvFrame> event_trace;
  std::vector<bool> covered;
};

// A channel whose address range takes in the whole program but whose data
// compare no cycle meets sends every fetch past the address map to the
// channels, which turn it down; the data cycles take the inline path. The
// units must come out exactly as with the same event far from the program.
TEST_F(AnalysisOnBoard, EventTurnedDownByItsDataLeavesTheUnitsAsOneFarAway) {
  auto run_with = [&](const Event& ev, UnitsAfterRun& out) {
    power_up_units();
    // MOVEQ #0,D0; LEA $1000,A0; loop: ADDQ.L #1,D0; MOVE.W D0,(A0)+;
    // CMPI.L #20,D0; BNE.S loop; NOP; BRA.S *
    load_at_400({0x7000, 0x41F8, 0x1000, 0x5280, 0x30C0, 0x0C80, 0x0000, 0x0014, 0x66F4, 0x4E71, 0x60FE});
    if (HasFatalFailure()) return;
    coverage_program_unit(0, FC_ANY, 0x00, ST_ANY);
    program_channel(1, ev, USE_BREAK);
    go();
    host.run_for(300);
    ASSERT_TRUE(host.is_running());  // parked in BRA.S *
    host.stop_pulse();
    ASSERT_TRUE(host.wait_stopped());
    const TraceState st = trace_open();
    for (unsigned n = 1; n <= st.count; ++n) out.trace.push_back(trace_read(st, n));
    trace_close(st);
    for (uint16_t i = 0; i < 2048; ++i) out.event_trace.push_back(evtrace_frame(i));
    for (uint16_t a = 0x400; a <= 0x418; a += 2) out.covered.push_back(coverage_flag(0, a));
    for (uint16_t a = 0x1000; a <= 0x102A; a += 2) out.covered.push_back(coverage_flag(0, a));
  };
  Event over_code;
  over_code.start = 0x400;
  over_code.end = 0x417;
  over_code.data_low = over_code.data_high = 0xA5C3;  // no word of the program
  Event far_away = over_code;
  far_away.start = far_away.end = 0xFF0000;
  UnitsAfterRun turned_down, far;
  run_with(over_code, turned_down);
  if (HasFatalFailure()) return;
  run_with(far_away, far);
  if (HasFatalFailure()) return;
  ASSERT_GT(far.trace.size(), 100u);
  EXPECT_TRUE(turned_down.trace == far.trace);
  EXPECT_TRUE(turned_down.event_trace == far.event_trace);
  EXPECT_EQ(turned_down.covered, far.covered);
  // Every word of the program was fetched, nothing beyond the BRA's
  // prefetch; the loop wrote its 20 words, and none past them.
  EXPECT_TRUE(far.covered[0] && far.covered[11]);
  EXPECT_FALSE(far.covered[12]);
  EXPECT_TRUE(far.covered[13] && far.covered[13 + 19]);
  EXPECT_FALSE(far.covered[13 + 20]);
}

TEST_F(AnalysisOnBoard, HistoryBreakStopsTheProgramWithTheHistoryBit) {
  load_program();
  Event nop;
  nop.start = nop.end = 0x40C;
  program_channel(2, nop, USE_HIST_END);
  set_length(true, 3);
  set_emuctl_bit(0x80, true);  // HISTBRK
  host.emuctl = g_shadow.emuctl;
  go();
  host.run_for(200);
  ASSERT_FALSE(host.is_running());
  EXPECT_EQ(board_in(0x115) & 0x40, 0x40);
  EXPECT_EQ(board_in(0x114) & 0x0F, 0);  // no break channel hit
  // The end frame (trigger mark) is the fourth newest: three more followed.
  TraceState st = trace_open();
  const TraceRecord end = trace_read(st, 4);
  EXPECT_EQ(end.address, 0x40Cu);
  EXPECT_EQ(end.flags & 0x10, 0x10);
  EXPECT_EQ(trace_read(st, 1).flags & 0x10, 0);
  trace_close(st);
  // The next run starts with the history bit clear; without HISTBRK the
  // next end of recording leaves it clear.
  set_emuctl_bit(0x80, false);
  host.emuctl = g_shadow.emuctl;
  go();
  host.run_for(200);
  EXPECT_TRUE(host.is_running());
  EXPECT_EQ(board_in(0x115) & 0x40, 0);
}

// The bus keeps the pages where no channel can hit as quiet and feeds their
// cycles to the traces and coverage without a channel lookup. Whatever can
// make such a page hit must end that: a hit that arms another channel in the
// middle of a run, and tables programmed while the program runs.
TEST_F(AnalysisOnBoard, ChannelArmedByAHitBreaksOnThePageItsProgramRunsIn) {
  // MOVEQ #0,D0; loop: ADDQ.L #1,D0; CMPI.L #3,D0; BNE.S loop;
  // MOVE.W D0,$2000.W; NOP; NOP; NOP; BRA.S *
  ASSERT_EQ(host.write_words(6, 0x400,
                             {0x7000, 0x5280, 0x0C80, 0x0000, 0x0003, 0x66F6, 0x31C0, 0x2000, 0x4E71, 0x4E71,
                              0x4E71, 0x60FE}),
            0);
  ASSERT_TRUE(host.write_register(31, 0x2700));
  ASSERT_TRUE(host.write_register(18, 0x8000));
  ASSERT_TRUE(host.write_register(19, 0x400));
  Event store;
  store.start = store.end = 0x2000;
  program_channel(0, store, USE_SEQUENCE);
  Event third_nop;  // armed by the store, on the page the loop has run in
  third_nop.start = third_nop.end = 0x414;
  third_nop.fc = FC_SP;
  third_nop.predecessor = 0;
  program_channel(1, third_nop, USE_BREAK);
  uint32_t address = 0;
  int channel = -1;
  run_to_break_on_channel_1(address, channel);
  if (HasFatalFailure()) return;
  EXPECT_EQ(address, 0x414u);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(host.read_word(5, 0x2000), 3);
}

TEST_F(AnalysisOnBoard, TablesProgrammedWhileTheProgramRunsTakeEffect) {
  load_program();
  go();
  host.run_for(200);
  ASSERT_TRUE(host.is_running());  // parked in BRA.S * at 0x40E
  coverage_program_unit(1, FC_SP, 0x00, ST_ANY);
  host.run_for(50);
  EXPECT_TRUE(host.is_running());
  EXPECT_TRUE(coverage_flag(1, 0x40E));
  EXPECT_FALSE(coverage_flag(1, 0x400));  // run before the unit was set up
  Event bra;
  bra.start = bra.end = 0x40E;
  bra.fc = FC_SP;
  program_channel(2, bra, USE_BREAK);
  host.run_for(50);
  ASSERT_FALSE(host.is_running());
  EXPECT_EQ(board_in(0x114) & 0x0F, 0x04);
}

}  // namespace
