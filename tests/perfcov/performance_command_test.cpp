// PERFORMANCE through its handler on the simulated board: the start and
// end events it sets and clears, the results of a run, and every malformed
// form reporting its error and changing nothing.
#include <string>

#include "events/performance_unit.h"
#include "tests/events/event_fixture.h"

namespace {

class PerformanceCommandTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    ASSERT_EQ(run("EVENT A ADDRESS = 1000"), 1);
    ASSERT_EQ(run("EVENT B ADDRESS = 2008"), 1);
    screen.clear();
  }
  // A loop of known length at 1000: MOVE.W #n,D0 (8 clocks); SUBQ.W #1,D0
  // (4); BNE.S back (10 taken, 8 not); NOP; then BRA.S to itself.
  static void put_counting_loop(uint16_t n) {
    put_words(0x1000, {0x303C, n, 0x5340, 0x66FC, 0x4E71, 0x60FE});
  }
  // The P column of every event, and the channels in use.
  std::string state() {
    std::string marks;
    for (const char* name : {"A", "B"}) {
      const SymbolEntry* e = event(name);
      marks += std::string(name) + "=" + std::to_string(e->performance) + " ";
    }
    return marks + std::to_string(channels_used());
  }
};

TEST_F(PerformanceCommandTest, StartAndEndEventsAreSetAndCleared) {
  EXPECT_EQ(run("PERFORMANCE Start = A End = B"), 1);
  EXPECT_EQ(state(), "A=1 B=2 2");
  EXPECT_EQ(output_of("PERFORMANCE"),
            " No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n"
            "&1    $$       A               -- 001000  -- ---- ---- ----  --  -- - - - S -\n"
            "&2    $$       B               -- 002008  -- ---- ---- ----  --  -- - - - E -\n");
  EXPECT_EQ(output_of("PERFORMANCE /SHOW"), output_of("ESHOW /PER"));
  // OFF takes a start away only from a start event.
  EXPECT_EQ(run("PERFORMANCE S = B OFF"), 1);
  EXPECT_EQ(state(), "A=1 B=2 2");
  EXPECT_EQ(run("PERF /SET s = A off e = B OFF"), 1);
  EXPECT_EQ(state(), "A=0 B=0 0");
  // ON is the default and may be written; an end replaces a start.
  EXPECT_EQ(run("PERFORMANCE End = A ON"), 1);
  EXPECT_EQ(state(), "A=2 B=0 1");
  EXPECT_EQ(run("PERFORMANCE Start = A"), 1);
  EXPECT_EQ(state(), "A=1 B=0 1");
  // A later group of the same kind wins.
  EXPECT_EQ(run("PERFORMANCE Start = B Start = A OFF"), 1);
  EXPECT_EQ(state(), "A=0 B=0 0");
}

TEST_F(PerformanceCommandTest, MalformedFormsReportTheirErrorAndChangeNothing) {
  ASSERT_EQ(run("PERFORMANCE Start = A"), 1);
  const std::string before = state();
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"PERFORMANCE /X", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"PERFORMANCE /", "EMU : Qualifier \"\" is incorrect - Check syntax.\n"},
      {"PERFORMANCE /DISPLAY X", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE /D /S", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE /SHOW A", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE /SET", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE Start", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE Start =", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE Start A B", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE Begin = A", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE = A", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE End = B Start", "EMU : No such parameter \"Start\" - Check syntax.\n"},
      {"PERFORMANCE End = B Start =", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE Start = NOSUCH", "EMU : \"NOSUCH\" is not an event - Re-enter or define first.\n"},
      {"PERFORMANCE End = B Start = LOOP", "EMU : \"LOOP\" is not an event - Re-enter or define first.\n"},
      {"PERFORMANCE End = B MAYBE", "EMU : No such parameter \"MAYBE\" - Check syntax.\n"},
      {"PERFORMANCE End = B O", "EMU : No such parameter \"O\" - Check syntax.\n"},
      {"PERFORMANCE End = B ON X", "EMU : Syntax error - Re-enter command.\n"},
      {"PERFORMANCE End = B End", "EMU : No such parameter \"End\" - Check syntax.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(output_of(c.line), c.message);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(PerformanceCommandTest, AChannelFailureIsReportedAndTheNextEventTaken) {
  // Three channels hold breaks and A's start the fourth: B's end finds no
  // channel, and the settings stay as they were.
  ASSERT_EQ(run("BREAK 30000"), 1);
  ASSERT_EQ(run("BREAK 40000"), 1);
  ASSERT_EQ(run("BREAK 50000"), 1);
  ASSERT_EQ(run("PERFORMANCE Start = A"), 1);
  EXPECT_EQ(output_of("PERFORMANCE End = B"),
            "EMU : Reached maximum definitions on this event - Redefine that event point.\n");
  EXPECT_EQ(state(), "A=1 B=0 4");
}

TEST_F(PerformanceCommandTest, TheResultsOfARunAndTheirRestartAtTheNextGo) {
  put_counting_loop(3000);
  ASSERT_EQ(run("EDELETE *"), 1);
  ASSERT_EQ(run("EVENT LOOP ADDRESS = 1004"), 1);  // the loop's SUBQ
  ASSERT_EQ(run("EVENT DONE ADDRESS = 100A"), 1);  // the BRA.S after it
  ASSERT_EQ(run("PERFORMANCE Start = LOOP End = DONE"), 1);
  ASSERT_EQ(run("BREAK 100A"), 1);
  set_reg(19, 0x1000);
  ASSERT_EQ(run("GO"), 1);
  wait_for_break();
  const PerformanceFigures f = read_performance_figures();
  // 8 + 2999 x 14 + 12 clocks up to the NOP at 8 MHz: about 5250 us.
  EXPECT_NEAR(f.total, (8 + 2999 * 14 + 12 + 4) / 8.0, 2);
  EXPECT_EQ(f.occurrences, 1);
  EXPECT_LT(f.duration, f.total);
  EXPECT_NEAR(f.duration, 2999 * 14 / 8.0, 4);
  // The next GO starts from nothing: stopped at once, nothing has happened.
  ASSERT_EQ(run("BREAK 100A = OFF"), 1);
  set_reg(19, 0x100C);
  put_words(0x100C, {0x60FE});
  ASSERT_EQ(run("GO"), 1);
  ASSERT_EQ(run("STOP"), 1);
  wait_for_break();
  const PerformanceFigures g = read_performance_figures();
  EXPECT_EQ(g.occurrences, 0);
  EXPECT_EQ(g.duration, 0);
  EXPECT_LT(g.total, f.total);
  const std::string shown = output_of("PERFORMANCE /DISPLAY");
  EXPECT_NE(shown.find("Average Time              = ----H: --M: --S: ------US\n"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Time Percentage           =                    0.00%\n"), std::string::npos) << shown;
}

}  // namespace
