// Text that comes into the command language from outside: the lines GET
// reads from a text file and the numbers CGET reads from a typed line.
// Nothing here prints or fails; the commands decide what a result means.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The longest line GET stores: a string variable's 79 characters.
constexpr size_t FILE_LINE_MAX = 79;
// Ctrl-Z, the end-of-text mark that CLOSE writes behind the last line.
constexpr int TEXT_END_MARK = 26;

enum FileLineResult : int16_t {
  FILE_LINE_FAILED = -1,  // a read error (the characters read before it are in `line`)
  FILE_LINE_END = 0,      // the end of the text came before any character
  FILE_LINE_READ = 1,     // a line, possibly empty (a lone line feed)
};

// Reads one line of `file` for GET. The line ends at a line feed, at the end
// of the file or at a Ctrl-Z, which ends the text as the end of the file
// does (it is left unread, so every later read ends there too, and nothing
// behind it is read). Carriage returns and NUL bytes are dropped. The first
// FILE_LINE_MAX characters are kept; the rest of a longer line is passed
// over up to its line feed, so the next read starts at the next line.
FileLineResult read_file_line(FILE* file, std::string& line);

// A typed line read as a number the way CGET stores it in a number
// variable: when the last character is "H" or "h", hexadecimal (blanks
// skipped, an optional "+" or "-", hexadecimal digits up to the first other
// character); otherwise decimal in the same way. Digits accumulate in 32
// bits and wrap; no digits at all give 0.
int32_t typed_number(const std::string& line);
