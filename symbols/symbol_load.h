// Entering the symbols of a LOAD: replace-by-name updates, bulk loading into
// a paged store, and the final pass that programs the event hardware again.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"

// What the end of a load needs from the event subsystem, which fills these
// in. While a member is null its step is skipped, so the table works on its
// own (tests, tools).
struct SymbolLoadHooks {
  // Frees every event channel and coverage unit before the entries are
  // programmed again; null: nothing to free.
  void (*reset_event_units)() = nullptr;
  // Programs the event uses of one entry; 0 when that failed, the error
  // formatted. Null: entries are not programmed.
  int16_t (*program_event)(SymbolEntry* entry) = nullptr;
  // Shows the pending error of a failed entry (report_error 0); null: the
  // error stays pending.
  void (*report_failure)() = nullptr;
};
extern SymbolLoadHooks symbol_load_hooks;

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
