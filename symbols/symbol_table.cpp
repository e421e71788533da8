// The indexes of the symbol table (address order, names, modules), entries
// by id, insertion and deletion, and the lookups by address and number.
#include "symbols/symbol_table.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "symbols/symbol_names.h"
#include "symbols/symbol_storage.h"
#include "symbols/symbol_table_state.h"

SymbolTableState g_symbols;

SymbolTableState::~SymbolTableState() {
  for (SymbolEntry* chunk : arena.chunks) ::operator delete (chunk, std::align_val_t{alignof(SymbolEntry)});
  for (NameGroup* group : name_groups) {
    if (!group) continue;
    address_clear(group->members);
    delete group;
  }
  address_clear(by_address);
  for (ModuleEntry* m = modules; m;) {
    ModuleEntry* next = m->next;
    delete[] m->name;
    delete m;
    m = next;
  }
}

// --- Entries by id ------------------------------------------------------------------

namespace {

// A free record for an entry outside host memory; 0 when host memory ran out.
uint32_t take_record() {
  std::vector<EntryRecord>& records = g_symbols.records;
  if (g_symbols.free_records != 0) {
    const uint32_t id = g_symbols.free_records;
    g_symbols.free_records = records[id].name_link;
    records[id] = EntryRecord{};
    return id;
  }
  try {
    if (records.empty()) records.emplace_back();  // id 0 is no entry
    records.emplace_back();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return static_cast<uint32_t>(records.size() - 1);
}

void give_record(uint32_t id) {
  g_symbols.records[id] = EntryRecord{};
  g_symbols.records[id].name_link = g_symbols.free_records;
  g_symbols.free_records = id;
}

}  // namespace

SymbolEntry* touch(uint32_t id) {
  if (id == 0) return nullptr;
  uint16_t page = 0;
  SymbolEntry* e = entry_of(id, &page);
  if (g_symbols.host_store) return e;
  return symbol_storage().select(page) ? e : nullptr;
}

bool is_linked(uint32_t id) {
  if (id == 0) return false;
  if (g_symbols.host_store) return host_entry(id)->module != nullptr;
  return id < g_symbols.records.size() && g_symbols.records[id].linked;
}

uint32_t id_of(SymbolEntry* entry, uint16_t page) {
  if (!entry) return 0;
  if (g_symbols.host_store) {
    const uint32_t id = host_entry_id(entry);
    return id != 0 && host_entry(id)->module != nullptr ? id : 0;
  }
  if (!symbol_storage().select(page)) return 0;
  const uint32_t id = entry->index_link;
  if (id == 0 || id >= g_symbols.records.size()) return 0;
  const EntryRecord& r = g_symbols.records[id];
  return r.in_use && r.entry == entry && r.page == page ? id : 0;
}

// --- Shared helpers -------------------------------------------------------------------

void split_name_view(const char* name, std::string_view* module, std::string_view* symbol) {
  if (name[0] == '*' && name[1] == '\0') {
    *module = *symbol = std::string_view("*");
    return;
  }
  const char* dot = std::strchr(name, '.');
  if (!dot || dot == name) {
    *module = g_symbols.default_module;
    *symbol = name;
  } else {
    *module = std::string_view(name, static_cast<size_t>(dot - name));
    *symbol = dot + 1;
  }
}

void cut_name(std::string& name, int max) {
  if (name.size() > static_cast<size_t>(max)) name.resize(max);
}

ModuleEntry* find_module(std::string_view name) {
  ModuleEntry* last = g_symbols.last_module;
  if (last && name == last->name) return last;
  auto found = g_symbols.module_index.find(name);
  return found == g_symbols.module_index.end() ? nullptr : found->second;
}

SymbolEntry* set_current(uint32_t id, AddressPosition at) {
  SymbolEntry* e = touch(id);
  set_current_untouched(e ? id : 0, at);
  return e;
}

void set_current_untouched(uint32_t id, AddressPosition at) {
  g_symbols.current = id;
  g_symbols.current_at = at;
  g_symbols.current_version = at.leaf ? g_symbols.by_address.version : ~uint64_t{0};
  g_symbols.current_untested = false;
}

AddressPosition position_of(uint32_t id) {
  if (id == g_symbols.current && g_symbols.current_version == g_symbols.by_address.version &&
      g_symbols.current_at.leaf && address_item_of(address_item(g_symbols.current_at)) == id)
    return g_symbols.current_at;
  const AddressPosition at = address_find(g_symbols.by_address, linked_start_of(id), id);
  if (id == g_symbols.current && at.leaf) {
    g_symbols.current_at = at;
    g_symbols.current_version = g_symbols.by_address.version;
  }
  return at;
}

uint32_t id_at(AddressPosition p) { return p.leaf ? address_item_of(address_item(p)) : 0; }

uint32_t following_id(uint32_t id) {
  if (!is_linked(id)) return 0;
  const AddressPosition at = position_of(id);
  return at.leaf ? id_at(address_next(at)) : 0;
}

bool comes_before(uint32_t a, uint32_t b) {
  if (a == b) return false;
  const uint32_t start_a = linked_start_of(a), start_b = linked_start_of(b);
  const uint64_t place_a = address_place(start_a), place_b = address_place(start_b);
  if (place_a != place_b) return place_a < place_b;
  // One address: the order of its pairs.
  for (AddressPosition p = address_lower_bound(g_symbols.by_address, place_a);
       p.leaf && address_start(p) == start_a; p = address_next(p)) {
    const uint32_t id = id_at(p);
    if (id == a) return true;
    if (id == b) return false;
  }
  return false;
}

namespace {

ModuleEntry* find_or_add_module(std::string_view name) {
  if (ModuleEntry* found = find_module(name)) return found;
  ModuleEntry* module = new (std::nothrow) ModuleEntry;
  if (!module) return nullptr;
  module->name = new (std::nothrow) char[name.size() + 1];
  if (!module->name) {
    delete module;
    return nullptr;
  }
  std::memcpy(module->name, name.data(), name.size());
  module->name[name.size()] = '\0';
  module->name_hash = name_text_hash(name);
  try {
    g_symbols.module_index.emplace(std::string(name), module);
  } catch (const std::bad_alloc&) {
    delete[] module->name;
    delete module;
    return nullptr;
  }
  if (g_symbols.modules_tail)
    g_symbols.modules_tail->next = module;
  else
    g_symbols.modules = module;
  g_symbols.modules_tail = module;
  return module;
}

void drop_module_reference(ModuleEntry* module) {
  if (!module || --module->reference_count != 0) return;
  ModuleEntry* before = nullptr;
  for (ModuleEntry* m = g_symbols.modules; m && m != module; m = m->next) before = m;
  if (before)
    before->next = module->next;
  else
    g_symbols.modules = module->next;
  if (g_symbols.modules_tail == module) g_symbols.modules_tail = before;
  auto found = g_symbols.module_index.find(std::string_view(module->name));
  if (found != g_symbols.module_index.end()) g_symbols.module_index.erase(found);
  if (g_symbols.last_module == module) g_symbols.last_module = nullptr;
  delete[] module->name;
  delete module;
}

// --- The chains of the buckets ------------------------------------------------------------

// Sets the link that leads to the pair at `at`: in the entry before it when
// that one is in the same bucket, else the bucket head.
void set_link_before(AddressPosition at, int bucket, const EntryRef& target) {
  const AddressPosition before = address_prev(g_symbols.by_address, at);
  if (before.leaf && symbol_bucket(address_start(before)) == bucket) {
    if (SymbolEntry* b = touch(id_at(before))) {
      b->next = target.entry;
      b->next_page = target.page;
    }
    return;
  }
  g_symbols.buckets[bucket] = target;
}

EntryRef ref_of(uint32_t id) {
  EntryRef ref{nullptr, 0};
  ref.entry = entry_of(id, &ref.page);
  return ref;
}

// The entry of the pair after `at` when it is in the same bucket.
EntryRef follower_in_bucket(AddressPosition at, int bucket) {
  const AddressPosition after = address_next(at);
  if (after.leaf && symbol_bucket(address_start(after)) == bucket) return ref_of(id_at(after));
  return EntryRef{nullptr, 0};
}

bool link_at(uint32_t id, AddressPosition* where) {
  SymbolEntry* e = touch(id);
  if (!e) return false;
  const uint32_t start = e->start_address;
  const uint32_t item = id | (e->name_text[0] == '#' ? ADDRESS_ITEM_FLAG : 0);
  AddressPosition at;
  if (!address_insert(g_symbols.by_address, start, item, &at)) return false;
  if (!name_index_add(id)) {
    address_erase(g_symbols.by_address, at);
    return false;
  }
  const int bucket = symbol_bucket(start);
  const EntryRef self = ref_of(id);
  const EntryRef follower = follower_in_bucket(at, bucket);
  e->next = follower.entry;
  e->next_page = follower.page;
  e->linked_start = start;
  if (!g_symbols.host_store) {
    EntryRecord& r = g_symbols.records[id];
    r.linked = true;
    r.linked_start = start;
  }
  set_link_before(at, bucket, self);  // may map in the page of the entry before
  if (where) *where = at;
  return true;
}

}  // namespace

uint32_t create_entry(const SymbolEntry& templ, std::string_view module, std::string_view symbol) {
  char anonymous[16];
  if (symbol.empty()) {
    std::snprintf(anonymous, sizeof anonymous, "__%u", static_cast<unsigned>(g_symbols.number_counter));
    symbol = anonymous;
  }
  module = cut_view(module, MODULE_NAME_MAX);
  symbol = cut_view(symbol, SYMBOL_NAME_MAX);

  uint32_t id = 0;
  uint16_t page = 0;
  void* memory = nullptr;
  if (g_symbols.host_store) {
    memory = host_take_slot(&id);
    if (!memory) return 0;
  } else {
    id = take_record();
    if (id == 0) return 0;
    memory = symbol_storage().allocate(sizeof(SymbolEntry), &page);
    if (!memory) {
      give_record(id);
      return 0;
    }
    if (!symbol_storage().select(page)) {
      symbol_storage().release(memory, page);
      give_record(id);
      return 0;
    }
  }
  SymbolEntry* e = new (memory) SymbolEntry(templ);
  e->next = nullptr;
  e->page = page;
  e->next_page = 0;
  e->linked_start = 0;
  e->index_link = g_symbols.host_store ? 0 : id;
  e->number = g_symbols.number_counter++;
  e->module = nullptr;
  if (!g_symbols.host_store) g_symbols.records[id].number = e->number;

  ModuleEntry* m = find_or_add_module(module);
  if (!m) {
    if (g_symbols.host_store) {
      host_give_slot(id);
    } else {
      symbol_storage().release(memory, page);
      give_record(id);
    }
    return 0;
  }
  g_symbols.last_module = m;
  ++m->reference_count;
  e->module = m;
  std::memset(e->name_text, 0, sizeof e->name_text);
  std::memcpy(e->name_text, symbol.data(), symbol.size());
  e->name = e->name_text;
  if (!g_symbols.host_store) {
    EntryRecord& r = g_symbols.records[id];
    r.entry = e;
    r.page = page;
    r.in_use = true;
    r.module = m;
    std::memcpy(r.name_text, e->name_text, sizeof r.name_text);
  }
  return id;
}

bool link_entry(uint32_t id) { return link_at(id, nullptr); }

void unlink_entry(uint32_t id) {
  if (!is_linked(id)) return;
  // The name index first: taking the entry out of it may gather the entries
  // of its name, which reads their order in the address index.
  name_index_remove(id);
  const AddressPosition at = position_of(id);
  if (at.leaf) {
    const int bucket = symbol_bucket(address_start(at));
    set_link_before(at, bucket, follower_in_bucket(at, bucket));
    address_erase(g_symbols.by_address, at);
  }
  if (SymbolEntry* e = touch(id)) {
    e->next = nullptr;
    e->next_page = 0;
  }
  if (!g_symbols.host_store) g_symbols.records[id].linked = false;
}

void destroy_entry(uint32_t id) {
  if (g_symbols.host_store) {
    ModuleEntry* module = host_entry(id)->module;
    host_give_slot(id);
    drop_module_reference(module);
    return;
  }
  SymbolEntry* e = touch(id);
  if (!e) return;  // out of reach: it stays where it is
  ModuleEntry* module = e->module;
  const uint16_t page = g_symbols.records[id].page;
  e->~SymbolEntry();
  symbol_storage().release(e, page);
  give_record(id);
  drop_module_reference(module);
}

// --- Inserting and deleting -------------------------------------------------

SymbolEntry* insert_symbol(const SymbolEntry& templ, const char* name) {
  // Take copies first: the template or the name may lie in a page of the
  // store that the allocation below maps out.
  const SymbolEntry fields = templ;
  std::string_view module_part, symbol_part;
  split_name_view(name ? name : "", &module_part, &symbol_part);
  module_part = cut_view(module_part, MODULE_NAME_MAX);
  symbol_part = cut_view(symbol_part, SYMBOL_NAME_MAX);
  char module[MODULE_NAME_MAX + 1], symbol[SYMBOL_NAME_MAX + 1];
  std::memcpy(module, module_part.data(), module_part.size());
  std::memcpy(symbol, symbol_part.data(), symbol_part.size());
  // The head of the entry's name chain is fetched while the entry is made.
  if (const ModuleEntry* known = find_module(std::string_view(module, module_part.size())))
    prefetch_name_head(known, std::string_view(symbol, symbol_part.size()));
  const uint32_t id = create_entry(fields, std::string_view(module, module_part.size()),
                                   std::string_view(symbol, symbol_part.size()));
  if (id == 0) return nullptr;
  if (g_symbols.bulk_mode) {
    // Linked all at once by end_symbol_load; until then it has no place in
    // the address order, so it cannot be the current entry.
    set_current(0);
    return collect_bulk_entry(id) ? touch(id) : nullptr;
  }
  AddressPosition at;
  if (!link_at(id, &at)) {
    destroy_entry(id);
    return set_current(0);
  }
  return set_current(id, at);
}

SymbolEntry* delete_symbol() {
  const uint32_t old = g_symbols.current;
  if (!touch(old) || !is_linked(old)) return set_current(0);
  const uint32_t follower = following_id(old);
  unlink_entry(old);
  destroy_entry(old);
  set_current_untouched(follower, AddressPosition{});
  g_symbols.current_untested = follower != 0;
  return touch(follower);
}

SymbolEntry* reinsert_symbol(const SymbolEntry& templ, const char* name) {
  const uint32_t old = g_symbols.current;
  SymbolEntry* e = touch(old);
  // During a bulk load the copy could not take the old entry's place yet.
  if (!e || !is_linked(old) || g_symbols.bulk_mode) return nullptr;
  const uint16_t number = e->number;
  if (!insert_symbol(templ, name)) {
    set_current(old);
    return nullptr;
  }
  const uint32_t copy_id = g_symbols.current;
  set_current(old);
  delete_symbol();
  SymbolEntry* copy = set_current(copy_id);
  if (copy) set_entry_number(copy_id, copy, number);
  return copy;
}

void clear_symbol_table() {
  if (g_symbols.host_store) {
    // Entries in host memory need no destructor; the chunks go at once.
    host_give_all_slots();
  } else {
    // Each entry goes back to its storage.
    for (uint32_t id = 1; id < g_symbols.records.size(); ++id) {
      if (!g_symbols.records[id].in_use) continue;
      g_symbols.records[id].linked = false;
      destroy_entry(id);
    }
    g_symbols.records.clear();
    g_symbols.free_records = 0;
  }
  g_symbols.bulk.clear();
  g_symbols.bulk_arrays = false;
  g_symbols.pending_entries = 0;
  g_symbols.buckets.fill(EntryRef{nullptr, 0});
  address_clear(g_symbols.by_address);
  name_index_clear();
  // Modules whose entries could not be reached still go.
  for (ModuleEntry* m = g_symbols.modules; m;) {
    ModuleEntry* next = m->next;
    delete[] m->name;
    delete m;
    m = next;
  }
  g_symbols.modules = g_symbols.modules_tail = nullptr;
  g_symbols.module_index.clear();
  g_symbols.last_module = nullptr;
  g_symbols.number_counter = 1;
  set_current(0);
  g_symbols.have_pattern = false;
  g_symbols.module_pattern.clear();
  g_symbols.symbol_pattern.clear();
}

// --- Lookups by address and number ------------------------------------------

namespace {

bool is_first(AddressPosition p) { return p.leaf == g_symbols.by_address.first && p.index == 0; }

}  // namespace

AddressPosition position_at(uint32_t address) {
  const AddressPosition p = address_lower_bound(g_symbols.by_address, address_place(address));
  return p.leaf && address_start(p) == address ? p : AddressPosition{};
}

AddressPosition position_from(uint32_t address) {
  // Within the address's bucket everything from here on starts at or above
  // it; beyond it only an address with bits above the 24th can meet smaller
  // starts, which are skipped as the bucket walk would skip them.
  AddressPosition p = address_lower_bound(g_symbols.by_address, address_place(address));
  while (p.leaf && address_start(p) < address) p = address_next(p);
  return p;
}

AddressPosition position_below(uint32_t address) {
  const AddressIndex& index = g_symbols.by_address;
  if (address > 0x00FFFFFF) {
    // Bucket order is not start order above 24 bits; walk as the order reads.
    AddressPosition best;
    for (AddressPosition p = address_first(index); p.leaf; p = address_next(p)) {
      if (address_start(p) == address) return p;
      if (address_start(p) < address) best = p;
    }
    return best;
  }
  AddressPosition p = address_lower_bound(index, address_place(address));
  if (p.leaf && address_start(p) == address) return p;
  // The nearest entry below: the last one before this position whose start
  // is a 24-bit address (entries with higher bits sort at their bucket's end
  // and lie above any 24-bit address).
  while (index.first && !is_first(p)) {
    p = address_prev(index, p);
    if (address_start(p) < address) return p;
  }
  return AddressPosition{};
}

SymbolEntry* find_symbol_at(uint32_t address) {
  const AddressPosition p = position_at(address);
  return set_current(id_at(p), p);
}

SymbolEntry* find_symbol_from(uint32_t address) {
  const AddressPosition p = position_from(address);
  return set_current(id_at(p), p);
}

SymbolEntry* find_symbol_below(uint32_t address) {
  const AddressPosition p = position_below(address);
  return set_current(id_at(p), p);
}

AddressPosition position_of_number(uint16_t number) {
  for (AddressPosition p = address_first(g_symbols.by_address); p.leaf; p = address_next(p)) {
    const uint32_t id = id_at(p);
    if (!g_symbols.host_store) {
      // The record knows the number: the entry stays where it is.
      if (g_symbols.records[id].number == number) return p;
      continue;
    }
    if (host_entry(id)->number == number) return p;
  }
  return AddressPosition{};
}

SymbolEntry* find_symbol_number(uint16_t number) {
  const AddressPosition p = position_of_number(number);
  return set_current(id_at(p), p);
}

SymbolEntry* first_symbol() {
  const AddressPosition p = address_first(g_symbols.by_address);
  return set_current(id_at(p), p);
}

SymbolEntry* next_symbol() {
  const uint32_t cur = g_symbols.current;
  if (!touch(cur) || !is_linked(cur)) return set_current(0);
  const AddressPosition at = position_of(cur);
  const AddressPosition next = at.leaf ? address_next(at) : AddressPosition{};
  return set_current(id_at(next), next);
}

SymbolEntry* current_symbol() { return touch(g_symbols.current); }

SymbolEntry* select_symbol(SymbolEntry* entry, uint16_t page) { return set_current(id_of(entry, page)); }

// --- Numbers and counts -----------------------------------------------------

void set_symbol_number(uint16_t number) { g_symbols.number_counter = number; }
uint16_t symbol_number_counter() { return g_symbols.number_counter; }
uint32_t symbol_count() { return g_symbols.by_address.size; }
const ModuleEntry* first_module() { return g_symbols.modules; }
