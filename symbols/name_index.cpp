// The name index of the symbol table: full names (module and symbol part)
// to the entries that carry them.
//
// A power of two of chain heads, at least one per entry, each the start of
// a chain of ids linked through name_link_of(). An entry joins the front of
// its chain when it is linked, so insertion never compares names. Entries
// of one name can be many (a symbol file loaded twice with /FAST, or
// 70 000 events of one name); once a walk meets more than
// GROUP_AFTER_SINGLES of them in a chain, they move into a NameGroup, an
// AddressIndex of their own in address order, which stands in the chain in
// their place (its mark is NAME_GROUP_MARK and its number). Later entries of
// the name join the chain again and the group when the next walk finds them
// there; a single in the chain was always linked after every member of the
// group, so at equal addresses it belongs behind them.
#include <algorithm>
#include <cstring>
#include <new>

#include "symbols/symbol_table_state.h"

namespace {

constexpr uint32_t NAME_GROUP_MARK = 0x80000000u;
// The name link of an entry that is a member of its name's group.
constexpr uint32_t IN_GROUP = 0xFFFFFFFFu;
constexpr uint32_t GROUP_AFTER_SINGLES = 8;
constexpr size_t FIRST_HEADS = 1024;
constexpr uint32_t PREFETCH_AHEAD = 16;  // heads fetched this far ahead when chaining again

uint64_t mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return h;
}

bool is_group(uint32_t value) { return (value & NAME_GROUP_MARK) != 0; }
NameGroup* group_of(uint32_t value) { return g_symbols.name_groups[value & ~NAME_GROUP_MARK]; }

// The link to the next value of a chain, in an entry or a group.
uint32_t& link_of(uint32_t value) {
  return is_group(value) ? group_of(value)->chain_link : name_link_of(value);
}
const ModuleEntry* value_module(uint32_t value) {
  return is_group(value) ? group_of(value)->module : module_of(value);
}
const char* value_name(uint32_t value) {
  return is_group(value) ? group_of(value)->name_text : name_of(value);
}

uint32_t chain_slot(const ModuleEntry* module, const char* symbol) {
  return name_hash(module, symbol) & static_cast<uint32_t>(g_symbols.name_heads.size() - 1);
}

bool same_name(uint32_t value, const ModuleEntry* module, std::string_view symbol) {
  return value_module(value) == module && symbol == value_name(value);
}

void chain_into(std::vector<uint32_t>& heads, uint32_t value) {
  uint32_t& head = heads[name_hash(value_module(value), value_name(value)) & (heads.size() - 1)];
  link_of(value) = head;
  head = value;
}

// Chains every group and every named entry outside a group into `heads`.
// The entries are visited in the order they lie in memory, not in the order
// of the old chains, so that this runs through memory once instead of
// jumping to every entry.
void rechain(std::vector<uint32_t>& heads) {
  for (size_t n = 0; n < g_symbols.name_groups.size(); ++n)
    if (g_symbols.name_groups[n]) chain_into(heads, static_cast<uint32_t>(n) | NAME_GROUP_MARK);
  if (g_symbols.host_store) {
    // A chunk at a time: its hashes first, then the chaining, with each
    // head fetched a few entries before it is written.
    const HostArena& arena = g_symbols.arena;
    const uint32_t mask = static_cast<uint32_t>(heads.size() - 1);
    uint32_t slot_of[HOST_CHUNK_ENTRIES];
    uint32_t id_of_slot[HOST_CHUNK_ENTRIES];
    for (size_t c = 0; c < arena.chunks.size(); ++c) {
      const uint32_t used = c + 1 == arena.chunks.size() ? arena.used_in_last : HOST_CHUNK_ENTRIES;
      uint32_t n = 0;
      for (uint32_t slot = 0; slot < used; ++slot) {
        const SymbolEntry& e = arena.chunks[c][slot];
        if (!e.module || e.index_link == IN_GROUP) continue;
        slot_of[n] = name_hash(e.module, e.name_text) & mask;
        id_of_slot[n++] = static_cast<uint32_t>(c * HOST_CHUNK_ENTRIES + slot + 1);
      }
      for (uint32_t i = 0; i < n; ++i) {
        if (i + PREFETCH_AHEAD < n) __builtin_prefetch(&heads[slot_of[i + PREFETCH_AHEAD]], 1);
        uint32_t& head = heads[slot_of[i]];
        host_entry(id_of_slot[i])->index_link = head;
        head = id_of_slot[i];
      }
    }
    return;
  }
  for (uint32_t id = 1; id < g_symbols.records.size(); ++id) {
    const EntryRecord& r = g_symbols.records[id];
    if (r.named && r.name_link != IN_GROUP) chain_into(heads, id);
  }
}

