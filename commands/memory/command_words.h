// The argument words shared by the memory commands: leading "/" qualifiers,
// addresses with an optional space prefix, and the two forms of a range
// (start end, or start +count).
//
// Nothing here prints: every failure formats its numbered error and returns
// 0, and the command handler shows it with report_error(0).
#pragma once
#include <cstdint>

#include "shell/keywords.h"
#include "shell/values.h"

// Qualifier ids of the memory command tables. The unit sizes are their own
// ids so that a table lookup gives the size directly.
enum MemoryQualifier : int16_t {
  QUAL_NONE = 0,
  QUAL_BYTE = 1,
  QUAL_WORD = 2,
  QUAL_LONG = 4,
  QUAL_SYMBOL = 8,
  QUAL_NOVERIFY = 16,
  QUAL_NOREAD = 32,
  QUAL_DISMATCH = 64,
};

// What the qualifiers of one command asked for.
struct QualifierSettings {
  int unit_size = 2;  // WORD unless a qualifier says otherwise
  bool symbol = false;
  bool no_verify = false;
  bool no_read = false;
  bool dismatch = false;
};

// The qualifier tables of DUMP, EXAMINE, FILL, SEARCH and MOVE.
extern const KeywordEntry dump_qualifiers[];
extern const KeywordEntry examine_qualifiers[];
extern const KeywordEntry fill_qualifiers[];
extern const KeywordEntry search_qualifiers[];
extern const KeywordEntry move_qualifiers[];

// Reads the qualifier words at words[1..]; `next` gets the index of the
// first word after them. An unknown qualifier formats error -3 with the text
// after its "/".
int16_t parse_qualifiers(int16_t count, char** words, const KeywordEntry* table, QualifierSettings& settings,
                         int16_t& next);

// The length in bytes of the range that starts at `start` and ends as
// `end_word` says, for units of `unit_size` bytes:
//   "+count"  count units, a decimal count (+16, +10H); a count of 0 or
//             more than 16 MB is error -5, and
//             the range is cut so that it ends at 0xFFFFFF at most;
//   an end    at most 0x1000000 - unit size (else -5), not below the start
//             (else -7 with both words); the length is rounded down to whole
//             units.
int16_t parse_range_length(const char* start_word, const char* end_word, uint32_t start, int unit_size,
                           uint32_t& length);

// The end of a MOVE or COMPARE block: an end address, or "+length", a
// decimal count of bytes (end = start + length - 1); an end below the
// start, a length of 0 and one that runs past 0xFFFFFF are error -7.
int16_t parse_block_end(const char* start_word, const char* end_word, uint32_t start, uint32_t& end);

// Whether one unit of `unit_size` bytes can stand at `address`: a word or a
// long at an odd address is error -58 (the address error of the CPU), one
// that would run past 0xFFFFFF is error -5 naming `word` (-58 at the
// address when no word gave it, as for a DUMP that goes on where the last
// one ended). A command checks its start this way before it shows anything,
// so that no command ends quietly having shown nothing.
int16_t check_unit_at(const char* word, uint32_t address, uint8_t space, int unit_size);

// Bytes from `address` to the end of the 24-bit address space.
inline uint32_t bytes_to_top(uint32_t address) { return 0x1000000u - (address & 0xFFFFFFu); }

// The arguments of FILL and SEARCH: [qualifiers] start [end | +count] value ...
// An empty range word stands for one copy of the pattern.
struct PatternCommand {
  QualifierSettings qualifiers;
  uint32_t start = 0;
  uint8_t space = 0;
  uint32_t length = 0;
  DataListBuffer pattern{};
  uint32_t pattern_length = 0;
};
int16_t parse_pattern_command(int16_t count, char** words, const KeywordEntry* table, PatternCommand& args);
