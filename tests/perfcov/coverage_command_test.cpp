// Coverage units and COVERAGE through its handler on the simulated board:
// allocation with its refusals, sharing and release, what a run records,
// the listings, /CLEAR, the units' life across EVENT, EDELETE and LOAD, and
// every malformed form reporting its error and changing nothing.
#include <fstream>
#include <string>

#include "events/coverage_unit.h"
#include "tests/events/event_fixture.h"

namespace {

class CoverageCommandTest : public EventTest {
 protected:
  // At 1000: MOVE.W D0,2010; MOVE.B D0,2021; BRA.S to itself (at 100C).
  static void put_writing_program() {
    put_words(0x1000, {0x33C0, 0x0000, 0x2010, 0x13C0, 0x0000, 0x2021, 0x60FE});
  }
  // Runs the program until it reaches its last instruction.
  void run_program() {
    put_writing_program();
    ASSERT_EQ(run("BREAK 100C"), 1);
    set_reg(19, 0x1000);
    ASSERT_EQ(run("GO"), 1);
    wait_for_break();
    ASSERT_EQ(run("BREAK 100C = OFF"), 1);
    screen.clear();
  }
  // The units (references, function code, page), the events in use, the
  // coverage status, and the C column of every event.
  std::string state() {
    std::string text;
    for (const CoverageUnitRecord& u : g_coverage.unit)
      text += std::to_string(u.references) + "/" + std::to_string(u.function_code) + "/" +
              std::to_string(u.page) + " ";
    text +=
        "in_use=" + std::to_string(g_coverage.in_use) + " status=" + std::to_string(g_coverage.status) + " ";
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
      text += std::string(e->name) + ":" + std::to_string(e->coverage_unit) + " ";
    return text;
  }
};

TEST_F(CoverageCommandTest, AllocationRefusesWhatAUnitCannotWatch) {
  ASSERT_EQ(run("EVENT MASKED ADDRESS = 12X4"), 1);
  ASSERT_EQ(run("EVENT ACROSS ADDRESS = 0FFF0 10010"), 1);
  ASSERT_EQ(run("EVENT CPU ADDRESS = 1000 10FF STATUS = IA"), 1);
  ASSERT_EQ(run("EVENT READS ADDRESS = 2000 20FF STATUS = MR"), 1);
  EXPECT_EQ(output_of("COVERAGE MASKED = ON"), "EMU : \"MASKED\" can't be a don't care address!\n");
  EXPECT_EQ(output_of("COVERAGE ACROSS = ON"),
            "EMU : \"ACROSS\" is out of the \"COVERAGE\" address range.\n");
  EXPECT_EQ(output_of("COVERAGE CPU = ON"), "");
  EXPECT_EQ(output_of("COVERAGE READS = ON"), "EMU : Coverage status busy \"READS\".\n");
  EXPECT_EQ(state(),
            "1/0/0 0/255/0 0/255/0 0/255/0 in_use=1 status=9 CPU:0 MASKED:255 READS:255 ACROSS:255 ");
  // Once the last unit is given back, another status may take them.
  EXPECT_EQ(output_of("COVERAGE CPU = OFF"), "");
  EXPECT_EQ(output_of("COVERAGE READS = ON"), "");
  EXPECT_EQ(state(),
            "1/0/0 0/255/0 0/255/0 0/255/0 in_use=1 status=4 CPU:255 MASKED:255 READS:0 ACROSS:255 ");
}

TEST_F(CoverageCommandTest, EventsOfOnePageAndFunctionCodeShareAUnitUntilAllAreGone) {
  for (const char* line :
       {"EVENT A ADDRESS = 1000 10FF", "EVENT B ADDRESS = 2000 20FF", "EVENT C ADDRESS = 11000 110FF",
        "EVENT D ADDRESS = SP:3000 30FF", "EVENT E ADDRESS = 21000 210FF", "EVENT F ADDRESS = 31000 310FF"})
    ASSERT_EQ(run(line), 1) << line;
  EXPECT_EQ(output_of("COVERAGE A = ON"), "");
  EXPECT_EQ(output_of("COVERAGE B = ON"), "");
  EXPECT_EQ(output_of("COVERAGE B = ON"), "") << "a second ON keeps the unit it has";
  EXPECT_EQ(output_of("COVERAGE C = ON"), "");
  EXPECT_EQ(output_of("COVERAGE D = ON"), "") << "another function code, another unit";
  EXPECT_EQ(output_of("COVERAGE E = ON"), "");
  EXPECT_EQ(output_of("COVERAGE F = ON"), "EMU : No more \"COVERAGE\" memory available for \"F\".\n");
  EXPECT_EQ(state(), "2/0/0 1/0/1 1/6/0 1/0/2 in_use=5 status=0 A:0 B:0 D:2 C:1 E:3 F:255 ");
  EXPECT_EQ(output_of("COVERAGE A = OFF"), "");
  EXPECT_EQ(output_of("COVERAGE A = OFF"), "") << "an event without a unit: nothing to give back";
  EXPECT_EQ(state(), "1/0/0 1/0/1 1/6/0 1/0/2 in_use=4 status=0 A:255 B:0 D:2 C:1 E:3 F:255 ");
  EXPECT_EQ(output_of("COVERAGE B = OFF"), "");
  EXPECT_EQ(output_of("COVERAGE F = ON"), "") << "the freed unit is taken";
  EXPECT_EQ(state(), "1/0/3 1/0/1 1/6/0 1/0/2 in_use=4 status=0 A:255 B:255 D:2 C:1 E:3 F:0 ");
  // A wildcard name ties every event it matches; each refusal is reported.
  EXPECT_EQ(output_of("COVERAGE * = OFF"), "");
  EXPECT_EQ(state(),
            "0/255/0 0/255/0 0/255/0 0/255/0 in_use=0 status=0 A:255 B:255 D:255 C:255 E:255 F:255 ");
}

TEST_F(CoverageCommandTest, ARunRecordsTheWordsAccessedAndTheListingsShowThem) {
  ASSERT_EQ(run("EVENT DATA ADDRESS = 2000 203F STATUS = MW"), 1);
  ASSERT_EQ(run("EVENT HALF ADDRESS = 2010 2011"), 1);
  ASSERT_EQ(run("COVERAGE DATA = ON"), 1);
  EXPECT_EQ(output_of("COVERAGE HALF = ON"), "EMU : Coverage status busy \"HALF\".\n");
  ASSERT_EQ(run("EVENT HALF STATUS = MW"), 1);
  ASSERT_EQ(run("COVERAGE HALF = ON"), 1);
  // The program runs in supervisor state: its writes are SD cycles.
  ASSERT_EQ(run("EVENT USER ADDRESS = UD:2000 203F STATUS = MW"), 1);
  ASSERT_EQ(run("COVERAGE USER = ON"), 1);
  run_program();
  // The word write and the odd byte write: both bytes of each word count.
  EXPECT_EQ(output_of("COVERAGE DATA"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&1    $$       DATA            -- 002000 00203F MW   -    6.25%\n");
  EXPECT_EQ(output_of("COVERAGE"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&1    $$       DATA            -- 002000 00203F MW   -    6.25%\n"
            "&3    $$       USER            UD 002000 00203F MW   -    0.00%\n"
            "&2    $$       HALF            -- 002010 002011 MW   *  100.00%\n");
  ASSERT_EQ(run("EDELETE USER"), 1);
  const std::string blanks(50, ' ');
  EXPECT_EQ(output_of("COVERAGE /DETAIL DATA"),
            " No.   Module   Symbol         FA  Start  End   St     Pass         Unpass\n"
            "&1    $$       DATA            -- 002000 00203F MW               002000-00200F\n" +
                blanks + " 002010-002011 002012-00201F\n" + blanks + " 002020-002021 002022-00203F\n" +
                blanks + "  (  6.25%)     ( 93.75%)\n");
  EXPECT_EQ(output_of("COVERAGE /PASS"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&2    $$       HALF            -- 002010 002011 MW   *  100.00%\n");
  EXPECT_EQ(output_of("COVERAGE /U"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&1    $$       DATA            -- 002000 00203F MW   -    6.25%\n");
  EXPECT_EQ(output_of("COVERAGE /U /P HALF"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&2    $$       HALF            -- 002010 002011 MW   *  100.00%\n")
      << "the last of /PASS and /UNPASS wins";
  EXPECT_EQ(output_of("COVERAGE /PASS DATA"), "") << "nothing to show is no error";
  // /CLEAR keeps the units and their events.
  const std::string units = state();
  EXPECT_EQ(output_of("COVERAGE /CLEAR"), "");
  EXPECT_EQ(state(), units);
  EXPECT_EQ(output_of("COV"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&1    $$       DATA            -- 002000 00203F MW   -    0.00%\n"
            "&2    $$       HALF            -- 002010 002011 MW   -    0.00%\n");
}

TEST_F(CoverageCommandTest, ListingsThatFindNothingToShow) {
  EXPECT_EQ(output_of("COVERAGE"), "EMU : I can't find that symbol.\n");
  ASSERT_EQ(run("EVENT DATA ADDRESS = 2000 203F"), 1);
  EXPECT_EQ(output_of("COVERAGE"), "EMU : I don't have any \"COVERAGE\" memory allocated!\n");
  EXPECT_EQ(output_of("COVERAGE DATA"), "EMU : \"DATA\" is not allocated as \"COVERAGE\" memory.\n");
  EXPECT_EQ(output_of("COVERAGE NOSUCH"), "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n");
  EXPECT_EQ(output_of("COVERAGE NOSUCH = ON"),
            "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n");
}

TEST_F(CoverageCommandTest, MalformedFormsReportTheirErrorAndChangeNothing) {
  ASSERT_EQ(run("EVENT DATA ADDRESS = 2000 203F"), 1);
  ASSERT_EQ(run("EVENT MORE ADDRESS = 3000 303F"), 1);
  ASSERT_EQ(run("COVERAGE DATA = ON"), 1);
  const std::string before = state();
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"COVERAGE /X", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"COVERAGE /", "EMU : Qualifier \"\" is incorrect - Check syntax.\n"},
      {"COVERAGE /DETAIL /Q DATA", "EMU : Qualifier \"Q\" is incorrect - Check syntax.\n"},
      {"COVERAGE /CLEAR DATA", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /CLEAR MORE = ON", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE DATA MORE", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE =", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE ON", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE = ON X", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE X ON", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE = MAYBE", "EMU : No such parameter \"MAYBE\" - Check syntax.\n"},
      {"COVERAGE MORE = O", "EMU : No such parameter \"O\" - Check syntax.\n"},
      {"COVERAGE DATA /DETAIL", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE MORE", "EMU : \"MORE\" is not allocated as \"COVERAGE\" memory.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(output_of(c.line), c.message);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(CoverageCommandTest, UnitsFollowTheirEventsThroughEventEdeleteAndLoad) {
  ASSERT_EQ(run("EVENT A ADDRESS = 1000 10FF"), 1);
  ASSERT_EQ(run("EVENT B ADDRESS = 1200 12FF"), 1);
  ASSERT_EQ(run("COVERAGE * = ON"), 1);
  EXPECT_EQ(state(), "2/0/0 0/255/0 0/255/0 0/255/0 in_use=2 status=0 A:0 B:0 ");
  // A moved event leaves its unit and takes one in its new page.
  ASSERT_EQ(run("EVENT B ADDRESS = 21200 212FF"), 1);
  EXPECT_EQ(state(), "1/0/0 1/0/2 0/255/0 0/255/0 in_use=2 status=0 A:0 B:1 ");
  // A status that the units do not record: the event loses its unit (and,
  // as any event whose programming fails, its uses).
  ASSERT_EQ(run("BREAK B"), 1);
  EXPECT_EQ(output_of("EVENT B STATUS = MW"), "EMU : Coverage status busy \"B\".\n");
  EXPECT_EQ(state(), "1/0/0 0/255/0 0/255/0 0/255/0 in_use=1 status=0 A:0 B:255 ");
  EXPECT_EQ(event("B")->break_use, 0);
  ASSERT_EQ(run("EVENT B STATUS = --"), 1);
  ASSERT_EQ(run("COVERAGE B = ON"), 1);
  // The end of a LOAD ties every event again.
  std::ofstream("prog.sym") << "$$prog\n main $00001000\n";
  ASSERT_EQ(run("LOAD prog.sym"), 1);
  EXPECT_EQ(state(), "1/0/0 1/0/2 0/255/0 0/255/0 in_use=2 status=0 A:0 main:255 B:1 ");
  // EDELETE gives a unit back; EDELETE * frees them all.
  ASSERT_EQ(run("EDELETE A"), 1);
  EXPECT_EQ(state(), "0/255/0 1/0/2 0/255/0 0/255/0 in_use=1 status=0 main:255 B:1 ");
  ASSERT_EQ(run("EDELETE *"), 1);
  EXPECT_EQ(state(), "0/255/0 0/255/0 0/255/0 0/255/0 in_use=0 status=0 ");
}

TEST_F(CoverageCommandTest, AUnitTakenForAnotherPageStartsWithoutTheOldPagesRecord) {
  ASSERT_EQ(run("EVENT DATA ADDRESS = 2000 203F STATUS = MW"), 1);
  ASSERT_EQ(run("EVENT OTHER ADDRESS = 12000 1203F STATUS = MW"), 1);
  ASSERT_EQ(run("EVENT AGAIN ADDRESS = 2000 203F STATUS = MW"), 1);
  ASSERT_EQ(run("COVERAGE DATA = ON"), 1);
  run_program();
  ASSERT_EQ(run("COVERAGE DATA = OFF"), 1);
  // The freed unit goes on watching its page until it is taken again; the
  // program writes 2010 and 2021 once more.
  run_program();
  ASSERT_EQ(run("COVERAGE OTHER = ON"), 1);
  EXPECT_EQ(output_of("COVERAGE OTHER"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&2    $$       OTHER           -- 012000 01203F MW   -    0.00%\n");
  // A unit of the old page keeps what it recorded there, taken again by an
  // event of that page after the other one has left.
  ASSERT_EQ(run("COVERAGE OTHER = OFF"), 1);
  ASSERT_EQ(run("COVERAGE DATA = ON"), 1);
  run_program();
  ASSERT_EQ(run("COVERAGE DATA = OFF"), 1);
  ASSERT_EQ(run("COVERAGE AGAIN = ON"), 1);
  EXPECT_EQ(output_of("COVERAGE AGAIN"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&3    $$       AGAIN           -- 002000 00203F MW   -    6.25%\n");
}

TEST_F(CoverageCommandTest, TheFirstFetchesAfterAResetAreTheUserProgramsCycles) {
  put_words(0, {0x0000, 0x8000, 0x0000, 0x1000});  // reset vectors: SSP 8000, PC 1000
  put_writing_program();
  ASSERT_EQ(run("EVENT CODE ADDRESS = 1000 100F STATUS = MR"), 1);
  ASSERT_EQ(run("COVERAGE CODE = ON"), 1);
  ASSERT_EQ(run("RESET"), 1);
  EXPECT_EQ(output_of("COVERAGE CODE"),
            " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n"
            "&1    $$       CODE            -- 001000 00100F MR   -    0.00%\n")
      << "the reset reads the vectors as the monitor does";
  ASSERT_EQ(run("STEP"), 1);
  const std::string blanks(50, ' ');
  // The MOVE.W's three words and the two the queue holds after it.
  EXPECT_EQ(output_of("COVERAGE /DETAIL CODE"),
            " No.   Module   Symbol         FA  Start  End   St     Pass         Unpass\n"
            "&1    $$       CODE            -- 001000 00100F MR 001000-001009 00100A-00100F\n" +
                blanks + "  ( 62.50%)     ( 37.50%)\n");
}

}  // namespace
