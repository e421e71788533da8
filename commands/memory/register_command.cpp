// REGISTER                       the column header and the full display
// REGISTER name = value          sets one register
// REGISTER name                  interactive editing from that register on
// REGISTER RESET                 every register to its reset value
// $$REGISTER                     one line of hex values
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/memory/command_words.h"
#include "commands/memory/memory_commands.h"
#include "commands/memory/register_display.h"
#include "commands/memory/register_tables.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/target_access.h"

namespace {

bool register_exists(int16_t id) { return cpu_is_68010 || !register_is_68010_only(id); }

// A value typed for a register: a number or expression, or for a sized
// register a quoted text of at most its size ('AB' for a word). The value
// must fit the register (register_value_limit): SR = 12704 and SFC = 8 are
// refused naming the value, rather than written cut to 2704 and 0.
int16_t parse_register_value(const RegisterAttribute& a, const char* word, uint32_t& value) {
  if (a.size_code >= 1 && word[0] == '\'') {
    DataListBuffer data{};
    int16_t units = 0;
    const char* words[1] = {word};
    if (!parse_data_list(1, words, a.size_code, data, units)) return 0;
    if (units != 1) return format_error(ERR_NO_PARAMETER, word);
    if (a.size_code == SIZE_BYTE) {
      value = data[0];
    } else if (a.size_code == SIZE_WORD) {
      uint16_t w;
      std::memcpy(&w, data.data(), sizeof w);
      value = w;
    } else {
      std::memcpy(&value, data.data(), sizeof value);
    }
  } else if (!parse_long(word, value)) {
    return 0;
  }
  if (value > register_value_limit(a)) return format_error(ERR_NO_PARAMETER, word);
  return 1;
}

const char* value_format(int8_t size_code) {
  switch (size_code) {
    case SIZE_LONG: return "%08lX = ";
    case SIZE_WORD: return "%04lX = ";
    case SIZE_BYTE: return "%02lX = ";
    default: return "%01lX = ";
  }
}

// The next register of the attribute list in the direction of travel,
// round from the end to the start and back, passing over the registers this
// CPU does not have.
int step_register(int index, int direction) {
  do {
    index = (index + direction + REGISTER_ATTRIBUTE_COUNT) % REGISTER_ATTRIBUTE_COUNT;
  } while (!register_exists(register_attributes[index].id));
  return index;
}

int16_t edit_registers(int index) {
  for (;;) {
    const RegisterAttribute& a = register_attributes[index];
    char line[32];
    std::snprintf(line, sizeof line, "%-3s ", register_name(a.id));
    std::string prompt = line;
    uint32_t value = 0;
    if (!read_register(static_cast<uint8_t>(a.id), value)) {
      prompt += '\n';
      put_text(prompt.c_str());
      return report_error(0);
    }
    uint32_t shown = a.size_code == SIZE_WORD   ? (value & 0xFFFF)
                     : a.size_code == SIZE_BYTE ? (value & 0xFF)
                                                : value;
    std::snprintf(line, sizeof line, value_format(a.size_code), static_cast<unsigned long>(shown));
    prompt += line;
    show_prompt(prompt.c_str());

    CommandWords answer;
    char mark = 0;
    if (!read_parameter_line(answer, mark)) return 1;
    if (answer.count > 1) {
      report_error(ERR_SYNTAX);
      continue;
    }
    if (answer.count == 1) {
      uint32_t typed = 0;
      if (!parse_register_value(a, answer.words[0], typed)) {
        report_error(0);
        continue;
      }
      if (!write_register(static_cast<uint8_t>(a.id), typed)) return report_error(0);
    }
    switch (mark) {
      case ',': break;
      case '.':
      case '/': return 1;
      case '^': index = step_register(index, -1); break;
      default: index = step_register(index, +1); break;
    }
  }
}

int16_t reset_registers() {
  for (int k = 0; register_attributes[k].id != -1; ++k) {
    const RegisterAttribute& a = register_attributes[k];
    if (a.reset_kind == RESET_SKIP || !register_exists(a.id)) continue;
    uint32_t value = a.reset_value;
    if (a.reset_kind == RESET_FROM_MEMORY) {
      if (read_memory(SPACE_SP, a.reset_value, 1, 4, &value, force_setting) != 1) return report_error(0);
    }
    if (!write_register(static_cast<uint8_t>(a.id), value)) return report_error(0);
  }
  return 1;
}

int16_t show_all_registers() {
  if (is_running()) return report_error(ERR_RUNNING);
  std::string header;
  char number[16];
  for (int k = 0; k < 8; ++k) {
    std::snprintf(number, sizeof number, "%9d", k);
    header += number;
  }
  header += '\n';
  if (!put_text(header.c_str())) return 1;
  std::string text;
  if (!format_registers(text)) return report_error(0);
  put_text(text.c_str());
  return 1;
}

}  // namespace

int16_t register_command(int16_t count, char** words) {
  if (count <= 1) return show_all_registers();
  int16_t id = lookup_keyword(words[1], register_keywords);
  if (id == 0 || (id > 0 && !register_exists(id))) return report_error(ERR_NO_PARAMETER, words[1]);
  if (id == REGISTER_RESET_ID) {
    if (count != 2) return report_error(ERR_SYNTAX);
    return reset_registers();
  }
  const int index = register_attribute_index(id);
  if (index < 0) return report_error(ERR_NO_PARAMETER, words[1]);
  if (count == 2) return edit_registers(index);
  if (count != 4 || std::strcmp(words[2], "=") != 0) return report_error(ERR_SYNTAX);
  uint32_t value = 0;
  if (!parse_register_value(register_attributes[index], words[3], value)) return report_error(0);
  if (!write_register(static_cast<uint8_t>(id), value)) return report_error(0);
  return 1;
}

int16_t register_raw_command(int16_t, char**) {
  std::string text;
  if (!format_registers_raw(text)) return report_error(0);
  put_text(text.c_str());
  return 1;
}
