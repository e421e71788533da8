// The text of DUMP: the header line with the low address digit over each
// unit column, and the dump lines of up to 16 bytes with their optional
// ASCII column. Pure text building, so the layout can be checked on its own.
#pragma once
#include <cstdint>
#include <string>

constexpr int DUMP_LINE_BYTES = 16;

// The character the ASCII column shows for a byte: bit 7 is ignored, and
// anything outside 0x20-0x7E becomes '.'.
char dump_ascii_char(uint8_t byte);

// Header: 11 blanks, `name_width` blanks (the symbol column of a symbol
// dump), then one digit per unit column of a full line, starting from the
// low digit of `line_address` and stepping by the unit size; with `ascii`
// the title of the ASCII column follows.
std::string format_dump_header(uint32_t line_address, int unit_size, int name_width, bool ascii);

// One line: the address (with its space prefix), 2 blanks, `name_column`
// (a symbol dump's name or blanks), the units in hex and, with `ascii`, the
// ASCII column. `units` holds `bytes` bytes as units in host order, the way
// read_memory delivers them.
std::string format_dump_line(uint32_t address, uint8_t space, const void* units, int bytes, int unit_size,
                             const std::string& name_column, bool ascii);
