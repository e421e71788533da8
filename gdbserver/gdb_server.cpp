#include "gdbserver/gdb_server.h"

#include <array>
#include <string>

#include "gdbserver/gdb_run.h"
#include "gdbserver/gdb_session.h"
#include "gdbserver/gdb_socket.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keys.h"
#include "shell/keywords.h"

namespace {

// How long one pass of the wait sleeps when nothing arrives: short while the
// program runs for the client (its stop is looked for after each pass), long
// while it is stopped (a packet wakes the wait at once).
constexpr int RUN_POLL_MS = 2;
constexpr int IDLE_POLL_MS = 50;
// Reads per pass, so that a client that floods the socket still lets the
// console and the program's stop be looked at.
constexpr int READS_PER_PASS = 16;
constexpr size_t READ_CHUNK = 4096;

bool serving = false;
GdbSession session;
std::array<char, READ_CHUNK> read_buffer;

void say(const std::string& text) { host_message("GDB server", text.c_str()); }

void turn_away(int listener, int client) {
  std::string peer;
  for (int fd; (fd = gdb_accept(listener, peer)) >= 0;) {
    if (client >= 0) {
      gdb_close(fd);
      say("turned away a second client from " + peer + ".");
    }
  }
}

const char* end_text(GdbServeEnd end) {
  switch (end) {
    case GDB_SERVE_DETACHED: return "ended: gdb detached; the program is stopped.";
    case GDB_SERVE_KILLED: return "ended: gdb killed the program; it is stopped.";
    case GDB_SERVE_LOST: return "ended: the connection to gdb was lost; the program is stopped.";
    default: return "ended at the console; the program is stopped.";
  }
}

struct Connection {
  int listener = -1;
  int client = -1;
};

// Takes a waiting client when there is none yet.
void accept_client(Connection& c) {
  if (c.client >= 0) return turn_away(c.listener, c.client);
  std::string peer;
  c.client = gdb_accept(c.listener, peer);
  if (c.client < 0) return;
  gdb_run_end();  // the client attaches to a stopped program
  gdb_session_begin(session);
  say("connection from " + peer + ".");
  turn_away(c.listener, c.client);
}

// One pass over the client: what it sent, the program's stop, the replies.
// GDB_SERVE_FAILED while the conversation goes on.
GdbServeEnd serve_client(Connection& c) {
  for (int i = 0; i < READS_PER_PASS && session.end == GDB_SESSION_OPEN; ++i) {
    long n = gdb_receive(c.client, read_buffer.data(), read_buffer.size());
    if (n == 0) return GDB_SERVE_LOST;
    if (n < 0) break;
    gdb_session_take(session, read_buffer.data(), static_cast<size_t>(n));
  }
  gdb_session_poll(session);
  if (!session.output.empty()) {
    bool sent = gdb_send(c.client, session.output);
    session.output.clear();
    if (!sent) return GDB_SERVE_LOST;
  }
  if (session.end == GDB_SESSION_DETACHED) return GDB_SERVE_DETACHED;
  if (session.end == GDB_SESSION_KILLED) return GDB_SERVE_KILLED;
  return GDB_SERVE_FAILED;
}

GdbServeEnd serve(Connection& c) {
  for (;;) {
    std::array<int, 2> fds{c.listener, c.client};
    int sleep_ms = gdb_run.running ? RUN_POLL_MS : IDLE_POLL_MS;
    if (!wait_pass_watching(fds.data(), static_cast<int>(fds.size()), sleep_ms)) return GDB_SERVE_CONSOLE;
    accept_client(c);
    if (c.client < 0) continue;
    GdbServeEnd end = serve_client(c);
    if (end != GDB_SERVE_FAILED) return end;
  }
}

}  // namespace

GdbServeEnd gdb_serve(const char* endpoint_text) {
  if (serving) {
    say("is serving already.");
    return GDB_SERVE_FAILED;
  }
  GdbEndpoint endpoint;
  std::string error;
  if (!gdb_parse_endpoint(endpoint_text ? endpoint_text : "", endpoint, error)) {
    say(error + ".");
    return GDB_SERVE_FAILED;
  }
  std::string wanted = gdb_endpoint_text(endpoint);
  Connection c;
  c.listener = gdb_listen(endpoint, error);
  if (c.listener < 0) {
    say("cannot listen on " + wanted + ": " + error + ".");
    return GDB_SERVE_FAILED;
  }
  say("listening on " + gdb_endpoint_text(endpoint) + "; ESC ends it.");
  if (endpoint.address != GDB_LOOPBACK) {
    say("has no authentication: whoever reaches this address controls the target.");
  }
  serving = true;
  GdbServeEnd end = serve(c);
  gdb_session_finish(session);
  gdb_close(c.client);
  gdb_close(c.listener);
  serving = false;
  say(end_text(end));
  return end;
}

int16_t gdbserver_host_command(const char* argument_text) {
  return gdb_serve(argument_text) == GDB_SERVE_FAILED ? 0 : 1;
}

int gdb_serve_for_startup(const char* endpoint_text) {
  GdbServeEnd end = gdb_serve(endpoint_text);
  return end == GDB_SERVE_FAILED || end == GDB_SERVE_LOST ? 1 : 0;
}

bool gdb_serving() { return serving; }

void install_gdb_commands() { install_host_handler(HOST_GDBSERVER, gdbserver_host_command); }
