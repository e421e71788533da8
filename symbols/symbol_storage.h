// Where the symbol entries live. The index (bucket heads, name and address
// indexes, module list) always stays in host memory; the entries themselves
// go to whatever storage is installed here: host memory by default, or a
// paged store such as expanded memory, which can hold only one page of
// entries accessible at a time. Every walk of the table calls `select` with
// an entry's page before it reads or writes that entry.
#pragma once
#include <cstddef>
#include <cstdint>

struct SymbolStorage {
  // True for a paged store of limited size; symbol loads into it collect the
  // entries and link them in one pass at the end of the load.
  bool paged;
  // Gives `size` bytes aligned for a SymbolEntry and the page they lie in,
  // or nullptr when the store is full.
  void* (*allocate)(size_t size, uint16_t* page);
  // Gives back memory of `allocate`.
  void (*release)(void* memory, uint16_t page);
  // Makes a page accessible; false when it cannot (the entry is then
  // treated as missing).
  bool (*select)(uint16_t page);
};

// The storage in use (host memory unless another one was installed).
const SymbolStorage& symbol_storage();

// Installs another storage (nullptr: back to host memory). Only allowed
// while the table is empty; returns 0 otherwise.
int16_t set_symbol_storage(const SymbolStorage* storage);
