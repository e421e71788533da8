// Putting an event's uses onto the event channels and taking them off: the
// service behind EVENT, BREAK, TRIGGER and the end of every LOAD, and the
// API on which HISTORY and PERFORMANCE set their start and end events.
//
// The uses of an event are its break, history start or end, performance
// start or end and trigger settings; each holds one channel. An event with
// a sequence step and no other use holds a channel with the sequence-only
// use, so that the later steps of its sequence can be armed by it.
//
// Nothing here prints: failures format their error (-29 to -32 with the
// event's name, or the coverage unit's) and return 0.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"

// Coverage units, which the coverage subsystem fills in. Null members: no
// coverage units (a requested unit stays requested).
struct EventCoverageHooks {
  // Ties the event to a coverage unit (its coverage_unit is not
  // NO_COVERAGE_UNIT: a unit index or COVERAGE_REQUESTED); 0 with the error
  // formatted when no unit can be had.
  int16_t (*program_unit)(SymbolEntry& e) = nullptr;
  // Releases the event's unit (EDELETE), leaving coverage_unit at none.
  void (*release_unit)(SymbolEntry& e) = nullptr;
  // Frees every unit (EDELETE *, the end of a LOAD).
  void (*reset_units)() = nullptr;
};
extern EventCoverageHooks event_coverage_hooks;

// Gives the event every use it asks for, then its coverage unit, then the
// sequence-only use when it has a step and no other use. On failure the
// event's break, history, performance, trigger and sequential settings are
// cleared, its channels freed, and the error of the failed use formatted.
int16_t program_event(SymbolEntry& e);

// Removes every channel use of the event (its settings stay).
void free_event(SymbolEntry& e);

// Changes one use of a defined event: `use` is one of CHANNEL_BREAK,
// CHANNEL_HISTORY_START/END, CHANNEL_PERFORMANCE_START/END and
// CHANNEL_TRIGGER. Setting frees the old use of that kind first (a history
// or performance end replaces a start and back), drops the sequence-only
// use, and takes the channel; clearing takes the use away only when the
// event has it (clearing PERFORMANCE_START leaves an end event alone) and
// takes the sequence-only use again when the last use went. A use that
// cannot be had leaves the event and the channels as they were; 0 with
// the error formatted.
int16_t event_set_use(SymbolEntry& e, ChannelUse use);
int16_t event_clear_use(SymbolEntry& e, ChannelUse use);
// Whether the event has that use set.
bool event_has_use(const SymbolEntry& e, ChannelUse use);

// Whether the event has any of break, history, performance or trigger.
bool has_real_use(const SymbolEntry& e);

// The pass count minus the current value of the pass counter of the first
// channel the event uses (0 when the pass count is 1 or it holds none).
uint16_t pass_count_so_far(const SymbolEntry& e);

// Every channel and coverage unit free, at the board too (EDELETE *).
void reset_event_units();
// The end of a LOAD: channels and units free when any is in use, before
// every entry is programmed again.
void reset_event_units_for_load();
// One entry programmed again after reset_event_units_for_load: its channel
// slots are empty now, whatever they held before.
int16_t reprogram_event(SymbolEntry* e);
