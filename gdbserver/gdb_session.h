// One client's conversation, apart from the socket it comes through.
//
// The client's bytes go through the packet reader (packets.h). A good packet
// is acknowledged with "+" and dispatched by its name through one table
// (gdb_packets in gdb_session.cpp) to the handlers of registers, memory, run
// control, breakpoints and the queries; a damaged one (bad checksum, cut
// short by the next "$") gets "-" and the client sends it again; an
// oversized or malformed one is acknowledged and refused with E01. A "-"
// from the client sends the last packet again. Unknown packets get the
// empty reply, as the protocol asks. The framed replies collect in `output`
// for the server to send.
//
// "monitor" (qRcmd) and the commands of stubs and ONBREAK entries met while
// the client runs the program are run as command lines of the shell with
// their console output captured and sent to the client's console ("O"
// packets); a monitor command that leaves the program running has it
// stopped again (its break report is part of the output), since the client
// believes it stopped.
//
// Nothing here prints; the session never reads the console.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "gdbserver/packets.h"

enum GdbSessionEnd : int16_t {
  GDB_SESSION_OPEN = 0,
  GDB_SESSION_DETACHED,  // "D": the client let go of the program
  GDB_SESSION_KILLED,    // "k" or vKill
};

// The most console text one "O" packet carries.
constexpr size_t GDB_CONSOLE_CHUNK = 512;

struct GdbSession {
  PacketReader reader;
  std::string output;       // framed bytes for the client, not yet sent
  std::string last_packet;  // the last packet sent, for a "-"
  GdbSessionEnd end = GDB_SESSION_OPEN;
  uint32_t packets = 0;  // good packets dispatched
  uint32_t refused = 0;  // damaged, oversized and malformed packets
};

// A fresh conversation (the run state of the server's last one forgotten).
void gdb_session_begin(GdbSession& s);
// Takes bytes from the client and answers every packet they complete.
void gdb_session_take(GdbSession& s, const char* bytes, size_t count);
// While the client waits for a run: the stop reply once the program stopped.
void gdb_session_poll(GdbSession& s);
// The end of the conversation: the program stopped (if it runs) with its
// stop handled, every breakpoint and watchpoint of the client removed.
void gdb_session_finish(GdbSession& s);

// The console text as "O" packets, at most GDB_CONSOLE_CHUNK characters each.
void gdb_send_console(GdbSession& s, const std::string& text);
