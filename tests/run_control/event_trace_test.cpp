// The event-cycle search: the simulated board with its event-trace ports
// and its channel hit bits replaced by a hand-made trace, so that each case
// shows exactly the frames it is about.
#include <array>
#include <string>

#include "commands/control/onbreak_table.h"
#include "platform/port_backend.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "target/target_access.h"
#include "tests/run_control/run_fixture.h"

namespace {

// One recorded bus cycle. The low four flag bits are active low, one per channel: a 0 bit means
// that channel matched. The match belongs to the cycle before, so a hit sits in the frame behind
// the event's own frame.
struct Frame {
  uint8_t flags = 0x0F;  // no channel matched, not marked
  uint8_t status = 0;
  uint32_t address = 0;
  uint16_t data = 0;
};

// State behind the replaced ports, shared by the port functions and the tests. Resetting it to
// HandMadeTrace{} empties the buffer and also drops the channel hits, the hold and the dead
// mailbox.
struct HandMadeTrace {
  std::array<Frame, EVENT_TRACE_FRAMES> frame{};
  // Slot behind the newest frame. Until wrapped is set, only the slots below it belong to the run.
  uint16_t pointer = 0;
  bool wrapped = false;
  // Frame selected through ports 0x184 and 0x185; the frame ports 0x18A to 0x18F and reads of
  // 0x189 show this one.
  uint16_t index = 0;
  uint8_t hits = 0;  // EMUSTAT channel bits
  bool held = false;
  bool mailbox_dead = false;  // the monitor never takes or sends a byte
};
HandMadeTrace trace;

// Without this bit a match in the low flag bits is ignored. As an example, a marked hit on channel
// 1 is 0x10 | 0x0D = 0x1D.
constexpr uint8_t MARK = 0x10;
constexpr uint8_t WORD_LANES = 0x00;  // neither byte-lane bit: a word
constexpr uint8_t READ = 0x08;

Frame program_read(uint32_t address, uint16_t data, uint8_t flags = 0x0F) {
  return Frame{flags, static_cast<uint8_t>(WORD_LANES | READ | SPACE_SP), address, data};
}
// Differs from program_read only in the space code, and that is enough for the search to skip the
// prefetch question and count the cycle as executed.
Frame data_read(uint32_t address, uint16_t data, uint8_t flags = 0x0F) {
  return Frame{flags, static_cast<uint8_t>(WORD_LANES | READ | SPACE_SD), address, data};
}
// A marked frame whose match bits show channel k (active low).
uint8_t marked_hit(int k) { return static_cast<uint8_t>(MARK | (0x0F & ~(1 << k))); }

// Stands in for the trace ports and passes other reads on to the simulator, so runs, stops and
// register access still work. The hits are ORed into the simulator's own 0x114 value, which keeps
// its other status bits alive.
uint8_t trace_read(uint16_t port) {
  const Frame& f = trace.frame[trace.index & (EVENT_TRACE_FRAMES - 1)];
  switch (port) {
    case 0x114: return static_cast<uint8_t>(port_backend_sim.read(port) | trace.hits);
    case 0x131:
      if (trace.mailbox_dead) return 0;
      return port_backend_sim.read(port);
    // The address comes out in three bytes with bit 0 as zero: 0x00100C reads as 0C, 10, 00.
    // Frames therefore need even addresses to come back unchanged.
    case 0x189: return static_cast<uint8_t>(f.address & 0xFE);
    case 0x18A: return static_cast<uint8_t>(f.address >> 8);
    case 0x18B: return static_cast<uint8_t>(f.address >> 16);
    case 0x18C: return static_cast<uint8_t>(f.data);
    case 0x18D: return static_cast<uint8_t>(f.data >> 8);
    case 0x18E: return f.status;
    case 0x18F: return f.flags;
    case 0x192: return static_cast<uint8_t>(trace.pointer);
    // The high pointer byte shares its port with the wrap flag in bit 7: pointer 2 after a wrap
    // reads as 02 and 80.
    case 0x193: return static_cast<uint8_t>((trace.pointer >> 8) | (trace.wrapped ? 0x80 : 0));
    default: return port_backend_sim.read(port);
  }
}

// Each index write replaces one half and keeps the other, so the two may come in either order: FE
// to 0x184 and 7 to 0x185 select frame 7FE. These writes and the hold are kept here and do not
// reach the simulator.
void trace_write(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x184: trace.index = static_cast<uint16_t>((trace.index & 0x700) | value); break;
    case 0x185: trace.index = static_cast<uint16_t>((trace.index & 0xFF) | (value & 7) << 8); break;
    case 0x189: trace.held = value & 1; break;
    default: port_backend_sim.write(port, value); break;
  }
}

