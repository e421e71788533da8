// Entering the symbols of a load: replace by name, bulk collection into a
// paged store, and the final pass over every entry.
#include "symbols/symbol_load.h"

#include <algorithm>
#include <new>

#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_storage.h"
#include "symbols/symbol_table.h"
#include "symbols/symbol_table_state.h"

SymbolLoadHooks symbol_load_hooks;

namespace {

// The first entry of a bulk load sets up the collecting arrays, as large as
// host memory allows among the capacities tried.
bool open_bulk_arrays() {
  for (uint32_t capacity : BULK_CAPACITIES) {
    try {
      g_symbols.bulk.reserve(capacity);
      g_symbols.bulk_capacity = capacity;
      g_symbols.bulk_arrays = true;
      return true;
    } catch (const std::bad_alloc&) {}
  }
  return false;
}

// Links the collected entries into the address order and numbers them in
// that order. Into an otherwise empty table they get 1 to n, as a fresh
// load should; next to entries already there they number on from the first
// number this load gave out, so no number is given twice.
void link_bulk_entries() {
  auto& records = g_symbols.bulk;
  std::stable_sort(records.begin(), records.end(), [](const BulkRecord& a, const BulkRecord& b) {
    return address_place(a.start) < address_place(b.start);
  });
  uint16_t number = symbol_count() == 0 ? 1 : g_symbols.bulk_first_number;
  for (const BulkRecord& r : records) {
    SymbolEntry* e = touch(r.id);
    if (!e) continue;
    set_entry_number(r.id, e, number++);
    if (!link_entry(r.id)) destroy_entry(r.id);
  }
  g_symbols.number_counter = number;
  records.clear();
  records.shrink_to_fit();
  g_symbols.bulk_arrays = false;
  g_symbols.bulk_capacity = 0;
  g_symbols.pending_entries = 0;
}

}  // namespace

bool collect_bulk_entry(uint32_t id) {
  const SymbolEntry* e = touch(id);
  if (!e) {
    destroy_entry(id);
    return false;
  }
  const BulkRecord record{e->start_address, id};
  if (!g_symbols.bulk_arrays) {
    if (!open_bulk_arrays()) {
      destroy_entry(id);
      return false;
    }
    g_symbols.bulk_first_number = e->number;
  }
  if (g_symbols.bulk.size() >= g_symbols.bulk_capacity) {
    destroy_entry(id);
    return false;
  }
  g_symbols.bulk.push_back(record);
  ++g_symbols.pending_entries;
  // Taking the last place still keeps the entry, but ends the load.
  return g_symbols.bulk.size() < g_symbols.bulk_capacity;
}

void begin_symbol_load(bool fast) {
  g_symbols.bulk_mode = false;
  if (!fast && symbol_count() != 0) {
    g_symbols.replace_by_name = true;
  } else {
    g_symbols.replace_by_name = false;
    if (symbol_storage().paged) g_symbols.bulk_mode = true;
  }
}

bool symbol_load_replaces() { return g_symbols.replace_by_name; }
bool symbol_load_is_bulk() { return g_symbols.bulk_mode; }

int16_t enter_loaded_symbol(const char* full_name, uint32_t value) {
  if (g_symbols.replace_by_name) {
    if (SymbolEntry* old = find_symbol(full_name)) {
      SymbolEntry templ = *old;
      templ.start_address = value;
      templ.end_address = value;
      // The copy goes in before the old entry goes, so when the table is
      // full the old entry simply stays and nothing is lost.
      if (!reinsert_symbol(templ, full_name)) return format_error(ERR_TABLE_FULL);
      return 1;
    }
  }
  if (!insert_symbol(program_symbol_template(value), full_name)) return format_error(ERR_TABLE_FULL);
  return 1;
}

void end_symbol_load() {
  if (!g_symbols.bulk.empty()) link_bulk_entries();
  g_symbols.bulk_mode = false;
  g_symbols.replace_by_name = false;
  if (symbol_load_hooks.reset_event_units) symbol_load_hooks.reset_event_units();
  if (!symbol_load_hooks.program_event) return;
  const AddressIndex& index = g_symbols.by_address;
  for (AddressPosition p = address_first(index); p.leaf;) {
    const uint32_t id = id_at(p);
    const uint32_t start = address_start(p);
    SymbolEntry* e = touch(id);
    if (!e) break;  // an entry out of reach ends the walk
    const uint64_t version = index.version;
    if (!symbol_load_hooks.program_event(e) && symbol_load_hooks.report_failure)
      symbol_load_hooks.report_failure();
    // Programming changes nothing in the order; should it, the walk goes on
    // from where the entry was, so that it stays sound.
    if (index.version == version) {
      p = address_next(p);
    } else {
      const AddressPosition again = is_linked(id) ? position_of(id) : AddressPosition{};
      p = again.leaf ? address_next(again) : address_upper_bound(index, address_place(start));
    }
  }
}
