// EXAMINE [/BYTE|/WORD|/LONG|/NOVERIFY|/NOREAD] address [= value ...]
//
// With values: writes each value in turn to the one address (a port or a
// register of the target hardware sees every write). Without: opens the
// address for interactive editing; the mark that ends each answer moves on
// (none), stays (","), goes back ("^") or ends ("." or "/").
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/memory/command_words.h"
#include "commands/memory/memory_commands.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "target/target_access.h"

namespace {

const char* value_prompt_format(int unit_size) {
  switch (unit_size) {
    case 1: return "%02lX = ";
    case 2: return "%04lX = ";
    default: return "%08lX = ";
  }
}

// Writes the units one after another to the same address; 0 (error
// formatted) at the first that fails.
int16_t write_units(uint8_t space, uint32_t address, const DataListBuffer& data, int16_t units, int unit_size,
                    bool verify) {
  for (int16_t k = 0; k < units; ++k) {
    if (write_memory(space, address, 1, unit_size, data.data() + k * unit_size, verify, force_setting) != 1)
      return 0;
  }
  return 1;
}

int16_t examine_interactively(uint8_t space, uint32_t address, const QualifierSettings& q) {
  const int unit = q.unit_size;
  const bool verify = !q.no_verify;
  for (;;) {
    std::string line;
    format_address(line, address, space);
    line += "  ";
    if (q.no_read) {
      line += "= ";
    } else {
      uint32_t value = 0;
      uint8_t raw[4] = {};
      if (read_memory(space, address, 1, unit, raw, force_setting) != 1) {
        line += '\n';
        put_text(line.c_str());
        return report_error(0);
      }
      if (unit == 1)
        value = raw[0];
      else if (unit == 2) {
        uint16_t w;
        std::memcpy(&w, raw, sizeof w);
        value = w;
      } else {
        std::memcpy(&value, raw, sizeof value);
      }
      char text[24];
      std::snprintf(text, sizeof text, value_prompt_format(unit), static_cast<unsigned long>(value));
      line += text;
    }
    // A prompt: typed-ahead answers must not be taken for paging keys.
    show_prompt(line.c_str());

    CommandWords answer;
    char mark = 0;
    if (!read_parameter_line(answer, mark)) return 1;
    if (answer.count > 0) {
      DataListBuffer data{};
      int16_t units = 0;
      if (!parse_data_list(answer.count, answer.words.data(), unit, data, units)) {
        report_error(0);
        continue;  // the same address again
      }
      if (!write_units(space, address, data, units, unit, verify)) report_error(0);
    }
    switch (mark) {
      case ',': break;
      case '.':
      case '/': return 1;
      case '^': address = (address - static_cast<uint32_t>(unit)) & 0xFFFFFF; break;
      default: address = (address + static_cast<uint32_t>(unit)) & 0xFFFFFF; break;
    }
  }
}

}  // namespace

int16_t examine_command(int16_t count, char** words) {
  QualifierSettings q;
  int16_t i = 1;
  if (!parse_qualifiers(count, words, examine_qualifiers, q, i)) return report_error(0);
  if (i >= count) return report_error(ERR_SYNTAX);
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_data_address(words[i], address, space)) return report_error(0);
  address &= 0xFFFFFF;
  // Refused before the prompt: no value typed could be written there.
  if (!check_unit_at(words[i], address, space, q.unit_size)) return report_error(0);
  ++i;
  if (i == count) return examine_interactively(space, address, q);
  if (std::strcmp(words[i], "=") != 0 || i + 1 >= count) return report_error(ERR_SYNTAX);
  ++i;
  DataListBuffer data{};
  int16_t units = 0;
  if (!parse_data_list(static_cast<int16_t>(count - i), words + i, q.unit_size, data, units))
    return report_error(0);
  if (!write_units(space, address, data, units, q.unit_size, !q.no_verify)) return report_error(0);
  return 1;
}
