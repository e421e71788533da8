// Cleaning the symbol lines of the converter's input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A line that begins with "$$", as the loader reads module lines: the name
// may follow at once or after blanks.
bool is_module_line(std::string_view line);

// A local label: "_L", a decimal digit or "$", further decimal digits, then the
// end of the name or an "H".
bool is_local_label(std::string_view name);

// A line-number label: "LL" and the same digit pattern. Its debugger name is
// "#" followed by what comes after the two letters L.
bool is_line_label(std::string_view name);

// Converts a line that is not an S-record into out (replacing its contents). A
// module line is kept unchanged. Any other line is read as name/value pairs
// separated by blanks or tabs: local labels are dropped, line-number labels
// renamed, and every kept pair written as " name value". A name with no value
// after it is dropped. A pair that would make the line longer than LINE_LIMIT
// starts a new line ("\n" in out), so that the loader reads every pair.
// Returns 1 when out is not empty.
uint16_t convert_symbol_line(std::string_view line, std::string& out);
