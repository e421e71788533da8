// Internal to the symbol table: its global state and the helpers its files
// share. Nothing outside symbols/ includes this.
#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "symbols/symbol_entry.h"

// Position of an entry in the address order: bucket, start address, then
// insertion stamp (entries with equal start addresses keep insertion order).
struct OrderKey {
  uint64_t place;
  uint32_t sequence;
  auto operator<=>(const OrderKey&) const = default;
};

inline uint64_t order_place(uint32_t start) {
  return (static_cast<uint64_t>((start & 0x00FFFFFF) >> 14) << 32) | start;
}
inline OrderKey order_key(const SymbolEntry* e) {
  return OrderKey{order_place(e->linked_start), e->sequence};
}

struct EntryRef {
  SymbolEntry* entry;
  uint16_t page;
};

struct BulkRecord {
  uint32_t start;
  uint16_t page;
  SymbolEntry* entry;
};

struct SymbolTableState {
  // The chains: bucket b holds the entries whose 24-bit start lies in the
  // 16 KB block b, linked through SymbolEntry::next in address order.
  std::array<EntryRef, 1024> buckets{};
  // Host-memory indexes over the same entries, so that positioning by
  // address or by full name never walks the chains.
  std::map<OrderKey, EntryRef> by_address;
  std::map<OrderKey, EntryRef> line_symbols;  // entries whose name begins "#"
  std::unordered_map<std::string, std::map<OrderKey, EntryRef>> by_name;
  uint32_t next_sequence = 1;

  ModuleEntry* modules = nullptr;
  ModuleEntry* modules_tail = nullptr;
  std::unordered_map<std::string, ModuleEntry*> module_index;

  uint16_t number_counter = 1;

  // Iteration state.
  SymbolEntry* current = nullptr;
  uint16_t current_page = 0;
  bool current_untested = false;  // current is the follower of a deleted entry
  std::string module_pattern;
  std::string symbol_pattern;
  bool pattern_exact = false;
  bool symbol_pattern_wild = false;
  bool have_pattern = false;

  // Display settings.
  bool display_on = true;
  int symlen = 15;
  int modlen = 0;
  std::string default_module = "$$";

  // Load state.
  bool replace_by_name = false;
  bool bulk_mode = false;
  bool bulk_arrays = false;  // the collecting arrays exist
  uint32_t bulk_capacity = 0;
  uint16_t bulk_first_number = 0;
  std::vector<BulkRecord> bulk;
  uint32_t pending_entries = 0;  // inserted in bulk, not yet linked
};

extern SymbolTableState g_symbols;

// Makes the entry's page accessible; nullptr when that fails.
SymbolEntry* touch_entry(SymbolEntry* entry, uint16_t page);
SymbolEntry* touch_entry(const EntryRef& ref);

// Index key of a full name.
std::string name_key(const std::string& module, const std::string& symbol);
void cut_name(std::string& name, int max);

// Builds an entry from a template and a split, cut name, without linking it.
SymbolEntry* create_entry(const SymbolEntry& templ, std::string module, std::string symbol);
// Links a created entry into the chains and indexes (gives it its stamp);
// false when host memory ran out (the entry is then left unlinked).
bool link_entry(SymbolEntry* entry, uint16_t page);
// Unlinks from chains and indexes, then gives the entry back.
void unlink_entry(SymbolEntry* entry, uint16_t page);
void destroy_entry(SymbolEntry* entry, uint16_t page);
// Every entry is reached through a pointer and its page: with a paged
// store, entries on different pages can share an address.

// The entry after `entry` in address order, not touching the iteration state.
SymbolEntry* following_entry(const SymbolEntry* entry);
SymbolEntry* leading_entry();

SymbolEntry* set_current(SymbolEntry* entry);

// Records an entry of a bulk load. false: the load must end (the entry has
// been given back unless it took the last place, where it stays recorded).
bool collect_bulk_entry(SymbolEntry* entry);
