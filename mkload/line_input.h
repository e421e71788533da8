// Reading the converter's input one line at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// The longest line the converter reads, its line end not counted: every
// record fits whole (an S-record of byte count FF is 514 characters long,
// an Intel record of 255 data bytes 521), and so does every line it writes,
// since the loader reads lines of the same length. A longer line is
// reported, never cut.
constexpr size_t LINE_LIMIT = 1024;

struct LineReader {
  FILE* file = nullptr;
  std::array<char, 65536> buffer;
  size_t pos = 0;
  size_t len = 0;
  bool at_end = false;
  bool failed = false;        // a read error, as opposed to the end of the file
  bool too_long = false;      // the last line was longer than `limit`
  uint64_t number = 0;        // of the last line read, counted from 1
  size_t limit = LINE_LIMIT;  // characters a line may have
};

void open_line_reader(LineReader& reader, FILE* file);

// Reads the next line into line: the line feed is removed, the text stops at
// the first NUL byte, and trailing carriage returns, blanks and tabs are
// removed. Returns 1 when a line was read; 0 at the end of the input, after a
// read error (reader.failed) or at a line of more than reader.limit
// characters, carriage returns at its end not counted (reader.too_long; the
// line is consumed, reader.number is its number).
uint16_t read_line(LineReader& reader, std::string& line);