// The null entries are filled in by SetUp from the simulator's backend, on a copy; this constant
// is not installed as it stands.
const PortBackend trace_backend{"hand-made trace", nullptr, trace_read, trace_write, nullptr, nullptr};

// Runs each test on the simulator with the trace ports swapped in. The backend is installed by
// address, so it is a member that outlives the test body, and TearDown puts the simulator's own
// backend back before the base class cleans up.
class EventTraceTest : public RunTest {
 protected:
  PortBackend backend{};
  void SetUp() override {
    RunTest::SetUp();
    // The trace is global, so frames and hits of the previous test would otherwise still be there.
    trace = HandMadeTrace{};
    backend = trace_backend;
    backend.attach = port_backend_sim.attach;
    backend.spin = port_backend_sim.spin;
    backend.idle = port_backend_sim.idle;
    install_port_backend(&backend);
    set_reg(REG_PC, 0x2000);  // elsewhere than every event address below
  }
  void TearDown() override {
    install_port_backend(&port_backend_sim);
    RunTest::TearDown();
  }
  // Writes the list from slot first on, going round at the end of the buffer, and leaves the
  // pointer behind the last frame. Other slots keep what they held, so a second trace in the same
  // test needs a reset first.
  void frames(uint16_t first, std::initializer_list<Frame> list, bool wrapped = false) {
    uint16_t i = first;
    for (const Frame& f : list) trace.frame[i++ & (EVENT_TRACE_FRAMES - 1)] = f;
    trace.pointer = static_cast<uint16_t>(i & (EVENT_TRACE_FRAMES - 1));
    trace.wrapped = wrapped;
  }
  // Enters a program symbol that breaks on one channel for the addresses start to end. A failed
  // ASSERT here leaves only this helper, not the calling test.
  static void break_event(const char* name, uint32_t start, uint32_t end, int channel) {
    SymbolEntry t = program_symbol_template(start);
    t.end_address = end;
    t.channel_uses[channel] = CHANNEL_BREAK;
    ASSERT_NE(insert_symbol(t, name), nullptr);
  }
};

TEST_F(EventTraceTest, FindsTheCycleAndDecidesWhetherItRan) {
  // The lists are brace-initialised straight into the array, which keeps their frames alive as
  // long as cases. A constructor taking the list would leave it dangling before the loop. In the
  // prefetch case 0x60F8 at 100A branches to 100C - 8 = 1004, and the next fetch is from 1004, so
  // the word at 100C was dropped.
  struct Case {
    const char* what;
    std::initializer_list<Frame> list;
    int channel;
    uint32_t address;
    bool executed;
  } cases[] = {
      {"the next opcode fetch follows it: executed",
       {program_read(0x1000, 0x7000), program_read(0x1002, 0x7201), program_read(0x1004, 0x5280),
        program_read(0x1006, 0xD081, marked_hit(1)), program_read(0x1008, 0x4E71, MARK)},
       1,
       0x1004,
       true},
      {"prefetched behind a taken branch: not executed",
       {program_read(0x100A, 0x60F8), program_read(0x100C, 0x4E71),
        program_read(0x1004, 0x5280, marked_hit(0)), program_read(0x1006, 0xD081, MARK)},
       0,
       0x100C,
       false},
      {"behind an instruction that does not branch: executed",
       {program_read(0x1008, 0x4E71), program_read(0x100C, 0x4E71),
        program_read(0x2000, 0x5282, marked_hit(3))},
       3,
       0x100C,
       true},
      {"a data cycle always counts as executed",
       {program_read(0x100A, 0x60F8), data_read(0x4000, 0x1234), program_read(0x1004, 0x5280, marked_hit(2))},
       2,
       0x4000,
       true},
      {"the trace ends right behind the cycle: executed",
       {program_read(0x100A, 0x60F8), program_read(0x100C, 0x4E71), Frame{marked_hit(0), 0x48, 0, 0}},
       0,
       0x100C,
       true},
  };
  for (const Case& c : cases) {
    trace = HandMadeTrace{};
    frames(0, c.list);
    EventCycle cycle;
    // The status has one bit per channel, counted up from BREAK_CHANNEL0, so channel 3 is that bit
    // shifted left by 3.
    ASSERT_TRUE(find_event_cycle(static_cast<uint16_t>(BREAK_CHANNEL0 << c.channel), cycle)) << c.what;
    EXPECT_EQ(cycle.channel, c.channel) << c.what;
    EXPECT_EQ(cycle.address, c.address) << c.what;
    EXPECT_EQ(cycle.executed, c.executed) << c.what;
    EXPECT_FALSE(trace.held) << "the trace hold is released";
  }
}

