// Which events a command's words name: all of them, a name (with wildcards)
// or the events at an address, "first +count" and "first last" in address
// order; and the use qualifiers of the listings (/BREAK, /HISTORY, ...).
//
// Shared by ESHOW, EDELETE, ESAVE and BREAK /MULTI. Nothing here prints.
#pragma once
#include <cstdint>
#include <vector>

#include "shell/keywords.h"
#include "symbols/symbol_entry.h"

// An event found by a selection: its entry and storage page, so that it can
// be reached again after other lookups.
struct EventHandle {
  SymbolEntry* entry;
  uint16_t page;
};
using EventList = std::vector<EventHandle>;

// Makes the event the current entry again and gives it (nullptr when its
// storage page cannot be reached).
SymbolEntry* event_of(const EventHandle& handle);
EventHandle handle_of(SymbolEntry* entry);

// Every event whose name matches `pattern` (wildcards allowed).
EventList events_named(const char* pattern);
// Every event whose start address is `address`.
EventList events_at(uint32_t address);

// The selection of the words after a command's qualifiers (`count` of them,
// at most 2; the caller checks the count):
//   none          every event
//   name          the events of that name; when there is none and the word
//                 begins with a digit, the events at that address
//   first +count  from the event named first (or the first one at or after
//                 the address first), the next count events
//   first last    the events from first to last in address order
// Errors: -10 (a wildcard in first or last), -7 (last before first, with
// both words), -5 (a count of 0), those of the address parser, and, when
// `strict`, -9 when nothing is selected.
int16_t select_events(int16_t count, char* const* words, bool strict, EventList& found);

// The use qualifiers of ESHOW and ESAVE, as bits of a filter (0: no filter).
enum UseFilterBit : uint8_t {
  FILTER_BREAK = 0x01,
  FILTER_HISTORY = 0x02,
  FILTER_PERFORMANCE = 0x04,
  FILTER_TRIGGER = 0x08,
  FILTER_SEQUENTIAL = 0x10,
};
extern const KeywordEntry use_filter_qualifiers[];
// Reads the qualifiers from words[1]; `next` gets the first other word.
// An unknown one formats -3.
int16_t read_use_filter(int16_t count, char** words, uint8_t& filter, int16_t& next);
// True when the event has one of the uses of the filter (always without one).
bool passes_filter(const SymbolEntry& e, uint8_t filter);
// Keeps the events that pass the filter.
void apply_filter(EventList& events, uint8_t filter);
