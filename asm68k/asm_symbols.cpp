/*
 * Holds the symbol hooks and checks them before calling: while they are null, lookups find nothing
 * and defining a label fails as if storage were full.
 */
#include "asm68k/asm_symbols.h"

AsmSymbolHooks asm_symbol_hooks = {nullptr, nullptr, nullptr};

std::string asm_symbol_name_at(uint32_t address) {
  return asm_symbol_hooks.name_at ? asm_symbol_hooks.name_at(address) : std::string();
}

bool asm_symbol_value(const char* name, uint32_t* value) {
  return asm_symbol_hooks.value_of && asm_symbol_hooks.value_of(name, value) != 0;
}

bool asm_define_label(const char* name, uint32_t address) {
  return asm_symbol_hooks.define_label && asm_symbol_hooks.define_label(name, address) != 0;
}
