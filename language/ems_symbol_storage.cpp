/*
 * Lends chunks of the expanded memory to the symbol table as entries, whose addresses lie in the
 * shared frame and hold only while their page is selected.
 */
#include "language/ems_symbol_storage.h"

#include "language/expanded_memory.h"
#include "symbols/symbol_entry.h"

namespace {

// The chunk's data starts 4 bytes past a multiple of 8; the entry 4 further.
constexpr size_t ALIGNMENT_GAP = 4;
static_assert(alignof(SymbolEntry) <= 8, "a chunk gives 8-byte alignment at most");
static_assert((EMS_CHUNK_HEADER + ALIGNMENT_GAP) % 8 == 0, "entries start on 8 bytes");

void* ems_entry_allocate(size_t size, uint16_t* page) {
  uint8_t* data = nullptr;
  int block = 0;
  if (!ems_allocate(size + ALIGNMENT_GAP, &data, &block)) return nullptr;
  *page = static_cast<uint16_t>(block + 1);
  return data + ALIGNMENT_GAP;
}

void ems_entry_release(void* memory, uint16_t page) {
  if (!memory || page == 0) return;
  // A chunk at offset 16 has its entry at 24, so 20 goes back; ems_free ignores an address that is
  // off by the gap.
  ems_free(page - 1, static_cast<uint8_t*>(memory) - ALIGNMENT_GAP);
}

// Page 0 leaves the frame's mapping alone.
bool ems_entry_select(uint16_t page) { return page == 0 || ems_select_block(page - 1); }

const SymbolStorage EMS_STORAGE{true, ems_entry_allocate, ems_entry_release, ems_entry_select};

}  // namespace

const SymbolStorage* ems_symbol_storage() { return &EMS_STORAGE; }
