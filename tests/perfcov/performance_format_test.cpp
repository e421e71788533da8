// The performance figures without a board: the elapsed count of a timer
// from its latched counters, the time text and the five result lines.
#include <gtest/gtest.h>

#include <string>

#include "events/performance_format.h"

namespace {

// Each counter starts at 0xFFFF and counts down, so w0, w1 and w2 are 0xFFFF minus the latched
// values, and the count is w0 + 65535 * w1 + 65535 * 65535 * w2. Where a lower w is 0xFFFE, the
// next counter has already clocked and that clock is taken back: {0x0001, 0xFFFD, 0xFFFF} has w0 =
// 65534 and w1 = 2, which counts as 1, giving 65534 + 65535 = 131069.
TEST(PerformanceFormat, ElapsedCountFromTheLatchedCounters) {
  struct Case {
    TimerCounts counts;
    double count;
    const char* what;
  };
  const Case cases[] = {
      {{0xFFFF, 0xFFFF, 0xFFFF}, 0, "just restarted"},
      {{0xFF9B, 0xFFFF, 0xFFFF}, 100, "counter 0 alone"},
      {{0x0002, 0xFFFF, 0xFFFF}, 65533, "counter 0 one before its output edge"},
      {{0x0001, 0xFFFE, 0xFFFF}, 65534, "w0 = 0xFFFE: counter 1 already clocked, taken back"},
      {{0xFFFF, 0xFFFE, 0xFFFF}, 65535, "counter 0 reloaded: one period of 65535"},
      {{0xFFFE, 0xFFFE, 0xFFFF}, 65536, "w0 below w1: the subtraction borrows from w1"},
      {{0x0001, 0xFFFD, 0xFFFF}, 131069, "w0 = 0xFFFE in the second period"},
      {{0x082F, 0x220F, 0xFFFF}, 3723500000.0, "3723.5 seconds"},
      {{0xFFFF, 0x0001, 0xFFFE}, 4294770690.0, "c1 = 1: counter 2 already clocked, taken back"},
      {{0xFFFA, 0x0001, 0xFFFE}, 4294770695.0, "c1 = 1 with counter 0 running"},
      {{0x0001, 0x0001, 0xFFFE}, 4294770689.0, "c1 = 1 and w0 = 0xFFFE at once"},
      {{0x0001, 0xFFFF, 0xFFFE}, 4294836224.0, "w0 = 0xFFFE just after counter 1 reloaded"},
      {{0xFFFF, 0xFFFF, 0xFFFE}, 4294836225.0, "one full period of counter 1: 65535 x 65535"},
      {{0xFFFE, 0xFFFF, 0xFFFE}, 4294836226.0, "past it"},
      {{0x0AD7, 0x52D6, 0xFFFE}, 7200000000.0, "two hours: counter 2 clocked once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact comparison of doubles holds here because the expected counts are whole numbers far
    // below 2^53.
    EXPECT_EQ(elapsed_count(c.counts), c.count);
  }
}

// The rows sit on the carries between fields: 59999999 is the last microsecond of a minute and
// 60000000 the first of the next. The 9999 hour row fills the four places of the hour field.
TEST(PerformanceFormat, TimeTextSplitsHoursMinutesSecondsAndMicroseconds) {
  struct Case {
    double microseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "   0H:  0M:  0S: 000000"},
      {3723500000.0, "   1H:  2M:  3S: 500000"},  // 3723.5 s
      {26285, "   0H:  0M:  0S: 026285"},
      {59999999, "   0H:  0M: 59S: 999999"},
      {60000000, "   0H:  1M:  0S: 000000"},
      {1999999.7, "   0H:  0M:  2S: 000000"},  // rounded before it is split: never "1S: 1000000"
      {5251.4, "   0H:  0M:  0S: 005251"},
      {35999999999.0, "   9H: 59M: 59S: 999999"},
      {9999.0 * 3600000000.0, "9999H:  0M:  0S: 000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = time_text(c.microseconds);
    EXPECT_EQ(text, c.text);
    // The width is fixed at 23 characters, 6 for the hours, 5 each for minutes and seconds and 7
    // for the microseconds, so the result lines stay aligned.
    EXPECT_EQ(text.size(), 23u);
  }
}

// Joins the lines in order, so one comparison covers their text, their sequence and their line
// ends.
std::string joined(const PerformanceFigures& f) {
  std::string text;
  for (const std::string& line : performance_lines(f)) text += line;
  return text;
}

// The figures are total, event duration and occurrences. The average is 26257 / 5 = 5251.4, shown
// as 005251, and the percentage is 26257 / 26285 = 99.89.
TEST(PerformanceFormat, ResultLinesOfARunWithIntervals) {
  EXPECT_EQ(joined({26285, 26257, 5}),
            "Total Emulation Time      =    0H:  0M:  0S: 026285US\n"
            "Number of Event Occurence =                       5\n"
            "Time   of Event Duration  =    0H:  0M:  0S: 026257US\n"
            "Average Time              =    0H:  0M:  0S: 005251US\n"
            "Time Percentage           =                   99.89%\n");
}

// With no occurrence there is nothing to divide by, so the average is dashed; the percentage still
// has a total of 1500 and shows 0.00.
TEST(PerformanceFormat, NoOccurrenceShowsTheDashedAverage) {
  EXPECT_EQ(joined({1500, 0, 0}),
            "Total Emulation Time      =    0H:  0M:  0S: 001500US\n"
            "Number of Event Occurence =                       0\n"
            "Time   of Event Duration  =    0H:  0M:  0S: 000000US\n"
            "Average Time              = ----H: --M: --S: ------US\n"
            "Time Percentage           =                    0.00%\n");
}

// The limit applies before the derived figures: the average is 3723.5 s / 2 = 1861.75 s, or 31M 1S
// 750000, where 4000 s would give 33M 20S and a percentage above 100.
TEST(PerformanceFormat, ADurationAboveTheTotalIsTheTotal) {
  EXPECT_EQ(joined({3723500000.0, 4000000000.0, 2}),
            "Total Emulation Time      =    1H:  2M:  3S: 500000US\n"
            "Number of Event Occurence =                       2\n"
            "Time   of Event Duration  =    1H:  2M:  3S: 500000US\n"
            "Average Time              =    0H: 31M:  1S: 750000US\n"
            "Time Percentage           =                  100.00%\n");
}

TEST(PerformanceFormat, NoTotalShowsTheDashedPercentage) {
  const auto lines = performance_lines({0, 0, 0});
  EXPECT_EQ(lines[3], "Average Time              = ----H: --M: --S: ------US\n");
  EXPECT_EQ(lines[4], "Time Percentage           =                  ---.--%\n");
}

}  // namespace
