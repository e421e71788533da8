// The hardware breakpoints and watchpoints of a gdb client, as break events
// on the event channels (gdbserver/gdb_breaks.h's GdbEventHooks).
//
// Each is an event of the default module named after its kind, address and
// length ("GDB2_00042C_4"), so ESHOW lists it while gdb holds it and
// deleting it frees its channel.
#pragma once
#include <cstdint>

#include "gdbserver/gdb_breaks.h"

// A break event for the client. 1, or 0 with the error formatted (-30 when
// no channel is free, -29 for a range across a 64 KB page, -35 when the
// table is full); nothing is left behind then.
int16_t add_gdb_event_break(GdbBreakKind kind, uint32_t address, uint32_t length);
// Deletes the event add_gdb_event_break made with the same values.
void remove_gdb_event_break(GdbBreakKind kind, uint32_t address, uint32_t length);
