// libFuzzer target for the value parser of target commands (shell/values)
// and the argument words of the memory commands built on it (ranges, block
// ends, pattern commands): the bytes after the first are a command line,
// split into words as the shell splits it, and every word, every pair of
// neighbouring words and the whole list go through the parsers. The first
// byte says whether a board answers (target_stand_in.h: without one, MB,
// MW, ML and REG must fail with an error, never read anything), the unit
// size and the radix. A few symbols are known. Traps when
//   - a parser fails without formatting an error, or succeeds having
//     formatted one; or when an error's code or arguments are not as
//     shell/errors.h lists them;
//   - an expression does not give the same value twice; parse_word is not
//     the low 16 bits of parse_long, parse_address24 not its low 24 bits, or
//     parse_address without a space prefix another address than those 24;
//   - an address is above FFFFFFH, a space is no code of shell/address.h,
//     or a data or program address is left unsettled (not UD, UP, SD, SP);
//   - MB, MW or ML reads other than one unit of its size at such an
//     address and space; REG reads a register that has no name;
//   - a range is empty, not whole units, or runs past FFFFFFH; a "+count"
//     range is longer than count units; an end range is not end - start
//     rounded up to units;
//   - a block end is below its start or above FFFFFFH, or a "+length" block
//     does not hold the length typed;
//   - a data list holds more than 32 bytes, or a list of numbers another
//     value for a word than parse_long gives;
//   - a pattern command's pattern is empty or longer than 32 bytes, its
//     start does not hold a unit, or its range runs past FFFFFFH.
// Sources: shell/values.cpp shell/keywords.cpp shell/tokenizer.cpp shell/state.cpp
// Sources: shell/qualifiers.cpp commands/memory/command_words.cpp
// Sources: tests/fuzz/support/error_record.cpp tests/fuzz/support/target_stand_in.cpp
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/memory/command_words.h"
#include "shell/address.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "tests/fuzz/support/error_record.h"
#include "tests/fuzz/support/target_stand_in.h"