// At least one head per entry: the heads double and every chain is built
// again. When host memory cannot give more heads the chains grow longer.
bool reserve_heads(uint32_t wanted) {
  std::vector<uint32_t>& heads = g_symbols.name_heads;
  if (wanted <= heads.size()) return true;
  size_t size = heads.empty() ? FIRST_HEADS : heads.size() * 2;
  while (size < wanted) size *= 2;
  std::vector<uint32_t> grown;
  try {
    grown.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return !heads.empty();
  }
  if (!heads.empty()) rechain(grown);  // without heads nothing is named yet
  heads.swap(grown);
  return true;
}

uint32_t new_group(const ModuleEntry* module, std::string_view symbol) {
  auto* group = new (std::nothrow) NameGroup;
  if (!group) return 0;
  group->module = module;
  std::memcpy(group->name_text, symbol.data(), symbol.size());
  std::vector<NameGroup*>& groups = g_symbols.name_groups;
  for (size_t n = 0; n < groups.size(); ++n) {
    if (!groups[n]) {
      groups[n] = group;
      return static_cast<uint32_t>(n) | NAME_GROUP_MARK;
    }
  }
  try {
    groups.push_back(group);
  } catch (const std::bad_alloc&) {
    delete group;
    return 0;
  }
  return static_cast<uint32_t>(groups.size() - 1) | NAME_GROUP_MARK;
}

void free_group(uint32_t value) {
  NameGroup*& group = g_symbols.name_groups[value & ~NAME_GROUP_MARK];
  address_clear(group->members);
  delete group;
  group = nullptr;
}

void sort_in_address_order(std::vector<uint32_t>& ids);

// Moves the entries of one name that stand alone in its chain into the
// name's group once there are more than GROUP_AFTER_SINGLES of them, so
// that no walk of the chain meets many of one name. Returns the group's
// value, or 0 when the name has none.
uint32_t gather(const ModuleEntry* module, std::string_view symbol) {
  uint32_t* head = &g_symbols.name_heads[name_hash(module, symbol) & (g_symbols.name_heads.size() - 1)];
  uint32_t group = 0;
  uint32_t singles = 0;
  for (uint32_t value = *head; value; value = link_of(value)) {
    if (!same_name(value, module, symbol)) continue;
    if (is_group(value))
      group = value;
    else
      ++singles;
  }
  if (singles <= GROUP_AFTER_SINGLES) return group;
  std::vector<uint32_t> moving;
  try {
    moving.reserve(singles);
  } catch (const std::bad_alloc&) {
    return group;
  }
  const bool made = group == 0;
  if (made && (group = new_group(module, symbol)) == 0) return 0;
  for (uint32_t value = *head; value; value = link_of(value))
    if (!is_group(value) && same_name(value, module, symbol)) moving.push_back(value);
  // Into the group in address order, so that entries of one address keep
  // their order there too.
  sort_in_address_order(moving);
  NameGroup* g = group_of(group);
  size_t moved = 0;
  for (; moved < moving.size(); ++moved) {
    AddressPosition at;
    const uint32_t id = moving[moved];
    if (!address_insert(g->members, linked_start_of(id), id, &at)) break;
  }
  // Out of the chain go the ones the group took (all of them unless host
  // memory ran out), in one walk; the group takes their place at the front.
  std::sort(moving.begin(), moving.begin() + static_cast<long>(moved));
  for (uint32_t* link = head; *link;) {
    const uint32_t value = *link;
    if (!is_group(value) &&
        std::binary_search(moving.begin(), moving.begin() + static_cast<long>(moved), value)) {
      *link = name_link_of(value);
      name_link_of(value) = IN_GROUP;
    } else {
      link = &link_of(value);
    }
  }
  if (made) {
    if (g->members.size == 0) {
      free_group(group);
      return 0;
    }
    g->chain_link = *head;
    *head = group;
  }
  return group;
}

// Sorts linked entries into address order: by place, and the entries of
// one address as one walk over that address's pairs meets them.
void sort_in_address_order(std::vector<uint32_t>& ids) {
  std::sort(ids.begin(), ids.end(), [](uint32_t a, uint32_t b) {
    return address_place(linked_start_of(a)) < address_place(linked_start_of(b));
  });
  std::vector<uint32_t> run;
  for (size_t i = 0; i < ids.size();) {
    const uint32_t start = linked_start_of(ids[i]);
    size_t j = i + 1;
    while (j < ids.size() && linked_start_of(ids[j]) == start) ++j;
    if (j - i > 1) {
      std::sort(ids.begin() + static_cast<long>(i), ids.begin() + static_cast<long>(j));
      run.clear();
      for (AddressPosition p = address_lower_bound(g_symbols.by_address, address_place(start));
           p.leaf && address_start(p) == start; p = address_next(p)) {
        if (std::binary_search(ids.begin() + static_cast<long>(i), ids.begin() + static_cast<long>(j),
                               id_at(p)))
          run.push_back(id_at(p));
      }
      // Every one of them is in the address index; should one not be, the
      // run keeps its order by id rather than lose an entry.
      if (run.size() == j - i) std::copy(run.begin(), run.end(), ids.begin() + static_cast<long>(i));
    }
    i = j;
  }
}

