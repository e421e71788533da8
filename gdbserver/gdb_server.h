// The gdb server: the GDBserver host command and the --gdb start-up option.
//
//   GDBserver [[ADDRESS:]PORT]
//
// Listens on the endpoint (127.0.0.1:1234 without one; port 0 lets the
// system choose, and the message names the port taken), serves one client
// at a time, and returns to the prompt when the client detaches or kills,
// when its connection is lost, or when the user presses ESC (or answers N
// to Ctrl-C) at the console. Meanwhile the prompt waits; the wait sleeps in
// poll() on the sockets and the keyboard while the simulated board's time
// runs on. A second client that connects while one is served is turned away.
// Whatever ended it, the program is left stopped and every breakpoint and
// watchpoint of the client removed.
//
// The server prints its own messages ("KEV : GDB server ...") on the console;
// the conversation itself is in gdb_session.h.
#pragma once
#include <cstdint>

enum GdbServeEnd : int16_t {
  GDB_SERVE_FAILED = 0,  // it could not listen (the reason was shown)
  GDB_SERVE_DETACHED,    // the client detached
  GDB_SERVE_KILLED,      // the client killed the program
  GDB_SERVE_LOST,        // the connection went away without either
  GDB_SERVE_CONSOLE,     // ESC or Ctrl-C at the console
};

// Serves on the endpoint text ("[ADDRESS:]PORT", empty for the default).
GdbServeEnd gdb_serve(const char* endpoint_text);

// The host command (argument text: the endpoint).
int16_t gdbserver_host_command(const char* argument_text);

// The --gdb option: serves after the start-up batch file, then the program
// ends; 0 (the exit status) after a detach, a kill or an ESC, 1 when it
// could not listen or the connection was lost.
int gdb_serve_for_startup(const char* endpoint_text);

// Whether the server is serving (a monitor command cannot start another).
bool gdb_serving();

void install_gdb_commands();
