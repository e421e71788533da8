// The text of the COVERAGE listing: the header, the event columns, the
// summary line and the runs of the detail form. Pure text: the flags of the
// addresses come from the caller.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/symbol_entry.h"

// Width of the event columns, which the later lines of a detail listing
// fill with blanks.
constexpr size_t COVERAGE_EVENT_COLUMNS = 50;

// " No.   Module   Symbol         FA  Start  End   St" and "  P/U   Cal\n",
// or with `detail` "     Pass         Unpass\n".
std::string coverage_header(bool detail);

// "&%-4d %-8.8s %-15.15s %s %06lX %06lX %s": number, module, name, function
// code, start, end and status of the event.
std::string coverage_event_columns(const SymbolEntry& e);

// (part x 10000) / total, truncated, as "%3d.%02d%%"; "  0.00%" for an
// empty total.
std::string coverage_percentage(uint32_t part, uint32_t total);

// The summary line after the event columns: "   %c  %s\n" with "*" when
// every address was accessed, else "-", and the percentage accessed.
std::string coverage_summary_tail(uint32_t accessed, uint32_t total);

// The detail listing of an event from `start` to `end`, whose address
// start + i was accessed when flags[i] is 1: its lines, each ending in
// "\n", the first after the event columns, the others after blanks of
// their width. Accessed runs stand in the Pass column and the others in the
// Unpass column; a last line gives both percentages.
std::vector<std::string> coverage_detail_lines(const std::string& columns, uint32_t start, uint32_t end,
                                               const std::vector<uint8_t>& flags);
