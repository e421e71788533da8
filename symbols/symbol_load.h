// Entering the symbols of a LOAD: replace-by-name updates, bulk loading into
// a paged store, and the final pass that programs the event hardware again.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"

// What the end of a load needs from the event subsystem. Unset members are
// skipped, so the table works on its own (tests, tools).
struct SymbolLoadHooks {
  void (*reset_event_units)();                   // all event channels and coverage units
  int16_t (*program_event)(SymbolEntry* entry);  // 0: failed, error formatted
  void (*report_failure)();                      // show the pending error (report_error 0)
};
void set_symbol_load_hooks(const SymbolLoadHooks* hooks);

// Called before the first line of a load; `fast` is LOAD's /FAST qualifier.
void begin_symbol_load(bool fast);

// Enters one loaded symbol: `full_name` is module "." symbol. Returns 1, or
// formats error -35 and returns 0 when the table cannot take it.
int16_t enter_loaded_symbol(const char* full_name, uint32_t value);

// Called after the last line of a load, also after an aborted or failed one.
void end_symbol_load();

// The load state, for callers that need to know it.
bool symbol_load_replaces();
bool symbol_load_is_bulk();

// Bulk capacities tried in turn for the collecting arrays of a bulk load.
constexpr uint32_t BULK_CAPACITIES[] = {10000, 8000, 6000, 4000, 2000};
