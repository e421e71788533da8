// The TCP side of the gdb server: the address to listen on, the listening
// socket, the one client, and non-blocking reads and bounded writes.
//
// The protocol has no authentication, so the server listens on 127.0.0.1
// unless the user names another address. Every socket is non-blocking;
// nothing here waits except gdb_send, which waits at most
// GDB_SEND_TIMEOUT_MS for the client to take its bytes. Writes never raise
// SIGPIPE. Failures come back as false or -1 with a reason text; nothing
// here prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint16_t GDB_DEFAULT_PORT = 1234;
constexpr uint32_t GDB_LOOPBACK = 0x7F000001;  // 127.0.0.1
constexpr int GDB_SEND_TIMEOUT_MS = 5000;

struct GdbEndpoint {
  uint32_t address = GDB_LOOPBACK;   // IPv4, host byte order
  uint16_t port = GDB_DEFAULT_PORT;  // 0: the system picks a free one
};

// "[ADDRESS:]PORT", or nothing for 127.0.0.1:1234. ADDRESS is a dotted IPv4
// address or "localhost"; PORT is decimal, 0 to 65535. False with the
// reason.
bool gdb_parse_endpoint(std::string_view text, GdbEndpoint& endpoint, std::string& error);
// "127.0.0.1:1234".
std::string gdb_endpoint_text(const GdbEndpoint& endpoint);

// A listening socket on the endpoint (its port filled in when it was 0), or
// -1 with the reason ("address already in use").
int gdb_listen(GdbEndpoint& endpoint, std::string& error);
// A waiting client's socket (non-blocking), or -1 when none waits.
int gdb_accept(int listener, std::string& peer);
// Reads what has arrived: the byte count, 0 when the client closed the
// connection (or it broke), -1 when nothing has arrived.
long gdb_receive(int fd, char* buffer, size_t size);
// Sends all of `data`; false when the client is gone or does not take it
// within GDB_SEND_TIMEOUT_MS.
bool gdb_send(int fd, const std::string& data);
void gdb_close(int fd);
