/*
 * Two stateless tests on an entry the caller supplies, one for the address and one for the
 * function code.
 */
#include "symbols/symbol_match.h"

int16_t address_in_symbol(const SymbolEntry& entry, uint32_t address) {
  if (entry.dont_care == 0) return address >= entry.start_address && address <= entry.end_address;
  // Bit k of dont_care masks hex digit k: 0x5 gives mask 0xF0F. The start address needs zeros in
  // those digits, or nothing matches.
  uint32_t mask = 0;
  for (int k = 0; k < 6; ++k)
    if (entry.dont_care & (1u << k)) mask += 0xFu << (4 * k);
  return (address & ~mask) == entry.start_address;
}

int16_t function_code_matches(const SymbolEntry& entry, uint8_t function_code) {
  if (function_code > 7) return 0;
  switch (entry.function_code) {
    case 0: return 1;
    case 1:
    case 2:
    case 5:
    case 6: return function_code == entry.function_code;
    case 10: return function_code == 5 || function_code == 6;  // S
    case 11: return function_code == 1 || function_code == 2;  // U
    case 12: return function_code == 2 || function_code == 6;  // P
    case 13: return function_code == 1 || function_code == 5;  // D
    default: return 0;
  }
}
