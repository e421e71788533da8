// Internal to the symbol table: its global state and the helpers its files
// share. Nothing outside symbols/ includes this.
//
// Every entry has a number of the table's own, its id (1 and up, never 0;
// not the entry number users see). The indexes hold ids, not pointers:
//   - host memory (the built-in storage): the entries live in the host
//     arena, 1024 to a chunk, and the id says where (chunk, slot);
//   - any other storage (expanded memory, the tests' paged stores): each
//     entry has an EntryRecord in host memory with its place in the storage
//     and what the indexes need of it (linked start, name, name-index
//     link), so that the indexes never have to map in a page to compare
//     names or addresses.
// The address order is an AddressIndex of (linked start, id) pairs, with the
// line-symbol mark in the top bit of the pair's item; the names are a hash
// index whose chains run through the entries' index_link (host memory) or
// the records (other storage). The bucket heads and the chains of `next`
// links are kept as well, in step with the address order.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbols/address_index.h"
#include "symbols/symbol_entry.h"

struct EntryRef {
  SymbolEntry* entry;
  uint16_t page;
};

// What the indexes keep of an entry that lives outside host memory.
struct EntryRecord {
  SymbolEntry* entry = nullptr;
  uint16_t page = 0;
  bool in_use = false;
  bool linked = false;  // in the address order (not a pending bulk entry)
  bool named = false;   // in the name index
  uint32_t linked_start = 0;
  uint32_t name_link = 0;  // next id of the same name-index chain
  uint16_t number = 0;     // the entry's number (the table alone sets it)
  ModuleEntry* module = nullptr;
  char name_text[SYMBOL_NAME_MAX + 1] = {};
};

// The entries of one name once there are many of them (name_index.cpp).
struct NameGroup {
  const ModuleEntry* module = nullptr;
  char name_text[SYMBOL_NAME_MAX + 1] = {};
  uint32_t chain_link = 0;  // next value of the chain the group stands in
  AddressIndex members;     // (linked start, id) in address order
};

struct BulkRecord {
  uint32_t start;
  uint32_t id;
};

// Entries in host memory: chunks of HOST_CHUNK_ENTRIES slots. A free slot
// has no module; its index_link is the next free slot.
constexpr uint32_t HOST_CHUNK_ENTRIES = 1024;
struct HostChunkPlace {
  const SymbolEntry* base;
  uint32_t chunk;
};
struct HostArena {
  std::vector<SymbolEntry*> chunks;
  std::vector<HostChunkPlace> by_address;  // sorted by base: pointer to id
  uint32_t used_in_last = HOST_CHUNK_ENTRIES;
  uint32_t free_slots = 0;  // first free id, 0: none
};

// Module names to modules; looked up by a view of the name, without a copy.
struct ModuleNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ModuleIndex = std::unordered_map<std::string, ModuleEntry*, ModuleNameHash, std::equal_to<>>;

struct SymbolTableState {
  // The chains: bucket b holds the entries whose 24-bit start lies in the
  // 16 KB block b, linked through SymbolEntry::next in address order.
  std::array<EntryRef, 1024> buckets{};
  AddressIndex by_address;
  // Name index: heads of chains of ids, a power of two of them, at least as
  // many as entries.
  std::vector<uint32_t> name_heads;
  uint32_t named_entries = 0;
  std::vector<NameGroup*> name_groups;

  bool host_store = true;  // the built-in host storage is installed
  HostArena arena;
  std::vector<EntryRecord> records;  // other storage; id n is records[n]
  uint32_t free_records = 0;         // first free id, chained through name_link

  ModuleEntry* modules = nullptr;
  ModuleEntry* modules_tail = nullptr;
  ModuleIndex module_index;
  ModuleEntry* last_module = nullptr;  // the module of the last insertion

  uint16_t number_counter = 1;

  // Iteration state: the current entry, and where it was in the address
  // order when the index had version `current_version`.
  uint32_t current = 0;
  AddressPosition current_at;
  uint64_t current_version = ~uint64_t{0};
  bool current_untested = false;  // current is the follower of a deleted entry
  std::string module_pattern;
  std::string symbol_pattern;
  bool pattern_exact = false;
  bool symbol_pattern_wild = false;
  bool have_pattern = false;
  uint32_t search_number = 0;  // changes with every search, for ModuleEntry::tested_search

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

  // At program end what the table holds in host memory goes back (entries
  // in another storage go with that storage).
  ~SymbolTableState();
};

extern SymbolTableState g_symbols;

// --- Host arena (symbol_storage.cpp) -------------------------------------------

inline SymbolEntry* host_entry(uint32_t id) {
  const uint32_t n = id - 1;
  return g_symbols.arena.chunks[n / HOST_CHUNK_ENTRIES] + n % HOST_CHUNK_ENTRIES;
}
// Memory for one entry and its id, or nullptr.
void* host_take_slot(uint32_t* id);
void host_give_slot(uint32_t id);
// The id of an entry of the arena (0: not one of its entries).
uint32_t host_entry_id(const SymbolEntry* entry);
void host_give_all_slots();

