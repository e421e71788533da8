/*
 * Turns the words of a memory command into checked numbers. Qualifiers are read first, because
 * they give both the index of the next word and the unit size that the later checks need. The
 * start address follows, then its unit check, then the range measured from it.
 * parse_pattern_command runs this whole sequence for a command that takes a list of values; other
 * handlers call the steps themselves.
 */
#include "commands/memory/command_words.h"

#include <algorithm>
#include <cstring>

#include "shell/errors.h"
#include "shell/qualifiers.h"
#include "shell/tokenizer.h"
#include "shell/values.h"

// No entry count is passed along with these tables, so the null entry must stay last.
const KeywordEntry dump_qualifiers[] = {
    {"BYTE", 1, QUAL_BYTE},     {"WORD", 1, QUAL_WORD},  {"LONG", 1, QUAL_LONG},
    {"SYMBOL", 1, QUAL_SYMBOL}, {nullptr, 0, QUAL_NONE},
};
const KeywordEntry examine_qualifiers[] = {
    {"BYTE", 1, QUAL_BYTE},         {"WORD", 1, QUAL_WORD},     {"LONG", 1, QUAL_LONG},
    {"NOVERIFY", 1, QUAL_NOVERIFY}, {"NOREAD", 3, QUAL_NOREAD}, {nullptr, 0, QUAL_NONE},
};
const KeywordEntry fill_qualifiers[] = {
    {"BYTE", 1, QUAL_BYTE},         {"WORD", 1, QUAL_WORD},  {"LONG", 1, QUAL_LONG},
    {"NOVERIFY", 1, QUAL_NOVERIFY}, {nullptr, 0, QUAL_NONE},
};
const KeywordEntry search_qualifiers[] = {
    {"BYTE", 1, QUAL_BYTE},         {"WORD", 1, QUAL_WORD},  {"LONG", 1, QUAL_LONG},
    {"DISMATCH", 1, QUAL_DISMATCH}, {nullptr, 0, QUAL_NONE},
};
const KeywordEntry move_qualifiers[] = {
    {"NOVERIFY", 1, QUAL_NOVERIFY},
    {nullptr, 0, QUAL_NONE},
};

int16_t parse_qualifiers(int16_t count, char** words, const KeywordEntry* table, QualifierSettings& settings,
                         int16_t& next) {
  // Starting from the defaults keeps a reused struct from carrying over old flags, and leaves the
  // unit at 2 bytes when no size is given.
  settings = QualifierSettings{};
  QualifierIds found;
  // Reading starts at 1, so a valid index is never 0 and 0 can stand for failure.
  next = read_qualifiers(count, words, 1, table, found);
  if (next == 0) return 0;
  for (int i = 0; i < found.count; ++i) {
    switch (const int16_t id = found.ids[i]) {
      case QUAL_BYTE:
      case QUAL_WORD:
      // The id is itself the byte count, so LONG stores 4. If several sizes are given, the last
      // one wins.
      case QUAL_LONG: settings.unit_size = id; break;
      case QUAL_SYMBOL: settings.symbol = true; break;
      case QUAL_NOVERIFY: settings.no_verify = true; break;
      case QUAL_NOREAD: settings.no_read = true; break;
      case QUAL_DISMATCH: settings.dismatch = true; break;
      default: break;
    }
  }
  return 1;
}

int16_t check_unit_at(const char* word, uint32_t address, uint8_t space, int unit_size) {
  address &= 0xFFFFFF;
  // Tested before the room check, so a long at 0xFFFFFF reports the odd address.
  if (unit_size > 1 && (address & 1)) return format_error_address(ERR_ILLEGAL_ACCESS, address, space);
  // Only a long can fail here: at 0xFFFFFE two bytes are left, enough for a word but not for four
  // bytes.
  if (static_cast<uint32_t>(unit_size) > bytes_to_top(address))
    return word ? format_error(ERR_NO_PARAMETER, word)
                : format_error_address(ERR_ILLEGAL_ACCESS, address, space);
  return 1;
}

