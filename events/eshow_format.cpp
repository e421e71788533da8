// Text of the ESHOW listing.
#include "events/eshow_format.h"

#include <cstdio>

#include "events/event_keywords.h"

namespace {

constexpr size_t SECOND_LINE_WIDTH = 60;
// These columns count from 0 and stand under Address, Data and Count in the header line. A
// six-digit end address fills columns 34 to 39.
constexpr size_t END_COLUMN = 34;
constexpr size_t DATA_HIGH_COLUMN = 50;
constexpr size_t PASS_COLUMN = 55;

// Overwrites as many characters as the text has, so whatever stands to its right keeps its column.
// The line must already reach the column, because replace throws when it starts beyond the end.
void put_at(std::string& line, size_t column, const std::string& text) {
  line.replace(column, text.size(), text);
}

// With don't-care digits the X digits give the coverage, so a differing end address is not shown.
bool shows_end(const SymbolEntry& e) { return !has_dont_care(e) && e.end_address != e.start_address; }
bool shows_data_high(const SymbolEntry& e) { return !data_is_any(e) && e.data_high != e.data_low; }

}  // namespace

const char* eshow_header() {
  return " No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n";
}

bool eshow_needs_pass_counter(const SymbolEntry& e) { return e.pass_count > 1; }

std::string eshow_lines(const SymbolEntry& e, uint16_t passes_so_far) {
  char line[256];
  // The precisions in %-8.8s and %-15.15s cut long names, which keeps the later columns in place.
  // An event without a module gets a blank field.
  std::snprintf(line, sizeof line, "&%-4d %-8.8s %-15.15s %s %s  %s %s %s %s  %s  %s %c %c %c %c %c\n",
                static_cast<int>(e.number), e.module ? e.module->name : "", e.name,
                function_code_text(e.function_code), address_listing_text(e).c_str(), status_text(e.status),
                size_text(e.size), data_listing_text(e).c_str(), pass_count_text(e).c_str(),
                external_text(e.external), sequential_text(e.sequential), e.break_use ? '*' : '-',
                e.coverage_unit != NO_COVERAGE_UNIT ? '*' : '-', start_end_mark(e.history),
                start_end_mark(e.performance), e.trigger ? '*' : '-');
  std::string text = line;
  const bool end = shows_end(e), high = shows_data_high(e), passes = eshow_needs_pass_counter(e);
  if (!end && !high && !passes) return text;
  std::string second(SECOND_LINE_WIDTH, ' ');
  char value[16];
  if (end) {
    // The mask leaves 24 bits, so %06lX gives exactly six digits: 0x1234 prints as 001234.
    std::snprintf(value, sizeof value, "%06lX", static_cast<unsigned long>(e.end_address & 0xFFFFFF));
    put_at(second, END_COLUMN, value);
  }
  if (high) put_at(second, DATA_HIGH_COLUMN, data_high_listing_text(e));
  if (passes) {
    std::snprintf(value, sizeof value, "%04X", static_cast<unsigned>(passes_so_far));
    put_at(second, PASS_COLUMN, value);
  }
  text += second;
  text += '\n';
  return text;
}