// The first member of a group at or after the linked entry `from` in
// address order (from 0: its first member).
uint32_t group_member_from(const NameGroup* group, uint32_t from) {
  AddressPosition p = from ? address_lower_bound(group->members, address_place(linked_start_of(from)))
                           : address_first(group->members);
  for (; p.leaf; p = address_next(p)) {
    const uint32_t id = address_item(p);
    if (!from || !comes_before(id, from)) return id;
  }
  return 0;
}

}  // namespace

uint32_t name_text_hash(std::string_view text) {
  uint64_t h = 0x243F6A8885A308D3ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    h = mix(h ^ word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text.data() + i, text.size() - i);
  return static_cast<uint32_t>(mix(h ^ tail) >> 32);
}

uint32_t name_hash(const ModuleEntry* module, std::string_view symbol) {
  return static_cast<uint32_t>(
      mix((static_cast<uint64_t>(module->name_hash) << 32) ^ name_text_hash(symbol)));
}

void prefetch_name_head(const ModuleEntry* module, std::string_view symbol) {
  const std::vector<uint32_t>& heads = g_symbols.name_heads;
  if (!heads.empty()) __builtin_prefetch(&heads[name_hash(module, symbol) & (heads.size() - 1)], 1);
}

bool name_index_add(uint32_t id) {
  if (g_symbols.name_heads.empty() && !reserve_heads(1)) return false;
  uint32_t& head = g_symbols.name_heads[chain_slot(module_of(id), name_of(id))];
  name_link_of(id) = head;
  head = id;
  if (!g_symbols.host_store) g_symbols.records[id].named = true;
  ++g_symbols.named_entries;
  // Growing chains every named entry again, this one included.
  reserve_heads(g_symbols.named_entries);
  return true;
}

void name_index_remove(uint32_t id) {
  if (g_symbols.name_heads.empty()) return;
  const ModuleEntry* module = module_of(id);
  const char* symbol = name_of(id);
  if (!g_symbols.host_store) g_symbols.records[id].named = false;
  gather(module, symbol);  // so that this walk meets few entries of the name
  uint32_t* head = &g_symbols.name_heads[chain_slot(module, symbol)];
  uint32_t group = 0;
  for (uint32_t* link = head; *link; link = &link_of(*link)) {
    if (*link == id) {
      *link = name_link_of(id);
      name_link_of(id) = 0;
      --g_symbols.named_entries;
      return;
    }
    if (is_group(*link) && same_name(*link, module, symbol)) group = *link;
  }
  if (!group) return;
  NameGroup* g = group_of(group);
  const AddressPosition at = address_find(g->members, linked_start_of(id), id);
  if (!at.leaf) return;
  address_erase(g->members, at);
  name_link_of(id) = 0;
  --g_symbols.named_entries;
  if (g->members.size != 0) return;
  uint32_t* link = head;
  while (*link != group) link = &link_of(*link);
  *link = g->chain_link;
  free_group(group);
}

uint32_t name_index_first(const ModuleEntry* module, std::string_view symbol, uint32_t from) {
  if (g_symbols.name_heads.empty()) return 0;
  const uint32_t slot = name_hash(module, symbol) & static_cast<uint32_t>(g_symbols.name_heads.size() - 1);
  for (int pass = 0;; ++pass) {
    uint32_t best = 0, group = 0, singles = 0;
    for (uint32_t value = g_symbols.name_heads[slot]; value; value = link_of(value)) {
      if (!same_name(value, module, symbol)) continue;
      if (is_group(value)) {
        group = value;
        continue;
      }
      ++singles;
      if (from && comes_before(value, from)) continue;
      if (!best || comes_before(value, best)) best = value;
    }
    // Many of the name alone in the chain: they join their group first.
    if (singles > GROUP_AFTER_SINGLES && pass == 0) {
      gather(module, symbol);
      continue;
    }
    if (group) {
      const uint32_t member = group_member_from(group_of(group), from);
      if (member && (!best || comes_before(member, best))) best = member;
    }
    return best;
  }
}

void name_index_clear() {
  for (NameGroup*& group : g_symbols.name_groups) {
    if (!group) continue;
    address_clear(group->members);
    delete group;
  }
  std::vector<NameGroup*>().swap(g_symbols.name_groups);
  std::vector<uint32_t>().swap(g_symbols.name_heads);
  g_symbols.named_entries = 0;
}
