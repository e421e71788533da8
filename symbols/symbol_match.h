// Whether a bus cycle falls under an entry: its address range or masked
// address, and its address space code.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"

// 1 if `address` lies in the entry's range (no don't-care digits), or equals
// its start address once the don't-care digits are cleared.
int16_t address_in_symbol(const SymbolEntry& entry, uint32_t address);

// 1 if the entry's address space code accepts the bus function code (0-7).
int16_t function_code_matches(const SymbolEntry& entry, uint8_t function_code);
