// Text of the COVERAGE listing.
#include "events/coverage_format.h"

#include <cstdio>

#include "events/event_keywords.h"

namespace {

// Builds the fixed-width text of the listing from values the caller passes in, without reading the
// board or the symbol table. An event's text starts with its columns and goes on with either the
// summary tail or the accessed and unaccessed runs, so a width changed in one function has to be
// matched in the others and in the header. Both forms get their figures from the same percentage
// routine.
constexpr uint64_t PERCENT_SCALE = 10000;
constexpr size_t EMPTY_PASS_COLUMN = 14;  // " 000000-000000"

// The format must hold exactly one %lX conversion, which the cast matches; the separator or
// newline travels in the format too.
std::string hex6(const char* format, uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(value & 0xFFFFFF));
  return text;
}

}  // namespace

std::string coverage_header(bool detail) {
  return std::string(" No.   Module   Symbol         FA  Start  End   St") +
         (detail ? "     Pass         Unpass\n" : "  P/U   Cal\n");
}

std::string coverage_event_columns(const SymbolEntry& e) {
  char text[128];
  std::snprintf(text, sizeof text, "&%-4d %-8.8s %-15.15s %s %06lX %06lX %s", static_cast<int>(e.number),
                e.module ? e.module->name : "", e.name, function_code_text(e.function_code),
                static_cast<unsigned long>(e.start_address & 0xFFFFFF),
                static_cast<unsigned long>(e.end_address & 0xFFFFFF), status_text(e.status));
  return text;
}

std::string coverage_percentage(uint32_t part, uint32_t total) {
  // Widened to 64 bits because the product would overflow 32 bits from a part of 429497 on. One of
  // three gives 3333, shown as " 33.33%".
  const uint64_t scaled = total == 0 ? 0 : uint64_t{part} * PERCENT_SCALE / total;
  char text[32];
  std::snprintf(text, sizeof text, "%3d.%02d%%", static_cast<int>(scaled / 100),
                static_cast<int>(scaled % 100));
  return text;
}

std::string coverage_summary_tail(uint32_t accessed, uint32_t total) {
  char text[64];
  std::snprintf(text, sizeof text, "   %c  %s\n", accessed == total ? '*' : '-',
                coverage_percentage(accessed, total).c_str());
  return text;
}

std::vector<std::string> coverage_detail_lines(const std::string& columns, uint32_t start, uint32_t end,
                                               const std::vector<uint8_t>& flags) {
  std::vector<std::string> lines;
  const std::string blanks(COVERAGE_EVENT_COLUMNS, ' ');
  // Both ends count, so end must not lie below start, and flags needs at least this many entries,
  // each 0 or 1 because they are summed.
  const uint32_t total = end - start + 1;
  uint32_t accessed = 0;
  std::string line = columns;
  // When the first address was not accessed, the Pass column is left blank so that the run lands
  // under Unpass.
  if (!flags[0]) line += std::string(EMPTY_PASS_COLUMN, ' ');
  line += hex6(" %06lX", start);
  for (uint32_t i = 0; i < total; ++i) {
    accessed += flags[i];
    if (i == 0 || flags[i] == flags[i - 1]) continue;
    const uint32_t a = start + i;
    // Only a change to unaccessed stays on the same line. Flags 1,1,0,0,1 from 1000 give "
    // 001000-001001 001002-001003", then " 001004-001004" on a new line.
    if (!flags[i]) {
      line += hex6("-%06lX", a - 1) + hex6(" %06lX", a);
    } else {
      lines.push_back(line + hex6("-%06lX\n", a - 1));
      line = blanks + hex6(" %06lX", a);
    }
  }
  lines.push_back(line + hex6("-%06lX\n", end));
  // Each percentage is truncated separately, so the two can add up to 99.99.
  lines.push_back(blanks + "  (" + coverage_percentage(accessed, total) + ")     (" +
                  coverage_percentage(total - accessed, total) + ")\n");
  return lines;
}
