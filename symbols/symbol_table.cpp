// The chains and indexes of the symbol table, insertion and deletion, and
// the lookups by address and number.
#include "symbols/symbol_table.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "symbols/symbol_names.h"
#include "symbols/symbol_storage.h"
#include "symbols/symbol_table_state.h"

SymbolTableState g_symbols;

// --- Shared helpers -----------------------------------------------------------

SymbolEntry* touch_entry(SymbolEntry* entry, uint16_t page) {
  if (!entry) return nullptr;
  return symbol_storage().select(page) ? entry : nullptr;
}

SymbolEntry* touch_entry(const EntryRef& ref) { return touch_entry(ref.entry, ref.page); }

std::string name_key(const std::string& module, const std::string& symbol) {
  // Names are C strings, so a NUL between the parts keeps keys unambiguous.
  std::string key;
  key.reserve(module.size() + symbol.size() + 1);
  key += module;
  key += '\0';
  key += symbol;
  return key;
}

void cut_name(std::string& name, int max) {
  if (name.size() > static_cast<size_t>(max)) name.resize(max);
}

SymbolEntry* set_current(SymbolEntry* entry) {
  g_symbols.current = entry;
  g_symbols.current_page = entry ? entry->page : 0;
  g_symbols.current_untested = false;
  return entry;
}

