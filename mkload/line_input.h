// Reading the converter's input one line at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// The longest input line the converter looks at; the rest of a longer line is
// dropped, never read as a line of its own.
constexpr size_t MAX_INPUT_LINE = 510;
// The longest S-record a byte count can describe (S3 with count FF: 514
// characters). S-records are read up to this length so that none loses its
// tail; every other line is held to MAX_INPUT_LINE.
constexpr size_t kMaxRecordLine = 514;

struct LineReader {
  FILE* file = nullptr;
  std::array<char, 65536> buffer;
  size_t pos = 0;
  size_t len = 0;
  bool at_end = false;
  bool failed = false;            // a read error, as opposed to the end of the file
  size_t limit = MAX_INPUT_LINE;  // characters kept of one line
};

void open_line_reader(LineReader& reader, FILE* file);

// Reads the next line into line: the line feed is removed, the text stops at
// the first NUL byte or after reader.limit characters, and trailing carriage
// returns, blanks and tabs are removed. Returns 1 when a line was read, 0 at the
// end of the input or after a read error (reader.failed tells which).
uint16_t read_line(LineReader& reader, std::string& line);
