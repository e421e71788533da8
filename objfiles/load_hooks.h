// Where LOAD meets the event subsystem, which fills the hooks in.
//
// (Programming the event hardware again at the end of each LOAD goes
// through end_symbol_load and symbol_load_hooks, symbols/symbol_load.h.)
#pragma once
#include <cstdint>

struct LoadHooks {
  // Enters one event definition line of an event file ("&" line). Returns
  // 1, or 0 with the target error formatted (LOAD prints it and reads on).
  // Null: the line is read and passed over.
  int16_t (*event_line)(const char* line) = nullptr;
};
extern LoadHooks load_hooks;
