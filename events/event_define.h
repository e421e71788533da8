// Defining and changing events in the symbol table, with their channels
// programmed: what EVENT (both forms) and BREAK's anonymous events do.
#pragma once
#include <cstdint>

#include "events/event_select.h"
#include "symbols/symbol_entry.h"

// Mask of every field EVENT can assign.
constexpr uint16_t ALL_EVENT_FIELDS = 0x00FF;

// Adds `definition` (its attributes and uses) as a new event under `name`
// ("" for an anonymous one, named "__" and its number) and programs it.
// `added` gets the new entry (nullptr when it could not be made). Returns 1;
// 0 with -35 formatted, or with the programming error formatted (the event
// then stays defined without the uses that failed).
int16_t define_new_event(const SymbolEntry& definition, const char* name, SymbolEntry** added = nullptr);

// Changes an existing event: frees its channels, copies the `given` fields
// of `values` into it, moves it to its new address when the address was
// given (it keeps its number), and programs it again. Returns 1; 0 with -35
// (it could not be moved; it stays where it was) or the programming error
// formatted.
int16_t update_event(const EventHandle& event, const SymbolEntry& values, uint16_t given);