// --- Entries by id --------------------------------------------------------------

// The entry of an id and its page, without making the page accessible.
inline SymbolEntry* entry_of(uint32_t id, uint16_t* page) {
  if (g_symbols.host_store) {
    *page = 0;
    return host_entry(id);
  }
  const EntryRecord& r = g_symbols.records[id];
  *page = r.page;
  return r.entry;
}
inline uint32_t linked_start_of(uint32_t id) {
  return g_symbols.host_store ? host_entry(id)->linked_start : g_symbols.records[id].linked_start;
}
inline ModuleEntry* module_of(uint32_t id) {
  return g_symbols.host_store ? host_entry(id)->module : g_symbols.records[id].module;
}
inline const char* name_of(uint32_t id) {
  return g_symbols.host_store ? host_entry(id)->name_text : g_symbols.records[id].name_text;
}
inline uint32_t& name_link_of(uint32_t id) {
  return g_symbols.host_store ? host_entry(id)->index_link : g_symbols.records[id].name_link;
}
// Gives an entry (made accessible) its number, in the record too.
inline void set_entry_number(uint32_t id, SymbolEntry* e, uint16_t number) {
  e->number = number;
  if (!g_symbols.host_store) g_symbols.records[id].number = number;
}
inline uint32_t address_item_of(uint32_t id) { return id & ~ADDRESS_ITEM_FLAG; }

// Makes the entry's page accessible; nullptr when that fails (or id is 0).
SymbolEntry* touch(uint32_t id);
// The id of an entry found earlier (kept with its page); 0 when it is not a
// linked entry of the table. May change the accessible page.
uint32_t id_of(SymbolEntry* entry, uint16_t page);
bool is_linked(uint32_t id);

// --- Shared helpers --------------------------------------------------------------

// Splits a name as split_symbol_name does, into views of the name and of the
// default module.
void split_name_view(const char* name, std::string_view* module, std::string_view* symbol);
inline std::string_view cut_view(std::string_view text, int max) {
  return text.size() > static_cast<size_t>(max) ? text.substr(0, static_cast<size_t>(max)) : text;
}
void cut_name(std::string& name, int max);

ModuleEntry* find_module(std::string_view name);
// Whether linked entry a comes before linked entry b in the address order.
bool comes_before(uint32_t a, uint32_t b);

// --- The name index (name_index.cpp) ----------------------------------------------

uint32_t name_text_hash(std::string_view text);
uint32_t name_hash(const ModuleEntry* module, std::string_view symbol);
// Starts fetching the chain head of a name that is about to be added.
void prefetch_name_head(const ModuleEntry* module, std::string_view symbol);
// Adds a linked entry (false: host memory ran out, nothing changed).
bool name_index_add(uint32_t id);
void name_index_remove(uint32_t id);
// The first entry of the full name at or after the linked entry `from` in
// address order (from 0: the first of the name); 0 when none.
uint32_t name_index_first(const ModuleEntry* module, std::string_view symbol, uint32_t from);
void name_index_clear();

// Builds an entry from a template and a split, cut name, without linking it.
// Returns its id, or 0 when the storage (or host memory) is full.
uint32_t create_entry(const SymbolEntry& templ, std::string_view module, std::string_view symbol);
// Links a created entry into the address order, the name index and the
// chains; false when host memory ran out (the entry is then left unlinked).
bool link_entry(uint32_t id);
// Unlinks from chains and indexes; destroy_entry then gives the entry back.
void unlink_entry(uint32_t id);
void destroy_entry(uint32_t id);

// Where a linked entry is in the address order (the end when nowhere).
AddressPosition position_of(uint32_t id);
// The id after a position, or after a linked entry, in address order (0 at
// the end).
uint32_t id_at(AddressPosition p);
uint32_t following_id(uint32_t id);

// Positions of the address lookups: the first pair at `address`, the first
// at or above it, the nearest at or below it (the end when none).
AddressPosition position_at(uint32_t address);
AddressPosition position_from(uint32_t address);
AddressPosition position_below(uint32_t address);
// The first pair in address order whose entry has `number`; the end when
// none. Outside host memory the records give the numbers.
AddressPosition position_of_number(uint16_t number);

// Makes an entry current; `at` is its position when known. Returns the
// entry, made accessible, or nullptr (then nothing is current) when it is 0
// or its page cannot be mapped.
SymbolEntry* set_current(uint32_t id, AddressPosition at = AddressPosition{});
// Makes an entry current without touching it, for lookups that need only
// what the indexes keep.
void set_current_untouched(uint32_t id, AddressPosition at);

// Records an entry of a bulk load. false: the load must end (the entry has
// been given back unless it took the last place, where it stays recorded).
bool collect_bulk_entry(uint32_t id);
