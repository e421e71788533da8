// libFuzzer target for symbol files: any bytes read line by line as LOAD
// reads a symbol file (module lines "$$name", symbol lines of name and
// value pairs), the pairs going into the real symbol table through LOAD's
// sink. The file is loaded twice: into the empty table, then again over
// it, by name (replacing) or with /FAST (adding), as the first byte says.
// Traps when
//   - a symbol arrives without a name, or the sink refuses one (the table
//     cannot be full with the few symbols an input holds);
//   - after a load, the table does not hold as many symbols as were
//     entered (fresh and /FAST loads add each pair, a load by name over
//     the same file adds none);
//   - a name entered does not look up to a value entered under that name
//     (a name is cut to 31 characters in its module and symbol parts, on
//     entry and lookup alike);
//   - a walk of the table is not in address order, or gives a number twice;
//   - an error is formatted with a code or arguments shell/errors.h does
//     not list.
// Sources: objfiles/symbol_lines.cpp objfiles/object_lines.cpp objfiles/object_record.cpp
// Sources: tests/fuzz/support/error_record.cpp
// Libraries: kevsymbols
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "objfiles/object_lines.h"
#include "objfiles/symbol_lines.h"
#include "symbols/symbol_table_state.h"
#include "symbols/symbols.h"
#include "tests/fuzz/support/object_text.h"

namespace {

// The values entered under each name, as the table keys it.
std::map<std::string, std::set<uint32_t>> entered;
uint32_t pairs = 0;

std::string table_key(const char* full_name) {
  const SymbolNameParts parts = split_symbol_name(full_name);
  return parts.module.substr(0, MODULE_NAME_MAX) + "." + parts.symbol.substr(0, SYMBOL_NAME_MAX);
}

int16_t count_and_enter(void* context, const char* full_name, uint32_t value) {
  const char* dot = std::strchr(full_name, '.');
  if (!dot || dot[1] == '\0') __builtin_trap();
  entered[table_key(full_name)].insert(value);
  ++pairs;
  if (!enter_symbol_into_table(context, full_name, value)) __builtin_trap();
  return 1;
}

void load(const uint8_t* data, size_t size, bool fast) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!file) return;
  begin_symbol_load(fast);
  SymbolLineReader reader;
  reader.sink = count_and_enter;
  ObjectLine line;
  while (fuzz::next_object_line(file, line)) {
    const char* text = line.c_str();
    if (text[0] == ' ' || text[0] == '\t') {
      if (!read_symbol_line(reader, text)) __builtin_trap();
    } else if (text[0] == '$') {
      read_module_line(reader, text);
    }
  }
  end_symbol_load();
  std::fclose(file);
}

void check_table(uint32_t expected_count) {
  if (symbol_count() != expected_count) __builtin_trap();
  std::set<uint16_t> numbers;
  uint64_t last_place = 0;
  uint32_t walked = 0;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
    const uint64_t place = address_place(e->start_address);
    if (place < last_place) __builtin_trap();
    last_place = place;
    if (!numbers.insert(e->number).second) __builtin_trap();
    ++walked;
  }
  if (walked != expected_count) __builtin_trap();
  for (const auto& [name, values] : entered) {
    uint32_t value = 0;
    if (!symbol_value(name.c_str(), &value) || !values.count(value)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool fast = data[0] & 1;
  clear_symbol_table();
  entered.clear();
  pairs = 0;
  load(data + 1, size - 1, false);
  const uint32_t first = pairs;
  check_table(first);
  load(data + 1, size - 1, fast);
  check_table(fast ? 2 * first : first);
  return 0;
}
