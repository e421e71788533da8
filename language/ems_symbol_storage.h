// The symbol table kept in expanded memory (expanded_memory.h): a storage
// for symbols/symbol_storage.h whose pages are the blocks, numbered from 1
// (page = block + 1; page 0 stays host memory's). An entry takes a chunk of
// its size plus 4 bytes, so that the data behind the 4-byte chunk header can
// start on the 8-byte boundary a SymbolEntry needs.
#pragma once
#include "symbols/symbol_storage.h"

const SymbolStorage* ems_symbol_storage();

// Start-up: sets the stand-in manager up with the pages of --ems=PAGES (none
// without the option), takes the expanded memory and, when it is in use,
// makes it the symbol table's storage. Failures of the manager are shown
// on the console; without a manager nothing is said.
void start_expanded_memory();
// Program end: the table is emptied and the expanded memory given back.
void stop_expanded_memory();
