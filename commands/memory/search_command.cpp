// SEARCH [/BYTE|/WORD|/LONG|/DISMATCH] start [end | +count] value ...
//
// Lists the positions of the range where the pattern of values stands
// (with /DISMATCH: where it does not), one unit apart.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/memory/command_words.h"
#include "commands/memory/memory_commands.h"
#include "commands/memory/search_scan.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "target/target_access.h"

namespace {

const char* hit_format(int unit_size) {
  switch (unit_size) {
    case 1: return "   %02lX";
    case 2: return "  %04lX";
    default: return "%08lX";
  }
}

// Copying with memcpy takes the unit out of the byte buffer in host byte order without reading the
// bytes through a pointer of another type.
uint32_t unit_at(const uint8_t* at, int unit_size) {
  if (unit_size == 1) return *at;
  if (unit_size == 2) {
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

int16_t search_command(int16_t count, char** words) {
  PatternCommand args;
  if (!parse_pattern_command(count, words, search_qualifiers, args)) return report_error(0);
  const QualifierSettings& q = args.qualifiers;
  const int unit = q.unit_size;
  const uint32_t start = args.start;
  const uint8_t space = args.space;
  const uint32_t length = args.length;
  const DataListBuffer& pattern = args.pattern;
  const uint32_t pattern_length = args.pattern_length;

  if (!put_text(" Address    Data\n")) return 1;
  // With a four-byte pattern and word units this is 4098: offsets 0 to 4094 are tested and the
  // next chunk starts at 4096.
  const uint32_t chunk_bytes = SEARCH_CHUNK_BYTES + pattern_length - static_cast<uint32_t>(unit);
  std::array<uint8_t, SEARCH_CHUNK_BYTES + DATA_LIST_BYTES> buffer{};
  std::vector<uint32_t> hits;
  const uint32_t end = start + length;
  // The test position < end comes first because end - position is unsigned and would wrap to a
  // huge number. The second test stops once the rest is too short for a whole pattern.
  for (uint32_t position = start; position < end && end - position >= pattern_length;) {
    uint32_t n = std::min(chunk_bytes, end - position);
    uint32_t chunk_units = n / static_cast<uint32_t>(unit);
    // A short read ends the command with an error, while the hits of earlier chunks have already
    // been printed.
    if (read_memory(space, position, chunk_units, unit, buffer.data(), force_setting) != chunk_units)
      return report_error(0);
    size_t next = scan_search_chunk(buffer.data(), n, pattern.data(), pattern_length, unit, q.dismatch, hits);
    for (uint32_t offset : hits) {
      std::string line;
      format_address(line, position + offset, space);
      char data[24];
      std::snprintf(data, sizeof data, hit_format(unit),
                    static_cast<unsigned long>(unit_at(buffer.data() + offset, unit)));
      line += ' ';
      line += data;
      line += '\n';
      // A 0 from put_text ends the listing without reporting an error.
      if (!put_text(line.c_str())) return 1;
    }
    // The scan's own offset is used rather than a fixed 4096, because with /DISMATCH a four-byte
    // match at offset 4094 steps on to 4098.
    position += static_cast<uint32_t>(next);
  }
  return 1;
}