int16_t parse_range_length(const char* start_word, const char* end_word, uint32_t start, int unit_size,
                           uint32_t& length) {
  start &= 0xFFFFFF;
  if (end_word[0] == '+') {
    uint32_t count = 0;
    if (!end_word[1]) return format_error(ERR_NO_PARAMETER, end_word);
    // Counts are decimal; the word is read with its "+" so that an error
    // names it as typed.
    if (!parse_decimal(end_word, count)) return 0;
    // The product needs 64 bits: 0x40000000 longs would wrap to 0 in 32 bits and slip past the
    // size limit.
    uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(unit_size);
    if (count == 0 || bytes > 0x1000000u) return format_error(ERR_NO_PARAMETER, end_word);
    // A range never runs past the top of the address space.
    uint64_t room = bytes_to_top(start) / static_cast<uint32_t>(unit_size) * static_cast<uint32_t>(unit_size);
    // Room is already rounded down to whole units. From 0xFFFFFA, two longs ask for 8 bytes, 6 are
    // left, and the length becomes 4.
    length = static_cast<uint32_t>(bytes < room ? bytes : room);
    if (length == 0) return format_error(ERR_NO_PARAMETER, end_word);
    return 1;
  }
  uint32_t end = 0;
  uint8_t end_space = 0;
  if (!parse_address(end_word, end, end_space)) return 0;
  if (end > 0x1000000u - static_cast<uint32_t>(unit_size)) return format_error(ERR_NO_PARAMETER, end_word);
  if (end < start) return format_error(ERR_GREATER, start_word, end_word);
  // The end is the address of the last unit, not one past it. With longs from 0x1000, an end of
  // 0x1004 gives (4 + 4) / 4 * 4 = 8 bytes, and 0x1005 gives 8 as well.
  length = (end - start + static_cast<uint32_t>(unit_size)) / static_cast<uint32_t>(unit_size) *
           static_cast<uint32_t>(unit_size);
  return 1;
}

int16_t parse_block_end(const char* start_word, const char* end_word, uint32_t start, uint32_t& end) {
  start &= 0xFFFFFF;
  if (end_word[0] == '+') {
    uint32_t length = 0;
    if (!end_word[1]) return format_error(ERR_NO_PARAMETER, end_word);
    if (!parse_decimal(end_word, length)) return 0;
    // An empty block, or one that would run past the top of the address
    // space, is refused rather than taken round to address 0.
    if (length == 0 || length - 1 > 0xFFFFFFu - start) return format_error(ERR_GREATER, start_word, end_word);
    // The check above keeps this sum within 24 bits: 0xFFFFF0 with +16 ends exactly at 0xFFFFFF,
    // while +17 is refused.
    end = start + length - 1;
  } else {
    uint8_t end_space = 0;
    if (!parse_address(end_word, end, end_space)) return 0;
  }
  if (end < start) return format_error(ERR_GREATER, start_word, end_word);
  return 1;
}

int16_t parse_pattern_command(int16_t count, char** words, const KeywordEntry* table, PatternCommand& args) {
  int16_t i = 1;
  if (!parse_qualifiers(count, words, table, args.qualifiers, i)) return 0;
  // Start, range word and at least one value are required; an unused range still takes up its
  // word, left empty.
  if (count - i < 3) return format_error(ERR_SYNTAX);
  const int unit = args.qualifiers.unit_size;
  if (!parse_data_address(words[i], args.start, args.space)) return 0;
  args.start &= 0xFFFFFF;
  if (!check_unit_at(words[i], args.start, args.space, unit)) return 0;
  const bool range_given = words[i + 1][0] != '\0';
  if (range_given && !parse_range_length(words[i], words[i + 1], args.start, unit, args.length)) return 0;
  int16_t units = 0;
  if (!parse_data_list(static_cast<int16_t>(count - i - 2), words + i + 2, unit, args.pattern, units))
    return 0;
  args.pattern_length = static_cast<uint32_t>(units) * static_cast<uint32_t>(unit);
  if (args.pattern_length == 0) return format_error(ERR_SYNTAX);
  // This has to wait until the pattern is parsed, since its size is the length. Eight bytes of
  // words at 0xFFFFFC are cut to the 4 that remain.
  if (!range_given)
    args.length =
        std::min(args.pattern_length, bytes_to_top(args.start) / unit * static_cast<uint32_t>(unit));
  return 1;
}
