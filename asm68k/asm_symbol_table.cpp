// Connects the engines' symbol hooks to the debugger's symbol table: names
// shown in the unpadded column form, values by name, labels as program
// symbols (start and end address the label's address).
#include "asm68k/asm_symbols.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

namespace {

std::string table_name_at(uint32_t address) { return format_symbol_column(symbol_name_at(address), 0); }

int16_t table_value_of(const char* name, uint32_t* value) { return symbol_value(name, value); }

int16_t table_define_label(const char* name, uint32_t address) {
  return insert_symbol(program_symbol_template(address), name) != nullptr;
}

}  // namespace

void connect_asm_symbol_table() {
  asm_symbol_hooks.name_at = table_name_at;
  asm_symbol_hooks.value_of = table_value_of;
  asm_symbol_hooks.define_label = table_define_label;
}
