// DUMP [/BYTE|/WORD|/LONG|/SYMBOL] [start [end | +count]]
//
// Shows target memory in lines of 16 bytes, with a header line of address
// digits before the first line and after every 16 lines. The plain dump has
// an ASCII column; the symbol dump cuts the range at the symbols it meets
// and names each piece instead.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "commands/memory/command_words.h"
#include "commands/memory/dump_format.h"
#include "commands/memory/memory_commands.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"
#include "target/target_access.h"

DumpPosition dump_position;

namespace {

constexpr uint32_t DEFAULT_DUMP_BYTES = 64;
constexpr uint32_t DEFAULT_SYMBOL_DUMP_BYTES = 256;

enum ListStatus { LIST_GO_ON, LIST_STOPPED, LIST_FAILED };

struct DumpListing {
  uint8_t space = 0;
  int unit_size = 2;
  bool ascii = true;
  int lines = 0;  // display lines of this command, for the header
};

// Dumps [from, to) as lines of 16 bytes; the first line carries `first_column`
// after the address, the later ones blanks of its width.
ListStatus dump_lines(DumpListing& listing, uint32_t from, uint32_t to, const std::string& first_column) {
  std::array<uint8_t, DUMP_LINE_BYTES> buffer{};
  std::string column = first_column;
  for (uint32_t address = from; address < to;) {
    uint32_t bytes = std::min<uint32_t>(DUMP_LINE_BYTES, to - address);
    uint32_t units = bytes / static_cast<uint32_t>(listing.unit_size);
    if (units == 0) break;
    uint32_t got =
        read_memory(listing.space, address, units, listing.unit_size, buffer.data(), force_setting);
    // A line that could not read anything is not shown, so that a dump at a
    // bad address fails at once with just its error.
    if (got > 0) {
      if (listing.lines % 16 == 0) {
        std::string header =
            format_dump_header(address, listing.unit_size, static_cast<int>(column.size()), listing.ascii);
        if (!put_text(header.c_str())) return LIST_STOPPED;
      }
      std::string line =
          format_dump_line(address, listing.space, buffer.data(), static_cast<int>(got) * listing.unit_size,
                           listing.unit_size, column, listing.ascii);
      ++listing.lines;
      if (!put_text(line.c_str())) return LIST_STOPPED;
    }
    if (got < units) {
      report_error(0);
      return LIST_FAILED;
    }
    address += bytes;
    column.assign(column.size(), ' ');
  }
  return LIST_GO_ON;
}

// The name field of a symbol dump piece: the symbol column and one blank,
// or nothing when symbol display is off.
std::string name_field(const char* name) {
  std::string column = format_symbol_column(name, 1);
  if (!column.empty()) column += ' ';
  return column;
}

ListStatus symbol_dump(DumpListing& listing, uint32_t start, uint32_t length, bool start_only) {
  const uint32_t end = start + length;
  uint32_t piece_start = start;
  std::string column = name_field("");
  bool named = false;
  while (piece_start < end) {
    // The piece ends at the next symbol above its start (a named piece
    // starts at its own symbol, which must not end it at once).
    uint32_t from = named ? piece_start + 1 : piece_start;
    SymbolEntry* next = from < 0x1000000u ? find_symbol_from(from) : nullptr;
    uint32_t next_address = next ? (next->start_address & 0xFFFFFF) : end;
    if (!next || next_address >= end || next_address < from) {
      next = nullptr;
      next_address = end;
    }
    std::string next_column = next ? name_field(symbol_full_name(next)) : std::string();
    if (next_address > piece_start) {
      ListStatus status = dump_lines(listing, piece_start, next_address, column);
      if (status != LIST_GO_ON) return status;
      ++listing.lines;  // each piece counts one line more
      if (named && start_only) return LIST_GO_ON;
    }
    if (!next) break;
    column = next_column;
    named = true;
    piece_start = next_address;
  }
  return LIST_GO_ON;
}

}  // namespace

int16_t dump_command(int16_t count, char** words) {
  QualifierSettings q;
  int16_t i = 1;
  if (!parse_qualifiers(count, words, dump_qualifiers, q, i)) return report_error(0);
  const int unit = q.symbol ? 1 : q.unit_size;
  const int16_t rest = static_cast<int16_t>(count - i);
  if (rest > 2) return report_error(ERR_SYNTAX);

  uint32_t start = 0;
  uint8_t space = 0;
  uint32_t length = 0;
  if (rest == 0) {
    start = dump_position.address;
    space = settle_data_space(dump_position.space);
  } else if (!parse_data_address(words[i], start, space)) {
    return report_error(0);
  }
  start &= 0xFFFFFF;
  if (!check_unit_at(rest > 0 ? words[i] : nullptr, start, space, unit)) return report_error(0);
  if (rest == 2) {
    if (!parse_range_length(words[i], words[i + 1], start, unit, length)) return report_error(0);
  } else {
    length = std::min(q.symbol ? DEFAULT_SYMBOL_DUMP_BYTES : DEFAULT_DUMP_BYTES, bytes_to_top(start));
    length = length / static_cast<uint32_t>(unit) * static_cast<uint32_t>(unit);
  }
  dump_position.address = (start + length) & 0xFFFFFF;
  dump_position.space = space;

  DumpListing listing;
  listing.space = space;
  listing.unit_size = unit;
  listing.ascii = !q.symbol;
  ListStatus status = q.symbol ? symbol_dump(listing, start, length, rest == 1)
                               : dump_lines(listing, start, start + length, "");
  return status == LIST_FAILED ? 0 : 1;
}
