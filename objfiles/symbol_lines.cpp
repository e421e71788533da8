// Reading module and symbol lines.
#include "objfiles/symbol_lines.h"

#include "objfiles/object_record.h"
#include "symbols/symbol_load.h"

namespace {

// Scans module and symbol lines character by character. read_module_line sets the prefix kept in
// SymbolLineReader; read_symbol_line puts it before each name and hands name and value to the
// sink, so a module line must be read before the symbols it covers.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool is_symbol_name_char(char c) {
  return is_letter(c) || is_decimal(c) || c == '#' || c == '$' || c == '.' || c == '_';
}

int16_t read_module_line(SymbolLineReader& reader, const char* line) {
  if (line[0] != '$' || line[1] != '$') return 1;
  const char* p = line + 2;
  while (is_space_or_tab(*p)) ++p;
  const char* name = p;
  while (is_symbol_name_char(*p)) ++p;
  reader.prefix.assign(name, static_cast<size_t>(p - name));
  if (!reader.prefix.empty()) reader.prefix += '.';
  return 1;
}

int16_t read_symbol_line(SymbolLineReader& reader, const char* line) {
  std::string full_name;
  const char* p = line;
  for (;;) {
    // The default stays in the reader and covers later symbol lines too, until a module line
    // replaces it.
    if (reader.prefix.empty()) reader.prefix = DEFAULT_MODULE_PREFIX;
    while (is_space_or_tab(*p) || is_decimal(*p)) ++p;
    if (*p == '\0' || *p == '\n' || *p == '\r') return 1;
    // With prefix "MAIN.", the line " LOOP $1F4 END 20H" yields MAIN.LOOP = 1F4 and MAIN.END = 20.
    const char* name = p;
    while (is_symbol_name_char(*p)) ++p;
    const size_t name_length = static_cast<size_t>(p - name);
    while (is_space_or_tab(*p) || *p == '$') ++p;
    if (hex_digit_value(*p) < 0) return 1;  // no value: the rest is ignored
    // Of more than eight digits, only the last eight survive the shifts.
    uint32_t value = 0;
    while (hex_digit_value(*p) >= 0) value = (value << 4) | static_cast<uint32_t>(hex_digit_value(*p++));
    if (*p == 'H' || *p == 'h') ++p;
    full_name.assign(reader.prefix);
    full_name.append(name, name_length);
    if (reader.sink && !reader.sink(reader.context, full_name.c_str(), value)) return 0;
  }
}

int16_t enter_symbol_into_table(void*, const char* full_name, uint32_t value) {
  return enter_loaded_symbol(full_name, value);
}
