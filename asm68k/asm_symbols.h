// How the disassembler and the line assembler reach the symbol table: a record
// of function pointers, all null by default ("no symbols"). The debugger
// points them at the real table at start-up.
#pragma once
#include <cstdint>
#include <string>

struct AsmSymbolHooks {
  // Display name (unpadded form) of the symbol at `address`; empty when
  // there is none or symbol display is off.
  std::string (*name_at)(uint32_t address);
  // Value of a symbol by name: non-zero and `value` set when it exists.
  int16_t (*value_of)(const char* name, uint32_t* value);
  // Defines a label at `address`: non-zero on success, 0 when storage is full.
  int16_t (*define_label)(const char* name, uint32_t address);
};

extern AsmSymbolHooks asm_symbol_hooks;

// Conveniences over the hooks that behave as "no symbols" when a hook is null.
std::string asm_symbol_name_at(uint32_t address);
bool asm_symbol_value(const char* name, uint32_t* value);
bool asm_define_label(const char* name, uint32_t address);

// Points the hooks at the debugger's symbol table (part of the debugger
// proper, not of the engine library): called once at start-up.
void connect_asm_symbol_table();
