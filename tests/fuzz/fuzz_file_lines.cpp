// libFuzzer target: any bytes as a text file that GET reads line by line,
// and each line read as a number the way CGET reads a typed answer. Traps
// when
//   - a line holds a line feed, carriage return, NUL or Ctrl-Z, or more than
//     79 characters;
//   - the lines differ from those of a plain reference reading (the text up
//     to its first Ctrl-Z, split at line feeds, CR and NUL dropped, each cut
//     at 79; a last line without a line feed counts when it is not empty);
//   - a read after the end gives anything but the end again;
//   - a read error is reported for a memory stream;
//   - blanks in front of a number change its value, or a "-" in front of a
//     line of decimal digits does not negate it.
// Sources: language/file_lines.cpp
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "language/file_lines.h"

namespace {

std::vector<std::string> reference_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // characters of a line without its line feed yet
  for (char c : text) {
    if (c == TEXT_END_MARK) break;
    open = true;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    if (c == '\r' || c == '\0') continue;
    if (line.size() < FILE_LINE_MAX) line += c;
  }
  if (open) lines.push_back(line);
  return lines;
}

bool decimal_digits(const std::string& s) {
  if (s.empty() || s.back() == 'H' || s.back() == 'h') return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void check_number(const std::string& line) {
  const int32_t value = typed_number(line);
  if (typed_number(" \t " + line) != value && !line.empty()) __builtin_trap();
  if (decimal_digits(line) &&
      typed_number("-" + line) != static_cast<int32_t>(0u - static_cast<uint32_t>(value))) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  FILE* f = fmemopen(text.data(), text.size(), "r");
  if (!f) return 0;
  std::vector<std::string> lines;
  for (size_t i = 0; i <= size + 1; ++i) {
    std::string line;
    FileLineResult r = read_file_line(f, line);
    if (r == FILE_LINE_FAILED) __builtin_trap();
    if (r == FILE_LINE_END) break;
    if (line.size() > FILE_LINE_MAX) __builtin_trap();
    for (char c : line) {
      if (c == '\n' || c == '\r' || c == '\0' || c == TEXT_END_MARK) __builtin_trap();
    }
    lines.push_back(line);
    check_number(line);
  }
  std::string after;
  if (read_file_line(f, after) != FILE_LINE_END || !after.empty()) __builtin_trap();
  std::fclose(f);
  if (lines != reference_lines(text)) __builtin_trap();
  return 0;
}
