/*
 * Builds register displays as text from fresh register reads and the prefix tables; printing is
 * left to the caller. The full and the compact display share format_display and differ only in
 * whether a value equal to the one in last_shown_registers is printed or dotted. Both update that
 * state, so a compact display is relative to the values last printed by either kind. The raw line
 * neither reads nor changes it.
 */
#include "commands/memory/register_display.h"

#include <cstdio>

#include "commands/memory/command_words.h"
#include "shell/errors.h"
#include "target/board.h"
#include "target/target_access.h"

LastShownRegisters last_shown_registers;

namespace {

void append_hex(std::string& text, const char* format, uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, static_cast<unsigned long>(value));
  text += digits;
}

int16_t fail(std::string& text) {
  text.clear();
  return format_error(ERR_TARGET_FAULT);
}

// "     SR = " and the flag letters T/S, the mask, X N Z V C, then " = ".
// The flag reads are not checked: a flag that cannot be read shows clear.
void append_flags(std::string& text) {
  // The loop relies on eight consecutive ids from REG_T in the order T, S, I, X, N, Z, V, C. With
  // S set, mask 7 and the rest clear the field reads "-S7-----".
  uint32_t flag[8] = {};
  for (int k = 0; k < 8; ++k) read_register(static_cast<uint8_t>(REG_T + k), flag[k]);
  char field[40];
  std::snprintf(field, sizeof field, "     SR = %c%c%d%c%c%c%c%c = ", flag[0] ? 'T' : '-',
                flag[1] ? 'S' : 'U', static_cast<int>(flag[2] & 7), flag[3] ? 'X' : '-', flag[4] ? 'N' : '-',
                flag[5] ? 'Z' : '-', flag[6] ? 'V' : '-', flag[7] ? 'C' : '-');
  text += field;
}

int16_t format_display(std::string& text, bool full) {
  text.clear();
  LastShownRegisters& last = last_shown_registers;
  for (int k = 0; k < DISPLAYED_REGISTERS; ++k) {
    uint32_t value = 0;
    if (!read_register(displayed_registers[k].id, value)) return fail(text);
    text += displayed_registers[k].prefix;
    if (full || value != last.value[static_cast<size_t>(k)]) {
      append_hex(text, "%08lX", value);
      last.value[static_cast<size_t>(k)] = value;
    } else {
      text += "........";
    }
  }
  append_flags(text);
  uint32_t sr = 0;
  read_register(REG_SR, sr);
  if (full || sr != last.sr) {
    append_hex(text, "%04lX", sr & 0xFFFF);
    last.sr = sr;
  } else {
    text += "....";
  }
  if (cpu_is_68010) {
    for (int k = 0; k < 3; ++k) {
      uint32_t value = 0;
      if (!read_register(displayed_68010_registers[k].id, value)) return fail(text);
      text += displayed_68010_registers[k].prefix;
      // Only the first entry, VBR, is shown as a long; SFC and DFC take two digits, and the dots
      // keep the same widths so that the columns stay in place.
      const bool is_long = k == 0;
      if (full || value != last.value_68010[static_cast<size_t>(k)]) {
        append_hex(text, is_long ? "%08lX" : "%02lX", value);
        last.value_68010[static_cast<size_t>(k)] = value;
      } else {
        text += is_long ? "........" : "..";
      }
    }
  }
  text += '\n';
  return static_cast<int16_t>(text.size());
}

}  // namespace

int16_t format_registers(std::string& text) { return format_display(text, true); }

int16_t format_registers_changed(std::string& text) { return format_display(text, false); }

// A failed read keeps its own error here and may leave a partial line in `text`, so the result
// must be checked before the text is used. Each value takes nine characters, SR included: 20
// registers and the newline give 181, and 208 on a 68010.
int16_t format_registers_raw(std::string& text) {
  text.clear();
  uint32_t value = 0;
  for (const DisplayedRegister& r : displayed_registers) {
    if (!read_register(r.id, value)) return 0;
    append_hex(text, "%08lX ", value);
  }
  if (!read_register(REG_SR, value)) return 0;
  append_hex(text, "%08lX ", value);
  if (cpu_is_68010) {
    for (const DisplayedRegister& r : displayed_68010_registers) {
      if (!read_register(r.id, value)) return 0;
      append_hex(text, "%08lX ", value);
    }
  }
  text += '\n';
  return static_cast<int16_t>(text.size());
}