TEST_F(EventTraceTest, TheStoppedPcMeansNotExecuted) {
  frames(0, {program_read(0x1002, 0x7201), program_read(0x1004, 0x5280),
             program_read(0x1006, 0xD081, marked_hit(0))});
  // By its frames alone 1004 would count as executed, since 1006 follows it. The PC still pointing
  // at 1004 shows that the instruction has yet to run.
  set_reg(REG_PC, 0x1004);
  EventCycle cycle;
  ASSERT_TRUE(find_event_cycle(BREAK_CHANNEL0, cycle));
  EXPECT_EQ(cycle.address, 0x1004u);
  EXPECT_FALSE(cycle.executed);
}

TEST_F(EventTraceTest, OnlyChannelsOfTheStatusCount) {
  frames(0, {program_read(0x1004, 0x5280), program_read(0x1006, 0xD081, marked_hit(1))});
  EventCycle cycle;
  EXPECT_FALSE(find_event_cycle(BREAK_CHANNEL0, cycle)) << "channel 1 matched, the status names channel 0";
  // Unmarked frames with a match do not count either.
  trace = HandMadeTrace{};
  frames(0, {program_read(0x1004, 0x5280), program_read(0x1006, 0xD081, 0x0E)});
  EXPECT_FALSE(find_event_cycle(BREAK_CHANNEL0, cycle));
  // Of several channels the first marked frame decides, lowest channel first.
  trace = HandMadeTrace{};
  // The flags 0x19 have bits 1 and 2 low, so channels 1 and 2 match in this frame and 1 is taken.
  // Channel 0 is lower but matches one frame later, which shows that frame order comes before
  // channel order.
  frames(0, {program_read(0x1000, 0x7000), program_read(0x1002, 0x7201, static_cast<uint8_t>(MARK | 0x09)),
             program_read(0x1004, 0x5280, marked_hit(0))});
  ASSERT_TRUE(find_event_cycle(static_cast<uint16_t>(BREAK_CHANNEL0 * 0x0F), cycle));
  EXPECT_EQ(cycle.channel, 1);
  EXPECT_EQ(cycle.address, 0x1000u);
}

TEST_F(EventTraceTest, StaleFramesBeforeTheStartAreNotLookedAt) {
  // Frame 7FF holds a branch from some earlier run; the buffer has not
  // wrapped, so it is not part of this one.
  trace.frame[EVENT_TRACE_FRAMES - 1] = program_read(0x100A, 0x60F8);
  // If frame 7FF were taken as the predecessor of 100C, its branch to 1004 would make 100C look
  // prefetched, and executed would be false.
  frames(0, {program_read(0x100C, 0x4E71), program_read(0x1004, 0x5280, marked_hit(0))});
  EventCycle cycle;
  ASSERT_TRUE(find_event_cycle(BREAK_CHANNEL0, cycle));
  EXPECT_EQ(cycle.address, 0x100Cu);
  EXPECT_TRUE(cycle.executed);
}

