/*
 * Hands out and takes back the memory of symbol entries, and switches the table between the host
 * arena and another installed storage. An arena id is the slot's position over all chunks plus
 * one, so 0 can mean no entry. Chunks stay at their address until all are freed together, which
 * keeps ids and entry pointers valid as the arena grows.
 */
#include "symbols/symbol_storage.h"

#include <algorithm>
#include <new>

#include "symbols/symbol_table.h"
#include "symbols/symbol_table_state.h"

// --- The host arena ---------------------------------------------------------------
//
// Entries in host memory are slots of chunks of HOST_CHUNK_ENTRIES entries,
// handed out in order and taken back onto a free list, so that an entry costs
// its own size and nothing else, and entries made one after another (as a
// load makes them) lie one after another.

namespace {

constexpr size_t CHUNK_BYTES = sizeof(SymbolEntry) * HOST_CHUNK_ENTRIES;

bool add_chunk() {
  HostArena& a = g_symbols.arena;
  void* memory = ::operator new (CHUNK_BYTES, std::align_val_t{alignof(SymbolEntry)}, std::nothrow);
  if (!memory) return false;
  auto* chunk = static_cast<SymbolEntry*>(memory);
  try {
    a.chunks.push_back(chunk);
    // The chunk's number is kept beside its base because the sorted order can differ from the
    // order of creation, on which ids are built.
    const HostChunkPlace place{chunk, static_cast<uint32_t>(a.chunks.size() - 1)};
    a.by_address.insert(
        std::upper_bound(a.by_address.begin(), a.by_address.end(), place,
                         [](const HostChunkPlace& x, const HostChunkPlace& y) { return x.base < y.base; }),
        place);
  } catch (const std::bad_alloc&) {
    // Either container may have thrown; the chunk is taken off only if the first one already held
    // it.
    if (!a.chunks.empty() && a.chunks.back() == chunk) a.chunks.pop_back();
    ::operator delete (memory, std::align_val_t{alignof(SymbolEntry)});
    return false;
  }
  a.used_in_last = 0;
  return true;
}

}  // namespace

void* host_take_slot(uint32_t* id) {
  HostArena& a = g_symbols.arena;
  if (a.free_slots != 0) {
    *id = a.free_slots;
    SymbolEntry* slot = host_entry(*id);
    a.free_slots = slot->index_link;
    return slot;
  }
  // A full count also stands for an arena without chunks, so the first request adds one.
  if (a.used_in_last == HOST_CHUNK_ENTRIES && !add_chunk()) return nullptr;
  *id = static_cast<uint32_t>((a.chunks.size() - 1) * HOST_CHUNK_ENTRIES + a.used_in_last + 1);
  ++a.used_in_last;
  return host_entry(*id);
}

// Overwrites the module pointer and index_link, so a caller that still needs the module must read
// it first, as destroy_entry does.
void host_give_slot(uint32_t id) {
  SymbolEntry* slot = host_entry(id);
  slot->module = nullptr;  // marks the slot free
  slot->index_link = g_symbols.arena.free_slots;
  g_symbols.arena.free_slots = id;
}

uint32_t host_entry_id(const SymbolEntry* entry) {
  const HostArena& a = g_symbols.arena;
  auto it = std::upper_bound(a.by_address.begin(), a.by_address.end(), entry,
                             [](const SymbolEntry* e, const HostChunkPlace& c) { return e < c.base; });
  // The chunk before the upper bound is the only one that can contain the pointer. One into the
  // middle of an entry yields 0.
  if (it == a.by_address.begin()) return 0;
  --it;
  const auto offset = reinterpret_cast<const char*>(entry) - reinterpret_cast<const char*>(it->base);
  if (offset < 0 || static_cast<size_t>(offset) >= CHUNK_BYTES || offset % sizeof(SymbolEntry) != 0) return 0;
  const uint32_t slot = static_cast<uint32_t>(static_cast<size_t>(offset) / sizeof(SymbolEntry));
  if (it->chunk + 1 == a.chunks.size() && slot >= a.used_in_last) return 0;  // never handed out
  return it->chunk * HOST_CHUNK_ENTRIES + slot + 1;
}

void host_give_all_slots() {
  HostArena& a = g_symbols.arena;
  for (SymbolEntry* chunk : a.chunks) ::operator delete (chunk, std::align_val_t{alignof(SymbolEntry)});
  // Swapping with an empty vector also gives back its capacity, which clear() need not do.
  std::vector<SymbolEntry*>().swap(a.chunks);
  std::vector<HostChunkPlace>().swap(a.by_address);
  a.used_in_last = HOST_CHUNK_ENTRIES;
  a.free_slots = 0;
}

// --- The storage seam ---------------------------------------------------------------

namespace {

void* host_allocate(size_t size, uint16_t* page) {
  *page = 0;
  uint32_t id = 0;
  return size <= sizeof(SymbolEntry) ? host_take_slot(&id) : nullptr;
}

void host_release(void* memory, uint16_t) {
  // A pointer that is no handed-out slot gets id 0 and is ignored.
  if (const uint32_t id = host_entry_id(static_cast<SymbolEntry*>(memory))) host_give_slot(id);
}

bool host_select(uint16_t) { return true; }

const SymbolStorage host_storage{false, host_allocate, host_release, host_select};
const SymbolStorage* installed = &host_storage;

}  // namespace

const SymbolStorage& symbol_storage() { return *installed; }

int16_t set_symbol_storage(const SymbolStorage* storage) {
  // symbol_count sees linked entries only, so those still waiting to be linked are checked
  // separately.
  if (symbol_count() != 0 || g_symbols.pending_entries != 0) return 0;
  // The table is empty: the old storage's slots and records go.
  host_give_all_slots();
  g_symbols.records.clear();
  g_symbols.free_records = 0;
  installed = storage ? storage : &host_storage;
  // With this flag set, the table uses the arena directly and skips page selection.
  g_symbols.host_store = installed == &host_storage;
  return 1;
}
