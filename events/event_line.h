// The event file: one event per line, in the columns of the ESHOW listing
// but with complete address and data ranges. One table of fields describes
// the line; ESAVE's writer and LOAD's reader both walk it.
//
//   &1    $$.LOOP                  --   001000,0010FF  IA ---- ----    1  --  -- * - - - -
//
// Fields are separated by blanks (the writer puts one or two, the reader
// takes any number of blanks or tabs). A line that does not begin with "&"
// is no event line. Lines end in "\n"; a "\r" before it is taken as a
// blank. Keywords are read without regard to case, hexadecimal digits in
// either case.
//
// Nothing here prints or touches the symbol table.
#pragma once
#include <cstdint>
#include <string>

#include "symbols/symbol_entry.h"

// What a line gave.
enum EventLineResult : int16_t {
  EVENT_LINE_BAD = 0,      // malformed: the error is formatted (-4 a missing or extra field, -5 a bad one)
  EVENT_LINE_OK = 1,       // `event` and `name` hold the definition
  EVENT_LINE_SKIPPED = 2,  // no event line, or a name that is no name: passed over without error
};

// Reads one line into the attributes of `event` (starting from the
// defaults) and its full name "module.symbol". The number is not read:
// numbers are given anew.
EventLineResult parse_event_line(const char* line, SymbolEntry& event, std::string& name);

// The line of `event` named `full_name` ("%.32s.%.32s"), with its line end.
std::string format_event_line(const SymbolEntry& event, const char* full_name);

// The header line, written before the first event and before every further
// 22 events.
const char* event_file_header();
constexpr int EVENT_FILE_PAGE_LINES = 22;
