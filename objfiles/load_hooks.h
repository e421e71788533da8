// Where LOAD meets the event subsystem. The event definitions of an event
// file ("&" lines) are entered by the event file loader; until that loader
// is attached here the lines are read and passed over.
//
// (Programming the event hardware again at the end of each LOAD goes
// through end_symbol_load and the SymbolLoadHooks the event subsystem sets
// with set_symbol_load_hooks, symbols/symbol_load.h.)
#pragma once
#include <cstdint>

// Enters one event definition line of an event file. Returns 1, or 0 with
// the target error formatted (LOAD prints it and reads on).
int16_t hook_load_event_line(const char* line);
