// Symbol names: splitting "module.symbol", wildcard search, name checks and
// the display forms of an entry's name.
#pragma once
#include <cstdint>
#include <string>

#include "symbols/symbol_entry.h"

// The module part and the symbol part of a name. A name splits at its first
// ".": A.B.C is module A, symbol B.C. Without a "." (or with a leading ".",
// which stays in the symbol part) the module is the default module, except
// that "*" alone means module "*" and symbol "*".
struct SymbolNameParts {
  std::string module;
  std::string symbol;
};
SymbolNameParts split_symbol_name(const char* name);

// "*" matches any run of characters (also none), "?" exactly one character,
// anything else itself. Case-sensitive.
bool wildcard_match(const char* pattern, const char* text);
bool has_wildcard(const char* text);

// First entry in address order matching `pattern` (module pattern matched by
// wildcards; symbol pattern by wildcards when it holds "*" or "?", else
// exactly). Keeps the patterns for find_next_symbol(). Becomes current.
SymbolEntry* find_symbol(const char* pattern);

// Next entry after the current one matching the kept patterns.
SymbolEntry* find_next_symbol();

// Start address (and address space code) of the first entry matching `name`.
// Returns 1, or 0 with nothing changed and nothing reported when none.
int16_t symbol_value(const char* name, uint32_t* value, uint8_t* space = nullptr);

// A symbol term of an expression: "&" and a decimal number selects the entry
// with that number, anything else is looked up as symbol_value does.
int16_t symbol_term_value(const char* name, uint32_t* value, uint8_t* space);

// "%s.%s" of module and name of the entry numbered `number`; false if none.
bool symbol_text_by_number(uint32_t number, std::string& text);

// 1 for a valid name of a new entry; otherwise formats error -10 (a wildcard
// anywhere) or -12 (an illegal character) and returns 0.
int16_t check_symbol_name(const char* name);

// "%.32s" of the name for module "$$", else "%.32s.%.32s" of module and name.
// The text stays valid until the next call.
const char* symbol_display_name(const SymbolEntry* entry);
// Always "%.32s.%.32s". Valid until the next call.
const char* symbol_full_name(const SymbolEntry* entry);

// "%s.%s" of the entry find_symbol_at / find_symbol_from gives, or nullptr.
// Each keeps its text until its own next call.
const char* symbol_name_at(uint32_t address);
const char* symbol_name_from(uint32_t address);

// Display name of a source-line symbol ("#" entry) exactly at `address`, or
// nullptr. Valid until the next call.
const char* line_symbol_at(uint32_t address);
// Display name of the source-line symbol that belongs to `address`: the
// first "#" entry at or above it when it is in the same module as the entry
// at or below the address, else that entry if it is a "#" entry itself;
// nullptr otherwise. Valid until the next call.
const char* line_symbol_near(uint32_t address);
