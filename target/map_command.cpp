// The MAP command: show the memory map or set a range of it.
//   MAP [start [end | +length]] [= attribute]
#include <cstring>
#include <string>

#include "shell/console.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/memory_map.h"

namespace {

// The end of a range: an address (a space prefix is allowed and not used),
// or "+length", a decimal count of bytes from the start. The count is read
// with its "+" so that an error names the word as typed.
int16_t parse_range_end(const char* word, uint32_t start, uint32_t& end) {
  if (word[0] == '+') {
    uint32_t length = 0;
    if (!parse_decimal(word, length)) return 0;
    end = length == 0 ? start : (start + length - 1) & 0xFFFFFF;
    return 1;
  }
  uint8_t space = 0;
  return parse_address(word, end, space);
}

int16_t show_map(uint8_t space, uint32_t start, uint32_t end) {
  for (const std::string& line : map_show_lines(space, start, end))
    if (!put_text(line.c_str())) break;
  return 1;
}

int16_t set_map(uint8_t space, uint32_t start, uint32_t end, const char* attribute_word) {
  int16_t attribute = map_attribute_keyword(attribute_word);
  if (attribute < 0) return report_error(ERR_NO_PARAMETER, attribute_word);
  if (is_running()) return report_error(ERR_RUNNING);
  uint32_t failed = 0;
  if (!map_set_range(space, start, end, static_cast<uint8_t>(attribute), failed))
    return report_error_address(ERR_EMULATION_EXCEEDED, failed);
  return 1;
}

}  // namespace

int16_t map_command(int16_t count, char** words) {
  if (count <= 1) return show_map(SPACE_ANY, 0, 0xFFFFFF);

  uint32_t start = 0;
  uint8_t space = SPACE_ANY;
  if (std::strcmp(words[1], "=") == 0) return report_error(ERR_SYNTAX);
  if (!parse_address(words[1], start, space)) return report_error(0);

  if (count == 2) return show_map(space, start, 0xFFFFFF);
  if (count == 4 && std::strcmp(words[2], "=") == 0) return set_map(space, start, start, words[3]);
  if (count != 3 && !(count == 5 && std::strcmp(words[3], "=") == 0)) return report_error(ERR_SYNTAX);
  if (std::strcmp(words[2], "=") == 0) return report_error(ERR_SYNTAX);

  uint32_t end = 0;
  if (!parse_range_end(words[2], start, end)) return report_error(0);
  if (end < start) return report_error(ERR_GREATER, words[1], words[2]);
  if (count == 3) return show_map(space, start, end);
  return set_map(space, start, end, words[4]);
}
