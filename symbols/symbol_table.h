// The symbol table: every named address the debugger knows, held in address
// order in 1024 buckets of 16 KB each, plus the module list.
//
// All lookups share one iteration state (the current entry and the patterns
// of the last name search): every lookup sets the current entry to what it
// returns. A caller must finish one walk before starting another.
//
// Nothing here prints; failures return nullptr or 0, and the few that the
// caller reports with a numbered error have it formatted with format_error.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"

constexpr int SYMBOL_BUCKETS = 1024;
constexpr int SYMBOL_BUCKET_SHIFT = 14;

// The bucket an address falls in (its 24-bit address, 16 KB per bucket).
inline int symbol_bucket(uint32_t address) {
  return static_cast<int>((address & 0x00FFFFFF) >> SYMBOL_BUCKET_SHIFT);
}

// --- Inserting and deleting -------------------------------------------------

// Adds an entry built from `templ` (its fields number .. channel uses; the
// number is replaced by the number counter) under `name` (module "." symbol;
// see symbol_names.h for how names split). The new entry becomes current.
// Returns nullptr when the storage is full. During a bulk load (see
// symbol_load.h) the entry is only collected: it is linked, numbered and
// findable once the load ends, and nullptr also means the collection is
// full (that last entry is still kept).
SymbolEntry* insert_symbol(const SymbolEntry& templ, const char* name);

// Replaces the current entry by one built from `templ` under `name` (for an
// event or symbol that moves or changes): the new entry keeps the current
// entry's number and becomes current. The new entry is made before the old
// one goes, so when the storage is full nothing changes and the result is
// nullptr.
SymbolEntry* reinsert_symbol(const SymbolEntry& templ, const char* name);

// Removes the current entry; the entry that followed it in address order
// becomes current and is returned. A later find_next_symbol() tests that
// entry first, so a search that deletes what it finds skips nothing. A walk
// with next_symbol() goes on with the returned entry itself:
//   for (e = first_symbol(); e;) e = doomed(e) ? delete_symbol() : next_symbol();
SymbolEntry* delete_symbol();

// Removes the current entry; returns the next entry matching the patterns of
// the last find_symbol(), which becomes current.
SymbolEntry* delete_symbol_match();

// Removes every entry and module and restarts numbering at 1.
void clear_symbol_table();

// --- Lookups by address and number ------------------------------------------

SymbolEntry* find_symbol_at(uint32_t address);     // first entry starting at it
SymbolEntry* find_symbol_from(uint32_t address);   // first entry at or above it
SymbolEntry* find_symbol_below(uint32_t address);  // nearest entry at or below it
SymbolEntry* find_symbol_number(uint16_t number);
SymbolEntry* first_symbol();  // first entry in address order
SymbolEntry* next_symbol();   // entry after the current one
SymbolEntry* current_symbol();
// Makes an entry found earlier (kept with its storage page) the current
// entry again, as the lookup that found it did; nullptr when its page
// cannot be selected.
SymbolEntry* select_symbol(SymbolEntry* entry, uint16_t page);

// --- Numbers and counts -----------------------------------------------------

// Sets the number the next new entry gets.
void set_symbol_number(uint16_t number);
uint16_t symbol_number_counter();

// Entries linked in address order (entries of an unfinished bulk load are
// not counted until the load links them).
uint32_t symbol_count();

// The module list in creation order.
const ModuleEntry* first_module();