TEST_F(EventTraceTest, SearchesAcrossTheWrapOfTheBuffer) {
  // The four frames go to slots 7FE, 7FF, 0 and 1. The hit is in slot 0, so stepping back to its
  // cycle has to go round to 7FF.
  frames(EVENT_TRACE_FRAMES - 2,
         {program_read(0x1000, 0x7000), program_read(0x1002, 0x7201),
          program_read(0x1004, 0x5280, marked_hit(2)), program_read(0x1006, 0xD081, MARK)},
         true);
  ASSERT_EQ(trace.pointer, 2);
  EventCycle cycle;
  ASSERT_TRUE(find_event_cycle(BREAK_CHANNEL0 << 2, cycle));
  EXPECT_EQ(cycle.address, 0x1002u);
  EXPECT_TRUE(cycle.executed);
}

TEST_F(EventTraceTest, BreakReportNamesTheEvent) {
  break_event("MAIN.LOOP", 0x100C, 0x100C, 0);
  // Same address as MAIN.LOOP, so only the channel can tell the two apart.
  break_event("MAIN.OTHER", 0x100C, 0x100C, 1);  // breaks on another channel
  frames(0, {program_read(0x100A, 0x60F8), program_read(0x100C, 0x4E71),
             program_read(0x1004, 0x5280, marked_hit(0))});
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  // Raised only after the stop, so that start_run and stop_run see the plain simulator status. The
  // bit has to name the channel of the marked frame, here channel 0.
  trace.hits = 0x01;
  std::string command, report;
  ASSERT_EQ(poll_break(command, report), 1);
  // The tilde marks an event that was fetched but not executed: 100C lies behind the taken branch
  // at 100A.
  EXPECT_EQ(event_name(), "~MAIN.LOOP");
  EXPECT_EQ(event_address(), 0x100Cu);
  EXPECT_NE(report.find("<Event \"~MAIN.LOOP\" Break>\n"), std::string::npos) << report;
}

TEST_F(EventTraceTest, EventFoundByItsRangeAndOnbreakCommand) {
  // The data cycle at 4000 lies inside the range and not at its start, so a search by start
  // address alone would miss the symbol.
  break_event("IO.WINDOW", 0x3FF0, 0x40FF, 2);
  frames(0, {program_read(0x3004, 0x30BC), data_read(0x4000, 0x1234),
             program_read(0x3008, 0x60FA, marked_hit(2))});
  // Returning true with a command makes the poll hand back that command and leave the report
  // empty; false keeps the report.
  run_engine_hooks.onbreak_command = [](const std::string& name, std::string& command) {
    if (name != "IO.WINDOW") return false;
    command = "REGISTER";
    return true;
  };
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  trace.hits = 0x04;
  std::string command, report;
  ASSERT_EQ(poll_break(command, report), 1);
  EXPECT_EQ(event_name(), "IO.WINDOW");
  EXPECT_EQ(command, "REGISTER");
  EXPECT_EQ(report, "");
}

TEST_F(EventTraceTest, EventWithoutAnEntryStillNamesTheCause) {
  // No symbol was entered for 1004, so the cycle is found but has no name to show.
  frames(0, {program_read(0x1004, 0x5280), program_read(0x1006, 0xD081, marked_hit(0))});
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  trace.hits = 0x01;
  std::string command, report;
  ASSERT_EQ(poll_break(command, report), 1);
  EXPECT_EQ(event_name(), "");
  EXPECT_NE(report.find("<Event \"\" Break>\n"), std::string::npos) << report;
  // The next run starts with the name cleared.
  trace.hits = 0;
  ASSERT_TRUE(start_run());
  EXPECT_EQ(event_name(), "");
}

TEST_F(EventTraceTest, StopWhoseRegistersCannotBeReadShowsTheFault) {
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  // Goes dead only after the stop, so that just the register read of the poll fails. The poll
  // still returns 1, because the stop itself did happen.
  trace.mailbox_dead = true;
  // The filler shows that the poll empties the report itself.
  std::string command, report = "x";
  ASSERT_EQ(poll_break(command, report), 1);
  EXPECT_EQ(report, "");
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");

  // The main loop's poll prints the fault in place of the report.
  trace.mailbox_dead = false;
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  trace.mailbox_dead = true;
  // Drops earlier output, since the whole screen is compared below.
  screen.clear();
  ASSERT_EQ(poll_break_for_main_loop(command, report), 1);
  flush_output(1);
  EXPECT_EQ(report, "");
  EXPECT_EQ(screen, "EMU : Target fault - Check interface or power.\n");
}

