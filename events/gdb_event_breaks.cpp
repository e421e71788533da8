/*
 * Turns a debugger client's breaks and watches into ordinary events with the break use set, and
 * deletes them again. No list of them is kept here: the name made from kind, address and length is
 * the key, so a removal must give the same three values as the insertion. Adding inserts the event
 * first and then asks for a channel; an event that gets none is deleted again.
 */
#include "events/gdb_event_breaks.h"

#include <cstdio>
#include <string>

#include "events/event_keywords.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "events/temp_breaks.h"
#include "shell/address.h"
#include "shell/errors.h"
#include "symbols/symbol_table.h"

namespace {

// Kind value 2 at 0x1000 with length 4 gives "GDB2_001000_4".
std::string break_name(GdbBreakKind kind, uint32_t address, uint32_t length) {
  char name[32];
  std::snprintf(name, sizeof name, "GDB%d_%06X_%u", static_cast<int>(kind),
                static_cast<unsigned>(address & 0xFFFFFF), static_cast<unsigned>(length));
  return name;
}

// The event fields of a client's break: the instruction fetch in program
// space, or the data cycles of the watched bytes.
SymbolEntry break_definition(GdbBreakKind kind, uint32_t address, uint32_t length) {
  SymbolEntry e;
  e.start_address = address & 0xFFFFFF;
  // The end is inclusive, so 4 bytes at 0x1000 end at 0x1003. Length 0 counts as one byte, which
  // keeps the end from falling below the start.
  const uint32_t bytes = length == 0 ? 1 : length;
  uint32_t end = e.start_address + bytes - 1;
  if (end > 0xFFFFFF) end = 0xFFFFFF;
  e.end_address = kind == GDB_BREAK_HARDWARE ? e.start_address : end;
  e.dont_care = 0;
  switch (kind) {
    case GDB_WATCH_WRITE:
      e.function_code = SPACE_D;
      e.status = STATUS_WRITE;
      break;
    case GDB_WATCH_READ:
      e.function_code = SPACE_D;
      e.status = STATUS_READ;
      break;
    case GDB_WATCH_ACCESS:
      e.function_code = SPACE_D;
      e.status = STATUS_MEMORY;
      break;
    default:
      e.function_code = SPACE_P;
      e.status = STATUS_READ;
      break;
  }
  return e;
}

}  // namespace

int16_t add_gdb_event_break(GdbBreakKind kind, uint32_t address, uint32_t length) {
  const std::string name = break_name(kind, address, length);
  SymbolEntry* e = insert_symbol(break_definition(kind, address, length), name.c_str());
  if (!e) return format_error(ERR_TABLE_FULL);
  if (event_set_use(*e, CHANNEL_BREAK)) return 1;
  delete_made_event(handle_of(e));
  return 0;
}

void remove_gdb_event_break(GdbBreakKind kind, uint32_t address, uint32_t length) {
  const EventList events = events_named(break_name(kind, address, length).c_str());
  // At most one event goes per call, the last that the lookup gave; a break that is not there is
  // passed over silently.
  if (!events.empty()) delete_made_event(events.back());
}
