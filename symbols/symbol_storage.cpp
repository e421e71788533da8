#include "symbols/symbol_storage.h"

#include <new>

#include "symbols/symbol_table.h"
#include "symbols/symbol_table_state.h"

namespace {

void* host_allocate(size_t size, uint16_t* page) {
  *page = 0;
  return ::operator new (size, std::align_val_t{alignof(SymbolEntry)}, std::nothrow);
}

void host_release(void* memory, uint16_t) {
  ::operator delete (memory, std::align_val_t{alignof(SymbolEntry)});
}

bool host_select(uint16_t) { return true; }

const SymbolStorage host_storage{false, host_allocate, host_release, host_select};
const SymbolStorage* installed = &host_storage;

}  // namespace

const SymbolStorage& symbol_storage() { return *installed; }

int16_t set_symbol_storage(const SymbolStorage* storage) {
  if (symbol_count() != 0 || g_symbols.pending_entries != 0) return 0;
  installed = storage ? storage : &host_storage;
  return 1;
}