// The ONBREAK table behind the engine's hook: an entry's command replaces
// the report of an event break whose name it matches.
TEST_F(EventTraceTest, OnbreakEntriesReplaceTheReportOfAMatchingEvent) {
  run_engine_hooks.onbreak_command = onbreak_command_for;
  // The table outlives a test, so it is cleared on entry as well as at the end; a failed ASSERT
  // would skip the last clear.
  clear_onbreak_table();
  break_event("MAIN.LOOP", 0x1004, 0x1004, 1);
  break_event("MAIN.PREFETCHED", 0x100C, 0x100C, 0);
  ASSERT_TRUE(define_onbreak("MAIN.LOOP", "HISTORY /DISASSEMBLE"));
  ASSERT_TRUE(define_onbreak("MAIN.PREFETCHED", "GO"));
  // Definition order matters: the latest matching entry wins. MAIN.LOOP matches the first, third
  // and fourth entries and gets DUMP 1000. A prefetched event is looked up with its tilde, so
  // neither its exact name nor MAIN.* matches.
  ASSERT_TRUE(define_onbreak("MAIN.*", "REGISTER"));
  ASSERT_TRUE(define_onbreak("*.LOOP", "DUMP 1000"));
  ASSERT_TRUE(define_onbreak("IO.*", "STEP"));
  struct Case {
    const char* what;
    std::initializer_list<Frame> list;
    uint8_t hits;
    const char* name;
    const char* command;  // null: the report
  } cases[] = {
      {"executed: the later of the three matching entries",
       {program_read(0x1000, 0x7000), program_read(0x1002, 0x7201), program_read(0x1004, 0x5280),
        program_read(0x1006, 0xD081, marked_hit(1)), program_read(0x1008, 0x4E71, MARK)},
       0x02,
       "MAIN.LOOP",
       "DUMP 1000"},
      {"prefetched: no entry names \"~MAIN.PREFETCHED\"",
       {program_read(0x100A, 0x60F8), program_read(0x100C, 0x4E71),
        program_read(0x1004, 0x5280, marked_hit(0))},
       0x01,
       "~MAIN.PREFETCHED",
       nullptr},
  };
  for (const Case& c : cases) {
    // Also zeroes the hits of the case before, so each run starts without an event pending. The
    // symbols and the table stay for all cases.
    trace = HandMadeTrace{};
    frames(0, c.list);
    ASSERT_TRUE(start_run()) << c.what;
    ASSERT_TRUE(stop_run()) << c.what;
    trace.hits = c.hits;
    std::string command, report;
    ASSERT_EQ(poll_break(command, report), 1) << c.what;
    EXPECT_EQ(event_name(), c.name) << c.what;
    if (c.command) {
      EXPECT_EQ(command, c.command) << c.what;
      EXPECT_EQ(report, "") << c.what;
    } else {
      EXPECT_EQ(command, "") << c.what;
      EXPECT_NE(report.find("<Event \"" + std::string(c.name) + "\" Break>"), std::string::npos) << report;
    }
  }
  // Switched OFF, the later entries give way to the earlier ones.
  find_onbreak("*.LOOP")->state = ONBREAK_OFF;
  // Both later entries must be off: with only *.LOOP off, MAIN.* would still win with REGISTER.
  find_onbreak("MAIN.*")->state = ONBREAK_OFF;
  trace = HandMadeTrace{};
  frames(0, {program_read(0x1004, 0x5280), program_read(0x1006, 0xD081, marked_hit(1))});
  ASSERT_TRUE(start_run());
  ASSERT_TRUE(stop_run());
  trace.hits = 0x02;
  std::string command, report;
  ASSERT_EQ(poll_break(command, report), 1);
  EXPECT_EQ(command, "HISTORY /DISASSEMBLE");
  clear_onbreak_table();
}

}  // namespace