namespace {

ModuleEntry* find_or_add_module(const std::string& name) {
  auto found = g_symbols.module_index.find(name);
  if (found != g_symbols.module_index.end()) return found->second;
  ModuleEntry* module = new (std::nothrow) ModuleEntry;
  if (!module) return nullptr;
  module->name = new (std::nothrow) char[name.size() + 1];
  if (!module->name) {
    delete module;
    return nullptr;
  }
  std::memcpy(module->name, name.c_str(), name.size() + 1);
  try {
    g_symbols.module_index.emplace(name, module);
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
  g_symbols.module_index.erase(module->name);
  delete[] module->name;
  delete module;
}

std::string entry_name_key(const SymbolEntry* e) {
  return name_key(e->module ? e->module->name : "", e->name_text);
}

// The first linked entry at or after `place` in the address order.
std::map<OrderKey, EntryRef>::iterator seek(uint64_t place) {
  return g_symbols.by_address.lower_bound(OrderKey{place, 0});
}

// Sets the chain link that leads to `ref`'s position: the entry before it
// when that one is in the same bucket, else the bucket head.
void set_link_before(std::map<OrderKey, EntryRef>::iterator it, int bucket, const EntryRef& target) {
  if (it != g_symbols.by_address.begin()) {
    auto before = std::prev(it);
    if (static_cast<int>(before->first.place >> 32) == bucket) {
      if (SymbolEntry* b = touch_entry(before->second)) {
        b->next = target.entry;
        b->next_page = target.page;
      }
      return;
    }
  }
  g_symbols.buckets[bucket] = target;
}

}  // namespace

SymbolEntry* create_entry(const SymbolEntry& templ, std::string module, std::string symbol) {
  if (symbol.empty()) {
    char anonymous[16];
    std::snprintf(anonymous, sizeof anonymous, "__%u", static_cast<unsigned>(g_symbols.number_counter));
    symbol = anonymous;
  }
  cut_name(module, MODULE_NAME_MAX);
  cut_name(symbol, SYMBOL_NAME_MAX);

  uint16_t page = 0;
  void* memory = symbol_storage().allocate(sizeof(SymbolEntry), &page);
  if (!memory) return nullptr;
  if (!symbol_storage().select(page)) {
    symbol_storage().release(memory, page);
    return nullptr;
  }
  SymbolEntry* e = new (memory) SymbolEntry(templ);
  e->next = nullptr;
  e->page = page;
  e->next_page = 0;
  e->linked_start = 0;
  e->sequence = 0;
  e->number = g_symbols.number_counter++;

  ModuleEntry* m = find_or_add_module(module);
  if (!m) {
    e->~SymbolEntry();
    symbol_storage().release(memory, page);
    return nullptr;
  }
  ++m->reference_count;
  e->module = m;
  std::memset(e->name_text, 0, sizeof e->name_text);
  std::memcpy(e->name_text, symbol.c_str(), symbol.size());
  e->name = e->name_text;
  return e;
}

bool link_entry(SymbolEntry* e, uint16_t page) {
  if (!touch_entry(e, page)) return false;
  const OrderKey key{order_place(e->start_address), g_symbols.next_sequence};
  const int bucket = symbol_bucket(e->start_address);
  const EntryRef self{e, page};
  const bool line_symbol = e->name_text[0] == '#';

  // The host indexes first: if one of them runs out of memory, undo the
  // others and leave the entry unlinked.
  std::map<OrderKey, EntryRef>::iterator it;
  bool in_address = false, in_lines = false;
  std::string named;
  try {
    named = entry_name_key(e);
    it = g_symbols.by_address.emplace(key, self).first;
    in_address = true;
    if (line_symbol) {
      g_symbols.line_symbols.emplace(key, self);
      in_lines = true;
    }
    g_symbols.by_name[named].emplace(key, self);
  } catch (const std::bad_alloc&) {
    if (in_address) g_symbols.by_address.erase(key);
    if (in_lines) g_symbols.line_symbols.erase(key);
    auto list = g_symbols.by_name.find(named);
    if (list != g_symbols.by_name.end() && list->second.empty()) g_symbols.by_name.erase(list);
    return false;
  }

  ++g_symbols.next_sequence;
  e->linked_start = e->start_address;
  e->sequence = key.sequence;
  auto after = std::next(it);
  if (after != g_symbols.by_address.end() && static_cast<int>(after->first.place >> 32) == bucket) {
    e->next = after->second.entry;
    e->next_page = after->second.page;
  } else {
    e->next = nullptr;
    e->next_page = 0;
  }
  set_link_before(it, bucket, self);  // may map in the page of the entry before
  return true;
}

void unlink_entry(SymbolEntry* e, uint16_t page) {
  if (!touch_entry(e, page) || e->sequence == 0) return;
  const OrderKey key = order_key(e);
  const int bucket = symbol_bucket(e->linked_start);
  const EntryRef follower{e->next, e->next_page};
  const std::string named = entry_name_key(e);
  e->next = nullptr;
  e->next_page = 0;
  e->sequence = 0;

  auto it = g_symbols.by_address.find(key);
  if (it != g_symbols.by_address.end()) {
    set_link_before(it, bucket, follower);
    g_symbols.by_address.erase(it);
  }
  g_symbols.line_symbols.erase(key);
  auto list = g_symbols.by_name.find(named);
  if (list != g_symbols.by_name.end()) {
    list->second.erase(key);
    if (list->second.empty()) g_symbols.by_name.erase(list);
  }
}

void destroy_entry(SymbolEntry* e, uint16_t page) {
  if (!touch_entry(e, page)) return;
  ModuleEntry* module = e->module;
  e->~SymbolEntry();
  symbol_storage().release(e, page);
  drop_module_reference(module);
}

SymbolEntry* following_entry(const SymbolEntry* e) {
  if (!e || e->sequence == 0) return nullptr;
  if (e->next) return touch_entry(e->next, e->next_page);
  for (int b = symbol_bucket(e->linked_start) + 1; b < SYMBOL_BUCKETS; ++b)
    if (g_symbols.buckets[b].entry) return touch_entry(g_symbols.buckets[b]);
  return nullptr;
}

SymbolEntry* leading_entry() {
  for (const EntryRef& head : g_symbols.buckets)
    if (head.entry) return touch_entry(head);
  return nullptr;
}

// --- Inserting and deleting -------------------------------------------------

SymbolEntry* insert_symbol(const SymbolEntry& templ, const char* name) {
  // Take copies first: the template or the name may lie in a page of the
  // store that the allocation below maps out.
  const SymbolEntry fields = templ;
  SymbolNameParts parts = split_symbol_name(name ? name : "");
  SymbolEntry* e = create_entry(fields, std::move(parts.module), std::move(parts.symbol));
  if (!e) return nullptr;
  if (g_symbols.bulk_mode) {
    // Linked all at once by end_symbol_load; until then it has no place in
    // the address order, so it cannot be the current entry.
    set_current(nullptr);
    return collect_bulk_entry(e) ? e : nullptr;
  }
  const uint16_t page = e->page;
  if (!link_entry(e, page)) {
    destroy_entry(e, page);
    return set_current(nullptr);
  }
  return set_current(touch_entry(e, page));
}

SymbolEntry* delete_symbol() {
  const uint16_t old_page = g_symbols.current_page;
  SymbolEntry* old = touch_entry(g_symbols.current, old_page);
  if (!old || old->sequence == 0) return set_current(nullptr);
  SymbolEntry* follower = following_entry(old);
  const uint16_t follower_page = follower ? follower->page : 0;
  unlink_entry(old, old_page);
  destroy_entry(old, old_page);
  set_current(nullptr);
  g_symbols.current = follower;
  g_symbols.current_page = follower_page;
  g_symbols.current_untested = follower != nullptr;
  return touch_entry(follower, follower_page);
}

SymbolEntry* reinsert_symbol(const SymbolEntry& templ, const char* name) {
  const uint16_t old_page = g_symbols.current_page;
  SymbolEntry* old = touch_entry(g_symbols.current, old_page);
  // During a bulk load the copy could not take the old entry's place yet.
  if (!old || old->sequence == 0 || g_symbols.bulk_mode) return nullptr;
  const uint16_t number = old->number;
  SymbolEntry* copy = insert_symbol(templ, name);
  if (!copy) {
    set_current(touch_entry(old, old_page));
    return nullptr;
  }
  const uint16_t copy_page = copy->page;
  set_current(touch_entry(old, old_page));
  delete_symbol();
  copy = set_current(touch_entry(copy, copy_page));
  if (copy) copy->number = number;
  return copy;
}

void clear_symbol_table() {
  SymbolEntry* e = leading_entry();
  while (e) {
    const uint16_t page = e->page;
    SymbolEntry* next = following_entry(e);
    const uint16_t next_page = next ? next->page : 0;
    destroy_entry(e, page);
    e = touch_entry(next, next_page);
  }
  for (const BulkRecord& r : g_symbols.bulk) destroy_entry(r.entry, r.page);
  g_symbols.bulk.clear();
  g_symbols.bulk_arrays = false;
  g_symbols.pending_entries = 0;
  g_symbols.buckets.fill(EntryRef{nullptr, 0});
  g_symbols.by_address.clear();
  g_symbols.line_symbols.clear();
  g_symbols.by_name.clear();
  // Modules whose entries could not be reached still go.
  for (ModuleEntry* m = g_symbols.modules; m;) {
    ModuleEntry* next = m->next;
    delete[] m->name;
    delete m;
    m = next;
  }
  g_symbols.modules = g_symbols.modules_tail = nullptr;
  g_symbols.module_index.clear();
  g_symbols.number_counter = 1;
  g_symbols.next_sequence = 1;
  set_current(nullptr);
  g_symbols.have_pattern = false;
  g_symbols.module_pattern.clear();
  g_symbols.symbol_pattern.clear();
}

// --- Lookups by address and number ------------------------------------------

SymbolEntry* find_symbol_at(uint32_t address) {
  auto it = seek(order_place(address));
  if (it != g_symbols.by_address.end() && static_cast<uint32_t>(it->first.place) == address)
    return set_current(touch_entry(it->second));
  return set_current(nullptr);
}

SymbolEntry* find_symbol_from(uint32_t address) {
  // Within the address's bucket everything from here on starts at or above
  // it; beyond it only an address with bits above the 24th can meet smaller
  // starts, which are skipped as the bucket walk would skip them.
  for (auto it = seek(order_place(address)); it != g_symbols.by_address.end(); ++it)
    if (static_cast<uint32_t>(it->first.place) >= address) return set_current(touch_entry(it->second));
  return set_current(nullptr);
}

SymbolEntry* find_symbol_below(uint32_t address) {
  if (address > 0x00FFFFFF) {
    // Bucket order is not start order above 24 bits; walk as the order reads.
    SymbolEntry* best = nullptr;
    uint16_t best_page = 0;
    for (SymbolEntry* e = leading_entry(); e; e = following_entry(e)) {
      if (e->linked_start == address) return set_current(e);
      if (e->linked_start < address) {
        best = e;
        best_page = e->page;
      }
    }
    return set_current(touch_entry(best, best_page));
  }
  auto it = seek(order_place(address));
  if (it != g_symbols.by_address.end() && static_cast<uint32_t>(it->first.place) == address)
    return set_current(touch_entry(it->second));
  // The nearest entry below: the last one before this position whose start
  // is a 24-bit address (entries with higher bits sort at their bucket's end
  // and lie above any 24-bit address).
  while (it != g_symbols.by_address.begin()) {
    --it;
    if (static_cast<uint32_t>(it->first.place) < address) return set_current(touch_entry(it->second));
  }
  return set_current(nullptr);
}

SymbolEntry* find_symbol_number(uint16_t number) {
  for (SymbolEntry* e = leading_entry(); e; e = following_entry(e))
    if (e->number == number) return set_current(e);
  return set_current(nullptr);
}

SymbolEntry* first_symbol() { return set_current(leading_entry()); }

SymbolEntry* next_symbol() {
  SymbolEntry* cur = touch_entry(g_symbols.current, g_symbols.current_page);
  return set_current(following_entry(cur));
}

SymbolEntry* current_symbol() { return touch_entry(g_symbols.current, g_symbols.current_page); }

SymbolEntry* select_symbol(SymbolEntry* entry, uint16_t page) {
  return set_current(touch_entry(entry, page));
}

// --- Numbers and counts -----------------------------------------------------

void set_symbol_number(uint16_t number) { g_symbols.number_counter = number; }
uint16_t symbol_number_counter() { return g_symbols.number_counter; }
uint32_t symbol_count() { return static_cast<uint32_t>(g_symbols.by_address.size()); }
const ModuleEntry* first_module() { return g_symbols.modules; }
