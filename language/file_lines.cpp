/*
 * Turns outside text into a line or a number, one character at a time; the two readers share no
 * state, and the caller owns the stream.
 */
#include "language/file_lines.h"

namespace {

int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < radix ? v : -1;
}

}  // namespace

FileLineResult read_file_line(FILE* file, std::string& line) {
  line.clear();
  bool consumed = false;
  for (;;) {
    int c = std::getc(file);
    if (c == EOF) {
      if (std::ferror(file)) return FILE_LINE_FAILED;
      break;
    }
    if (c == TEXT_END_MARK) {
      std::ungetc(c, file);
      break;
    }
    // Set before the filters below, so a line holding only a carriage return or NUL still counts
    // as read and comes back empty.
    consumed = true;
    if (c == '\n') break;
    if (c == '\r' || c == '\0') continue;
    if (line.size() < FILE_LINE_MAX) line += static_cast<char>(c);
  }
  return consumed ? FILE_LINE_READ : FILE_LINE_END;
}

int32_t typed_number(const std::string& line) {
  const bool hex = !line.empty() && (line.back() == 'H' || line.back() == 'h');
  const int radix = hex ? 16 : 10;
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  uint32_t value = 0;
  // The closing "H" is no hexadecimal digit, so it ends the loop by itself: "1FH" gives 1, then 1
  // * 16 + 15 = 31, and stops.
  for (int d; i < line.size() && (d = digit_value(line[i], radix)) >= 0; ++i) {
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}