namespace {

struct KnownSymbol {
  const char* name;
  uint32_t address;
  uint8_t space;
};
const KnownSymbol known_symbols[] = {
    {"START", 0x001000, SPACE_SP},   {"MAIN.start", 0x000400, SPACE_ANY}, {"DATA", 0x00FFFE, SPACE_SD},
    {"total", 0xFFFFFC, SPACE_UD},   {"&1", 0x001000, SPACE_SP},          {"user", 0x020000, SPACE_UP},
    {"$$.low", 0x000000, SPACE_ANY},
};

int16_t lookup(const char* name, uint32_t& address, uint8_t& space) {
  for (const KnownSymbol& s : known_symbols) {
    if (std::strcmp(name, s.name) == 0) {
      address = s.address;
      space = s.space;
      return 1;
    }
  }
  return 0;
}

bool known_space(uint8_t space) {
  switch (space) {
    case SPACE_ANY:
    case SPACE_UD:
    case SPACE_UP:
    case SPACE_SD:
    case SPACE_SP:
    case SPACE_S:
    case SPACE_U:
    case SPACE_P:
    case SPACE_D: return true;
    default: return false;
  }
}

bool settled(uint8_t space) {
  return space == SPACE_UD || space == SPACE_UP || space == SPACE_SD || space == SPACE_SP;
}

// Starts one parser call: no error, no reads.
void begin() {
  clear_error_record();
  target_stand_in.memory_reads.clear();
  target_stand_in.register_reads.clear();
}

// A parser's result against what it formatted, and the reads it made.
bool finish(int16_t ok) {
  if (ok != 0 && ok != 1) __builtin_trap();
  if ((ok == 1) != (error_record.count == 0)) __builtin_trap();
  for (const StandInRead& r : target_stand_in.memory_reads) {
    if (r.unit_count != 1 || (r.unit_size != 1 && r.unit_size != 2 && r.unit_size != 4)) __builtin_trap();
    if (r.address > 0xFFFFFF || !settled(r.space)) __builtin_trap();
  }
  for (uint8_t id : target_stand_in.register_reads)
    if (id < 1 || id > 32 || id == 24) __builtin_trap();
  if (!target_stand_in.present && ok == 1 &&
      (!target_stand_in.memory_reads.empty() || !target_stand_in.register_reads.empty()))
    __builtin_trap();  // without a board, a read never succeeds
  return ok == 1;
}

void check_word(const char* word, int radix) {
  uint32_t value = 0, again = 0;
  uint8_t space = 0, space_again = 0;
  begin();
  const bool ok = finish(evaluate_expression(word, value, space, radix));
  begin();
  const bool ok_again = finish(evaluate_expression(word, again, space_again, radix));
  if (ok != ok_again || (ok && (value != again || space != space_again))) __builtin_trap();
  if (ok && !known_space(space)) __builtin_trap();

  uint32_t long_value = 0, address24 = 0;
  uint16_t word_value = 0;
  begin();
  const bool long_ok = finish(parse_long(word, long_value));
  begin();
  const bool word_ok = finish(parse_word(word, word_value));
  begin();
  const bool a24_ok = finish(parse_address24(word, address24));
  if (word_ok != long_ok || a24_ok != long_ok) __builtin_trap();
  if (long_ok && (word_value != (long_value & 0xFFFF) || address24 != (long_value & 0xFFFFFF)))
    __builtin_trap();

  uint32_t address = 0;
  uint8_t address_space = 0;
  begin();
  const bool address_ok = finish(parse_address(word, address, address_space));
  if (address_ok && (address > 0xFFFFFF || !known_space(address_space))) __builtin_trap();
  const char* colon = std::strchr(word, ':');
  const char* paren = std::strchr(word, '(');
  if (!colon || (paren && paren < colon)) {
    if (address_ok != long_ok || (address_ok && address != address24)) __builtin_trap();
  }
  for (int program = 0; program < 2; ++program) {
    begin();
    const bool settled_ok = finish(program ? parse_program_address(word, address, address_space)
                                           : parse_data_address(word, address, address_space));
    if (settled_ok != address_ok || (settled_ok && (address > 0xFFFFFF || !settled(address_space))))
      __builtin_trap();
  }

  uint32_t number = 0;
  begin();
  finish(parse_number(word, number, radix));
}

void check_range(const char* start_word, const char* end_word, int unit) {
  uint32_t start = 0;
  uint8_t space = 0;
  begin();
  if (!finish(parse_address(start_word, start, space))) return;
  uint32_t length = 0;
  begin();
  if (finish(parse_range_length(start_word, end_word, start, unit, length))) {
    if (length == 0 || length % static_cast<uint32_t>(unit) != 0 || start + uint64_t{length} > 0x1000000)
      __builtin_trap();
    if (end_word[0] == '+') {
      uint32_t count = 0;
      begin();
      if (!finish(parse_decimal(end_word, count))) __builtin_trap();
      if (length > uint64_t{count} * static_cast<uint32_t>(unit)) __builtin_trap();
    } else {
      uint32_t end = 0;
      begin();
      if (!finish(parse_address(end_word, end, space)) || end < start) __builtin_trap();
      if (length != (end - start + static_cast<uint32_t>(unit)) / unit * unit) __builtin_trap();
    }
  }
  uint32_t end = 0;
  begin();
  if (finish(parse_block_end(start_word, end_word, start, end))) {
    if (end < start || end > 0xFFFFFF) __builtin_trap();
    if (end_word[0] == '+') {
      uint32_t typed = 0;
      begin();
      if (!finish(parse_decimal(end_word, typed))) __builtin_trap();
      if (uint64_t{end} - start + 1 != typed) __builtin_trap();
    }
  }
}

void check_data_list(int16_t count, char** words, int unit) {
  DataListBuffer buffer{};
  int16_t units = -1;
  begin();
  if (!finish(parse_data_list(count, words, unit, buffer, units))) return;
  if (units < 0 || units * unit > DATA_LIST_BYTES) __builtin_trap();
  for (int16_t w = 0; w < count; ++w)
    if (words[w][0] == '\'') return;  // text: its bytes are not one unit per word
  if (units != count) __builtin_trap();
  for (int16_t w = 0; w < count; ++w) {
    uint32_t value = 0;
    begin();
    if (!finish(parse_long(words[w], value))) __builtin_trap();
    uint32_t stored = 0;
    if (unit == 1) {
      stored = buffer[static_cast<size_t>(w)];
      value &= 0xFF;
    } else if (unit == 2) {
      uint16_t half = 0;
      std::memcpy(&half, buffer.data() + 2 * w, 2);
      stored = half;
      value &= 0xFFFF;
    } else {
      std::memcpy(&stored, buffer.data() + 4 * w, 4);
    }
    if (stored != value) __builtin_trap();
  }
}

void check_pattern_command(int16_t count, char** words, bool fill) {
  PatternCommand args;
  begin();
  if (!finish(parse_pattern_command(count, words, fill ? fill_qualifiers : search_qualifiers, args))) return;
  const uint32_t unit = static_cast<uint32_t>(args.qualifiers.unit_size);
  if (args.pattern_length == 0 || args.pattern_length > DATA_LIST_BYTES || args.pattern_length % unit != 0)
    __builtin_trap();
  if (args.start > 0xFFFFFF || (unit > 1 && (args.start & 1)) || !settled(args.space)) __builtin_trap();
  if (args.length == 0 || args.start + uint64_t{args.length} > 0x1000000) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  value_symbol_lookup = lookup;
  target_stand_in.present = data[0] & 1;
  static const int units[] = {1, 2, 4, 2};
  const int unit = units[(data[0] >> 1) & 3];
  const int radix = (data[0] & 8) ? 10 : 16;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  CommandWords list;
  const int16_t count = split_command_words(line.c_str(), list);
  char** words = list.words.data();
  for (int16_t i = 0; i < count; ++i) check_word(words[i], radix);
  for (int16_t i = 0; i + 1 < count; ++i) check_range(words[i], words[i + 1], unit);
  check_data_list(count, words, unit);
  // As the command line of FILL and SEARCH: words[0] is the command.
  if (count > 0) {
    check_pattern_command(count, words, true);
    check_pattern_command(count, words, false);
  }
  return 0;
}
