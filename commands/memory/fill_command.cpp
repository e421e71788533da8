// FILL [/BYTE|/WORD|/LONG|/NOVERIFY] start [end | +count] value ...
//
// Writes the pattern of values over the range, repeated; an empty range
// word (FILL 1000,,'AB') fills one copy of the pattern.
#include <algorithm>
#include <cstdint>

#include "commands/memory/command_words.h"
#include "commands/memory/fill_pattern.h"
#include "commands/memory/memory_commands.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "target/target_access.h"

int16_t fill_command(int16_t count, char** words) {
  PatternCommand args;
  if (!parse_pattern_command(count, words, fill_qualifiers, args)) return report_error(0);
  const QualifierSettings& q = args.qualifiers;
  const int unit = q.unit_size;
  const uint32_t start = args.start;
  const uint8_t space = args.space;
  const uint32_t length = args.length;
  const DataListBuffer& pattern = args.pattern;
  const uint32_t pattern_length = args.pattern_length;

  FillBuffer buffer{};
  const uint32_t chunk =
      static_cast<uint32_t>(build_fill_buffer(pattern.data(), pattern_length, length, buffer));
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    uint32_t chunk_units = n / static_cast<uint32_t>(unit);
    if (write_memory(space, start + done, chunk_units, unit, buffer.data(), !q.no_verify, force_setting) !=
        chunk_units)
      return report_error(0);
    done += n;
  }
  return 1;
}
