/*
 * Turns an endpoint text into an address and port, opens a listening socket there, accepts clients
 * and moves bytes to and from them. Addresses and ports stay in host byte order in GdbEndpoint and
 * are swapped only at the system calls. The functions share no state: descriptors go back to the
 * caller, who hands them to the later calls and at last to gdb_close.
 */
#include "gdbserver/gdb_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t ADDRESS_TEXT_MAX = 15;  // "255.255.255.255"
constexpr int LISTEN_BACKLOG = 2;

bool parse_port(std::string_view text, uint16_t& port) {
  // Five digits keep the value at 99999 or less, so it cannot overflow before the range check;
  // "65536" passes here and fails there.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool parse_address(std::string_view text, uint32_t& address) {
  if (text == "localhost") {
    address = GDB_LOOPBACK;
    return true;
  }
  if (text.empty() || text.size() > ADDRESS_TEXT_MAX) return false;
  // inet_pton needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  in_addr a{};
  if (inet_pton(AF_INET, copy.c_str(), &a) != 1) return false;
  address = ntohl(a.s_addr);
  return true;
}

bool set_non_blocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  // F_SETFL replaces the whole set of status flags, so the old ones are read first and kept.
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Reads errno, so it must run before close or another call that can change it.
std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool gdb_parse_endpoint(std::string_view text, GdbEndpoint& endpoint, std::string& error) {
  endpoint = GdbEndpoint{};
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return true;
  size_t colon = text.rfind(':');
  std::string_view port = colon == std::string_view::npos ? text : text.substr(colon + 1);
  // With the colon in front, as in ":2000", there is no address to parse and the default stays.
  if (colon != std::string_view::npos && colon > 0 &&
      !parse_address(text.substr(0, colon), endpoint.address)) {
    error =
        "the address must be an IPv4 address or localhost: \"" + std::string(text.substr(0, colon)) + "\"";
    return false;
  }
  if (!parse_port(port, endpoint.port)) {
    error = "the port must be a number from 0 to 65535: \"" + std::string(port) + "\"";
    return false;
  }
  return true;
}

std::string gdb_endpoint_text(const GdbEndpoint& endpoint) {
  in_addr a{};
  a.s_addr = htonl(endpoint.address);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a, text, sizeof text);
  return std::string(text) + ":" + std::to_string(endpoint.port);
}

int gdb_listen(GdbEndpoint& endpoint, std::string& error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = reason("socket");
    return -1;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a port in TIME_WAIT may be taken again
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(endpoint.port);
  a.sin_addr.s_addr = htonl(endpoint.address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    error = errno == EADDRINUSE ? std::string("the port is already in use") : reason("bind");
    close(fd);
    return -1;
  }
  socklen_t length = sizeof a;
  if (listen(fd, LISTEN_BACKLOG) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
      !set_non_blocking(fd)) {
    error = reason("listen");
    close(fd);
    return -1;
  }
  // getsockname has overwritten the requested address with the bound one, so port 0 becomes the
  // port the system chose.
  endpoint.port = ntohs(a.sin_port);
  return fd;
}

int gdb_accept(int listener, std::string& peer) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  // The flags are given here because on Linux an accepted socket does not inherit O_NONBLOCK from
  // the listener.
  int fd = accept4(listener, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // replies are small and wanted at once
  peer = gdb_endpoint_text(GdbEndpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)});
  return fd;
}

long gdb_receive(int fd, char* buffer, size_t size) {
  ssize_t n = recv(fd, buffer, size, 0);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -1;
  return 0;
}

bool gdb_send(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // send may take only part of the data, so `done` marks where the next call goes on.
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, GDB_SEND_TIMEOUT_MS) <= 0) return false;
  }
  return true;
}

void gdb_close(int fd) {
  // A negative descriptor is ignored, so the -1 of a failed gdb_listen or gdb_accept may be
  // passed.
  if (fd >= 0) close(fd);
}
