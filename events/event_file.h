// Event files: entering the "&" lines LOAD reads, and writing a selection of
// events the way ESAVE does. The line format is event_line.h's.
#pragma once
#include <cstdint>
#include <string>

#include "events/event_select.h"
#include "symbols/symbol_entry.h"

// Enters one line of an event file: an event of that name is replaced and
// keeps its number (its channels are freed; the end of the LOAD programs
// every event again), otherwise a new event is added. A line that is no
// event line, or whose name is no name, is passed over. Returns 1, or 0
// with -4/-5 (a malformed line), -10 (a wildcard in the name) or -35 (the
// table is full) formatted. LOAD's event_line hook.
int16_t enter_event_line(const char* line);

// The same for a definition already read.
int16_t enter_event_definition(const SymbolEntry& definition, const std::string& name);

// Writes the events to the file `name` (header, lines, a header before every
// further 22 lines) through a temporary file that replaces the old file only
// once it is complete. Returns 1, or 0 with -90 (cannot be created), -92 (a
// write failed) or -91 (it could not be closed) formatted; the old file is
// left as it was on every failure.
int16_t write_event_file(const std::string& name, const EventList& events);
