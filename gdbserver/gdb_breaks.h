// Breakpoints and watchpoints of the client ("Z" and "z").
//
// Software breakpoints (type 0) are gdb breakpoints in the stub table
// (commands/control/stub_table.h): the stub opcode goes in before every run
// and out after it, like a stub's, but STUB neither lists nor switches them
// and a stop at one runs no stub command. Hardware breakpoints (type 1) and
// write, read and access watchpoints (types 2, 3, 4) are event-channel breaks,
// which the event subsystem makes through gdb_event_hooks; while a hook is
// null the server answers those types with the empty reply, and the client
// does without them (software watchpoints by single-stepping).
//
// Nothing here prints; the functions build the reply text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum GdbBreakKind : int16_t {
  GDB_BREAK_SOFTWARE = 0,
  GDB_BREAK_HARDWARE = 1,  // on the instruction at the address
  GDB_WATCH_WRITE = 2,
  GDB_WATCH_READ = 3,
  GDB_WATCH_ACCESS = 4,
};

// What the gdb server needs from the event subsystem.
struct GdbEventHooks {
  // Makes a break event on an event channel for the client: for
  // GDB_BREAK_HARDWARE a break on the opcode fetch of the instruction at
  // `address` (program space by the S bit, `length` the client's kind, 2);
  // for the watch kinds a break on data cycles that write, read, or read or
  // write any of the `length` bytes (1 to 4, or more for a range) from
  // `address` (data space by the S bit). The break must stop the program and
  // report it through the run engine's break status (an event bit, and
  // event_address() the bus address of the cycle). Returns 1, or 0 with the
  // error formatted: -30 (all four channels in use) when no channel is free,
  // which the client is told as E30. Null: not supported.
  int16_t (*add_break)(GdbBreakKind kind, uint32_t address, uint32_t length) = nullptr;
  // Deletes the event that add_break made with the same three values and
  // releases its channel. Null: nothing to remove.
  void (*remove_break)(GdbBreakKind kind, uint32_t address, uint32_t length) = nullptr;
};
extern GdbEventHooks gdb_event_hooks;

// The event breaks the server holds at once; beyond it, E30 as for full
// channels (the board has four).
constexpr int GDB_EVENT_BREAKS_MAX = 8;

struct GdbEventBreak {
  bool used = false;
  GdbBreakKind kind = GDB_BREAK_HARDWARE;
  uint32_t address = 0;
  uint32_t length = 0;
};

// "Z type,address,kind" and "z type,address,kind": "OK", "Enn", or the empty
// reply for a type that is not supported. Refused with E21 while the
// program runs.
void gdb_insert_break(std::string_view args, std::string& reply);
void gdb_remove_break(std::string_view args, std::string& reply);

// The event break of the server that the event stop at `pc` with the cycle
// at `event_address` belongs to: a watchpoint whose bytes the cycle's word
// touches, else a hardware breakpoint at the PC. False when none.
bool gdb_event_break_hit(uint32_t event_address, uint32_t pc, GdbEventBreak& hit);

// Removes every breakpoint and watchpoint the client made (the session
// ends).
void gdb_remove_all_breaks();
int gdb_event_break_count();
