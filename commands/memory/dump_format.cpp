/*
 * Builds the header and data lines of a dump as strings, without reading memory or printing. Both
 * use columns of equal width for a given unit size and put the same extra blank before the ninth
 * byte, so digits and data line up; a change to one format must be made in the other.
 */
#include "commands/memory/dump_format.h"

#include <cstdio>
#include <cstring>

#include "shell/address.h"

namespace {

uint32_t unit_value(const uint8_t* at, int unit_size) {
  switch (unit_size) {
    case 1: return *at;
    case 2: {
      uint16_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
  }
}

// Each size fills 48 characters for 16 bytes (16 * 3, 8 * 6 or 4 * 12), which the ASCII padding
// relies on.
const char* unit_format(int unit_size) {
  switch (unit_size) {
    case 1: return "%02lX ";
    case 2: return "%04lX  ";
    default: return "%08lX    ";
  }
}

const char* header_format(int unit_size) {
  switch (unit_size) {
    case 1: return "%01X  ";
    case 2: return "%01X     ";
    default: return "%01X           ";
  }
}

}  // namespace

char dump_ascii_char(uint8_t byte) {
  uint8_t c = byte & 0x7F;
  return c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
}

std::string format_dump_header(uint32_t line_address, int unit_size, int name_width, bool ascii) {
  std::string text(11 + static_cast<size_t>(name_width), ' ');
  char digit[24];
  for (int offset = 0; offset < DUMP_LINE_BYTES; offset += unit_size) {
    // The gap between the two halves of a line stands before its ninth byte.
    if (offset == 8) text += ' ';
    // The mask wraps the digit: words from 0x100A are headed A, C, E, 0, 2 and so on.
    std::snprintf(digit, sizeof digit, header_format(unit_size), (line_address + offset) & 0xF);
    text += digit;
  }
  if (ascii) text += "    ASCII CODE   ";
  text += '\n';
  return text;
}

std::string format_dump_line(uint32_t address, uint8_t space, const void* units, int bytes, int unit_size,
                             const std::string& name_column, bool ascii) {
  const uint8_t* data = static_cast<const uint8_t*>(units);
  std::string text;
  format_address(text, address, space);
  text += "  ";
  text += name_column;
  char hex[24];
  for (int offset = 0; offset + unit_size <= bytes; offset += unit_size) {
    if (offset == 8) text += ' ';
    std::snprintf(hex, sizeof hex, unit_format(unit_size),
                  static_cast<unsigned long>(unit_value(data + offset, unit_size)));
    text += hex;
  }
  if (ascii) {
    // The column starts where it would after a full line.
    int pad = 49 - 3 * bytes + (bytes <= 8 ? 1 : 0);
    text.append(static_cast<size_t>(pad), ' ');
    // Memory order: the most significant byte of each unit first.
    for (int offset = 0; offset + unit_size <= bytes; offset += unit_size) {
      uint32_t v = unit_value(data + offset, unit_size);
      // Shifting the value works on any host byte order: the word 0x4142 shows as "AB".
      for (int k = unit_size - 1; k >= 0; --k) text += dump_ascii_char(static_cast<uint8_t>(v >> (8 * k)));
    }
  }
  text += '\n';
  return text;
}
