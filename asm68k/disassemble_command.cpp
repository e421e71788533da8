// DISASSEMBLE [address [end | +count]]
//
// Lists target memory as instructions, one line each: the address, the
// instruction words, the symbol at the address and the instruction text.
// Count mode shows a number of instructions (10 by default), range mode
// every instruction that starts between two addresses. A DISASSEMBLE
// without an address goes on after the last instruction shown.
#include <string>

#include "asm68k/asm_commands.h"
#include "asm68k/asm_text.h"
#include "asm68k/listing.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_names.h"
#include "target/board.h"
#include "target/target_access.h"

DisassemblePosition disassemble_position;
DisassembleHooks disassemble_hooks;

namespace {

constexpr uint32_t DEFAULT_COUNT = 10;

struct Listing {
  uint8_t space = 0;
  // The address prefix of the space and the symbol column of an address
  // without a symbol: neither the processor mode nor the display settings
  // change while a listing runs, so they are made once.
  std::string prefix;
  std::string blank_column;
};

// The address text of format_address: the prefix and six hexadecimal digits.
void put_address(AsmText& text, const std::string& prefix, uint32_t address) {
  static constexpr char digits[] = "0123456789ABCDEF";
  text.append(prefix.data(), prefix.size());
  if (text.n + 6 > AsmText::TEXT_ROOM) return;
  for (int i = 0; i < 6; ++i) text.s[text.n++] = digits[(address >> (20 - 4 * i)) & 0xF];
}

uint16_t read_words(void* context, uint16_t space, uint32_t address, uint16_t count, uint16_t* buffer) {
  (void)context;
  return static_cast<uint16_t>(
      read_memory(static_cast<uint8_t>(space), address, count, 2, buffer, force_setting));
}

int16_t show_line(void* context, const ListingLine& line) {
  const Listing& listing = *static_cast<const Listing*>(context);
  // Whatever happens to the rest of the line, the position after this
  // instruction is where the next DISASSEMBLE starts.
  disassemble_position.address = (line.address + 2u * line.length) & 0xFFFFFF;
  disassemble_position.space = listing.space;

  if (disassemble_hooks.source_line) {
    const char* source = line_symbol_at(line.address);
    if (source && !disassemble_hooks.source_line(source)) return 0;
  }

  // The line is built in place: address, words, symbol column, text.
  AsmText text;
  put_address(text, listing.prefix, line.address);
  text += ' ';
  text.n += format_listing_words(line, text.s + text.n);
  if (line.complete) {
    text += ' ';
    const char* name = symbol_name_at(line.address);
    if (name) {
      const std::string column = format_symbol_column(name, 1);
      text.append(column.data(), column.size());
    } else {
      text.append(listing.blank_column.data(), listing.blank_column.size());
    }
    text += ' ';
    text += line.text;
  }
  text += '\n';
  return put_text(text.s, text.n);
}

}  // namespace

int16_t disassemble_command(int16_t count, char** words) {
  if (count > 3) return report_error(ERR_SYNTAX);

  uint32_t start = 0;
  uint8_t space = 0;
  if (count < 2 || words[1][0] == '\0') {
    start = disassemble_position.address & 0xFFFFFF;
    space = settle_program_space(disassemble_position.space);
  } else if (!parse_program_address(words[1], start, space)) {
    return report_error(0);
  }

  bool range = false;
  uint32_t end = 0;
  uint32_t instructions = DEFAULT_COUNT;
  if (count == 3) {
    const char* second = words[2];
    if (second[0] == '+') {
      if (!second[1]) return report_error(ERR_NO_PARAMETER, second);
      // Read with its "+" so that an error names the word as typed.
      if (!parse_decimal(second, instructions)) return report_error(0);
      if (instructions == 0) return report_error(ERR_NO_PARAMETER, second);
    } else {
      uint8_t end_space = 0;
      if (!parse_address(second, end, end_space)) return report_error(0);
      if (end < start) return report_error(ERR_GREATER, words[1], second);
      range = true;
    }
  }

  Listing listing;
  listing.space = space;
  listing.prefix = address_space_prefix(space);
  listing.blank_column = format_symbol_column(nullptr, 1);
  ListingIo io{read_words, show_line, &listing};
  const uint16_t processor = cpu_is_68010 ? 1 : 0;
  uint32_t next = 0;
  ListingResult result = range ? list_range(io, space, start, end, processor, &next)
                               : list_count(io, space, start, instructions, processor, &next);
  switch (result) {
    case LISTING_DONE: return 1;
    case LISTING_STOPPED: return 0;  // the user stopped the listing: no message
    default: return report_error(0);
  }
}
