// The text of the COVERAGE listing, without a board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/coverage_format.h"
#include "events/event_keywords.h"

namespace {

// Cutting off the third decimal keeps 65535 of 65536, which is 99.998%, from reading as a complete
// 100.00%. A total of 0 gives 0.00% and no division by zero. The expected texts are all seven
// characters wide, with blanks in front, so that the column lines up.
TEST(CoverageFormat, PercentageIsTruncatedToHundredths) {
  struct Case {
    uint32_t part, total;
    const char* text;
  } cases[] = {
      {128, 256, " 50.00%"},  // 2000-207F of 2000-20FF
      {256, 256, "100.00%"}, {0, 256, "  0.00%"},       {1, 3, " 33.33%"},
      {2, 3, " 66.66%"},  // truncated, not rounded
      {1, 65536, "  0.00%"}, {65535, 65536, " 99.99%"}, {0, 0, "  0.00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(coverage_percentage(c.part, c.total), c.text);
  }
}

// The entry holds the address of the module, so the caller's module must outlive it. Function code
// 6 and STATUS_READ are what the columns below show as SP and MR.
SymbolEntry event_in(ModuleEntry& module, uint32_t start, uint32_t end) {
  SymbolEntry e;
  e.number = 7;
  e.module = &module;
  std::snprintf(e.name_text, sizeof e.name_text, "CODE");
  e.start_address = start;
  e.end_address = end;
  e.dont_care = 0;
  e.function_code = 6;
  e.status = STATUS_READ;
  return e;
}

TEST(CoverageFormat, HeaderAndSummaryLine) {
  ModuleEntry module{const_cast<char*>("sort"), 1, nullptr};
  const SymbolEntry e = event_in(module, 0x2000, 0x20FF);
  EXPECT_EQ(coverage_header(false), " No.   Module   Symbol         FA  Start  End   St  P/U   Cal\n");
  EXPECT_EQ(coverage_header(true),
            " No.   Module   Symbol         FA  Start  End   St     Pass         Unpass\n");
  const std::string columns = coverage_event_columns(e);
  EXPECT_EQ(columns, "&7    sort     CODE            SP 002000 0020FF MR");
  // The detail listing puts this many blanks in front of its later lines, so a column text of
  // another length would push the runs out of line.
  EXPECT_EQ(columns.size(), COVERAGE_EVENT_COLUMNS);
  // Half of the addresses leave the mark at "-"; with 256 of 256 it becomes "*".
  EXPECT_EQ(coverage_summary_tail(128, 256), "   -   50.00%\n");
  EXPECT_EQ(coverage_summary_tail(256, 256), "   *  100.00%\n");
}

// One flag stands for one address and the end is inclusive: four flags from 400 end at 400 + 4 - 1
// = 403. The flags must not be empty, or the end would fall before the start.
std::string detail(uint32_t start, const std::vector<uint8_t>& flags) {
  const std::string columns(COVERAGE_EVENT_COLUMNS, 'C');
  std::string text;
  for (const std::string& line :
       coverage_detail_lines(columns, start, start + static_cast<uint32_t>(flags.size()) - 1, flags))
    text += line;
  return text;
}

TEST(CoverageFormat, DetailRunsGoInThePassAndUnpassColumns) {
  const std::string cols(COVERAGE_EVENT_COLUMNS, 'C');
  const std::string blanks(COVERAGE_EVENT_COLUMNS, ' ');
  // Accessed, then not, then accessed again: the second accessed run opens
  // a new line.
  EXPECT_EQ(detail(0x400, {1, 1, 0, 0, 0, 0, 1, 1}), cols + " 000400-000401 000402-000405\n" + blanks +
                                                         " 000406-000407\n" + blanks +
                                                         "  ( 50.00%)     ( 50.00%)\n");
  // Starting unaccessed: fourteen blanks for the empty Pass column.
  EXPECT_EQ(detail(0x400, {0, 0, 1, 1}), cols + "               000400-000401\n" + blanks +
                                             " 000402-000403\n" + blanks + "  ( 50.00%)     ( 50.00%)\n");
  // All accessed; none accessed.
  EXPECT_EQ(detail(0x10000, {1, 1}), cols + " 010000-010001\n" + blanks + "  (100.00%)     (  0.00%)\n");
  EXPECT_EQ(detail(0x400, {0, 0, 0}),
            cols + "               000400-000402\n" + blanks + "  (  0.00%)     (100.00%)\n");
  // A single address; an unaccessed run at the end.
  EXPECT_EQ(detail(0x422, {1}), cols + " 000422-000422\n" + blanks + "  (100.00%)     (  0.00%)\n");
  // Both shares are truncated on their own, so 1 of 3 and 2 of 3 add up to 99.99%.
  EXPECT_EQ(detail(0x400, {1, 0, 0}),
            cols + " 000400-000400 000401-000402\n" + blanks + "  ( 33.33%)     ( 66.66%)\n");
}

}  // namespace
