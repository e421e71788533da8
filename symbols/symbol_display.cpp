// Symbol display settings, listing columns and the raw event line.
#include "symbols/symbol_display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table_state.h"

// The settings live in g_symbols, so every accessor and command here reads and writes the same
// values.
bool symbol_display_on() { return g_symbols.display_on; }
void set_symbol_display(bool on) { g_symbols.display_on = on; }
int symbol_column_width() { return g_symbols.symlen; }
int module_column_width() { return g_symbols.modlen; }

namespace {

// Common to the setters and the commands. The limit is applied while the value is still a long, so
// a huge number cannot wrap when narrowed: 100 is stored as 31 and still returns 1, while -1
// returns 0 and leaves the setting alone.
int16_t set_width(int& setting, long width) {
  if (width < 0) return 0;
  setting = width > SYMBOL_COLUMN_MAX ? SYMBOL_COLUMN_MAX : static_cast<int>(width);
  return 1;
}

// A decimal number with an optional sign and nothing else; out-of-range
// values come back as the largest or smallest long.
bool read_decimal(const char* text, long* value) {
  const char* p = text;
  // The sign is skipped only for the digit check; strtol starts again at `text` and applies it.
  // "-5" therefore passes here and is turned down later by set_width.
  if (*p == '+' || *p == '-') ++p;
  if (!*p) return false;
  for (const char* q = p; *q; ++q)
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  *value = std::strtol(text, nullptr, 10);
  return true;
}

bool same_word(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the shorter word's end, so this holds only if both ended together: "on"
  // matches "ON", "O" does not.
  return *a == *b;
}

}  // namespace

int16_t set_symbol_column_width(long width) { return set_width(g_symbols.symlen, width); }
int16_t set_module_column_width(long width) { return set_width(g_symbols.modlen, width); }

// The pointer refers to the stored string itself, so it must not be kept across a change or reset
// of the default module.
const char* default_module() { return g_symbols.default_module.c_str(); }

int16_t set_default_module(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > MODULE_NAME_MAX || std::strpbrk(name, ".*? \t")) return 0;
  g_symbols.default_module = name;
  return 1;
}

void reset_symbol_display_settings() {
  g_symbols.display_on = true;
  g_symbols.symlen = 15;
  g_symbols.modlen = 0;
  g_symbols.default_module = NO_MODULE_NAME;
}

std::string format_symbol_column(const char* text, int mode) {
  if (!g_symbols.display_on) return std::string();
  // The extra 1 is the place of the dot, or of a closing blank when MODlen is 0. At the start-up
  // widths this gives 0 + 15 + 1 = 16.
  const size_t width = static_cast<size_t>(g_symbols.modlen + g_symbols.symlen + 1);
  std::string in = text ? text : "";
  // This mode never cuts, so a longer text comes back wider than the column.
  if (mode == 2) {
    if (in.size() < width) in.append(width - in.size(), ' ');
    return in;
  }
  if (in.empty()) return mode == 1 ? std::string(width, ' ') : std::string();

  // The first dot splits the name, so "a.b.c" becomes module "a" and symbol "b.c".
  const size_t dot = in.find('.');
  const std::string module = dot == std::string::npos ? std::string() : in.substr(0, dot);
  const std::string symbol = dot == std::string::npos ? in : in.substr(dot + 1);
  const size_t symlen = static_cast<size_t>(g_symbols.symlen);
  const size_t modlen = static_cast<size_t>(g_symbols.modlen);
  std::string out;
  // A zero module width drops the dot as well. With SYMlen 15, "main.start" in mode 1 becomes
  // "start", ten blanks and one more blank, 16 in all.
  if (modlen == 0) {
    out = symbol.substr(0, symlen);
    if (mode == 1) {
      out.resize(symlen, ' ');
      out += ' ';
    }
    return out;
  }
  // The dot is written even for a name without a module: "start" gives ".start" in mode 0.
  out = module.substr(0, modlen);
  if (mode == 1) out.resize(modlen, ' ');
  out += '.';
  std::string part = symbol.substr(0, symlen);
  if (mode == 1) part.resize(symlen, ' ');
  out += part;
  return out;
}

std::string masked_address_text(const SymbolEntry& entry) {
  char digits[16];
  const int n =
      std::snprintf(digits, sizeof digits, "%06lX", static_cast<unsigned long>(entry.start_address));
  // Counting back from n ties bit 0 to the last digit whatever the length: start 0x1234 with
  // dont_care 0x03 gives "0012XX".
  for (int k = 0; k < 6; ++k)
    if (entry.dont_care & (1u << k)) digits[n - 1 - k] = 'X';
  return digits;
}

namespace {

char start_end_mark(uint8_t use) { return use == 1 ? 'S' : use == 2 ? 'E' : '-'; }

}  // namespace

int16_t format_raw_event_line(const char* name, std::string& line) {
  SymbolEntry defaults;
  // The defaults print as "0 XXXXXX FFFFFF 00 0 0000 FFFF 0001 0 00 0 0 - - 0".
  const SymbolEntry* e = &defaults;
  if (name && *name) {
    if (has_wildcard(name)) return format_error(ERR_NOT_EVENT, "*");
    if (const SymbolEntry* found = find_symbol(name)) e = found;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%1X %6s %06lX %02X %.1X %04X %04X %04X %.1X %02X %c %c %c %c %c\n",
                static_cast<unsigned>(e->function_code), masked_address_text(*e).c_str(),
                static_cast<unsigned long>(e->end_address), static_cast<unsigned>(e->status),
                static_cast<unsigned>(e->size), static_cast<unsigned>(e->data_low),
                static_cast<unsigned>(e->data_high), static_cast<unsigned>(e->pass_count),
                static_cast<unsigned>(e->external), static_cast<unsigned>(e->sequential),
                e->break_use ? '1' : '0', e->coverage_unit != NO_COVERAGE_UNIT ? '1' : '0',
                start_end_mark(e->history), start_end_mark(e->performance), e->trigger ? '1' : '0');
  line = text;
  return 1;
}

namespace {

int16_t width_command(int& setting, const char* argument, const char* label, std::string& text) {
  // Cleared first, so after a refusal or a successful change the caller sees an empty text.
  text.clear();
  if (!argument) {
    char line[64];
    std::snprintf(line, sizeof line, "%s LENGTH: %d\n", label, setting);
    text = line;
    return 1;
  }
  long value = 0;
  if (!read_decimal(argument, &value)) return 0;
  return set_width(setting, value);
}

}  // namespace

int16_t symlen_command(const char* argument, std::string& text) {
  return width_command(g_symbols.symlen, argument, "SYMBOL_NAME", text);
}

int16_t modlen_command(const char* argument, std::string& text) {
  return width_command(g_symbols.modlen, argument, "MODULE_NAME", text);
}

int16_t defmodule_command(const char* argument, std::string& text) {
  text.clear();
  if (argument) return set_default_module(argument);
  text = "DEFAULT MODULE_NAME: " + g_symbols.default_module + "\n";
  return 1;
}

int16_t display_command(const char* argument, std::string& text) {
  text.clear();
  if (argument) {
    if (same_word(argument, "ON"))
      g_symbols.display_on = true;
    else if (same_word(argument, "OFF"))
      g_symbols.display_on = false;
    else
      return 0;
  }
  // Unlike the width and module commands, this one also reports the state after changing it.
  text = std::string("display symbols ") + (g_symbols.display_on ? "ON" : "OFF") + "\n";
  return 1;
}
