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
  QualifierSettings q;
  int16_t i = 1;
  if (!parse_qualifiers(count, words, fill_qualifiers, q, i)) return report_error(0);
  if (count - i < 3) return report_error(ERR_SYNTAX);
  const int unit = q.unit_size;
  uint32_t start = 0;
  uint8_t space = 0;
  if (!parse_memory_address(words[i], start, space)) return report_error(0);
  start &= 0xFFFFFF;
  const bool range_given = words[i + 1][0] != '\0';
  uint32_t length = 0;
  if (range_given && !parse_range_length(words[i], words[i + 1], start, unit, length)) return report_error(0);
  DataListBuffer pattern{};
  int16_t units = 0;
  if (!parse_data_list(static_cast<int16_t>(count - i - 2), words + i + 2, unit, pattern, units))
    return report_error(0);
  const uint32_t pattern_length = static_cast<uint32_t>(units) * static_cast<uint32_t>(unit);
  if (pattern_length == 0) return report_error(ERR_SYNTAX);
  // An empty range word: one copy of the pattern.
  if (!range_given) length = std::min(pattern_length, bytes_to_top(start) / unit * unit);

  FillBuffer buffer{};
  const uint32_t chunk = static_cast<uint32_t>(build_fill_buffer(pattern.data(), pattern_length, length, buffer));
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
