// The server from outside: kev68k runs as a child with a scripted input,
// the tests talk to it over loopback sockets and read what it printed.
// Every wait is bounded (WAIT_MS), so a broken server fails a test instead
// of hanging it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gdbserver/packets.h"

namespace {

constexpr int WAIT_MS = 10000;

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output and error
  std::string said;
};

// Starts kev68k with the options, the script on its standard input.
Child start_kev68k(const std::vector<std::string>& options, const std::string& script) {
  int in[2];
  int out[2];
  Child c;
  if (pipe(in) != 0 || pipe(out) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(in[1]);
    close(out[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KEV68K_PATH));
    for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
    argv.push_back(nullptr);
    execv(KEV68K_PATH, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (!script.empty() && write(in[1], script.data(), script.size()) < 0) {
    // the child reads what arrived; the test then fails on its output
  }
  close(in[1]);
  c.out = out[0];
  fcntl(c.out, F_SETFL, O_NONBLOCK);
  return c;
}

// Reads the child's output until it holds `text` (true) or the wait ends.
bool read_until(Child& c, const std::string& text) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
  while (c.said.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p{c.out, POLLIN, 0};
    poll(&p, 1, 50);
    char buf[4096];
    ssize_t n = read(c.out, buf, sizeof buf);
    if (n > 0) c.said.append(buf, static_cast<size_t>(n));
    if (n == 0) return c.said.find(text) != std::string::npos;
  }
  return true;
}

// The child's exit status after it ends by itself (bounded; -1 when it did
// not, and then it is killed).
int exit_status(Child& c) {
  read_until(c, "\x01never");  // drain until its output closes or the wait ends
  for (int i = 0; i < WAIT_MS / 10; ++i) {
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    usleep(10000);
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  return -1;
}

int listening_port(Child& c) {
  const std::string mark = "listening on 127.0.0.1:";
  if (!read_until(c, mark)) return -1;
  if (!read_until(c, "; ESC")) return -1;
  return std::stoi(c.said.substr(c.said.find(mark) + mark.size()));
}

int connect_to(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void send_text(int fd, const std::string& bytes) {
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

std::string packet(const std::string& payload) {
  std::string out;
  packet_frame(payload, out);
  return out;
}

// What the server sent until `text` showed up in it (or the wait ended, or
// the connection closed: then `closed` is set).
// With `count`, it stops after that many bytes instead.
std::string receive_until(int fd, const std::string& text, bool* closed = nullptr, size_t count = 0) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
  while (got.find(text) == std::string::npos && (count == 0 || got.size() < count) &&
         std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = recv(fd, buf, count ? count - got.size() : sizeof buf, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(GdbServer, APortAlreadyInUseIsAClearErrorAndEndsGdbWithStatusOne) {
  int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  socklen_t length = sizeof a;
  getsockname(taken, reinterpret_cast<sockaddr*>(&a), &length);
  const std::string port = std::to_string(ntohs(a.sin_port));
  const std::string message =
      "KEV : GDB server cannot listen on 127.0.0.1:" + port + ": the port is already in use.";

  Child option = start_kev68k({"--gdb=" + port}, "");
  EXPECT_EQ(exit_status(option), 1);
  EXPECT_NE(option.said.find(message), std::string::npos) << option.said;

  // The host command fails the same way, and the session goes on.
  Child command = start_kev68k({}, "GDBSERVER " + port + "\nREGISTER\n");
  EXPECT_EQ(exit_status(command), 0);
  EXPECT_NE(command.said.find(message), std::string::npos) << command.said;
  EXPECT_NE(command.said.find("D0-7"), std::string::npos) << command.said;
  close(taken);
}

TEST(GdbServer, AnEscAtTheConsoleEndsTheServingAndThePromptComesBack) {
  Child c = start_kev68k({}, "GDBSERVER 0\n\x1bREGISTER\n");
  EXPECT_EQ(exit_status(c), 0);
  EXPECT_NE(c.said.find("GDB server ended at the console; the program is stopped."), std::string::npos)
      << c.said;
  EXPECT_NE(c.said.find("D0-7"), std::string::npos) << c.said;
}

TEST(GdbServer, ABadEndpointIsRefusedBeforeAnythingStarts) {
  Child c = start_kev68k({"--gdb=1234x"}, "");
  EXPECT_EQ(exit_status(c), 2);
  EXPECT_NE(c.said.find("--gdb must be [ADDRESS:]PORT"), std::string::npos) << c.said;
  Child d = start_kev68k({}, "GDBSERVER 10.0.0.300:1\n");
  EXPECT_EQ(exit_status(d), 0);
  EXPECT_NE(d.said.find("the address must be an IPv4 address or localhost"), std::string::npos) << d.said;
}

TEST(GdbServer, AClientKilledDuringAContinueLeavesTheProgramStoppedAndCleanedUp) {
  // After the server: the stub listing, the word under the breakpoint and the
  // registers, all of which need the program stopped.
  Child c = start_kev68k({}, "MAP 0 7FFFF = RW\nGDBSERVER 0\nSTUB\nDUMP /WORD 2000 +1\nREGISTER\n");
  int port = listening_port(c);
  ASSERT_GT(port, 0) << c.said;
  int fd = connect_to(port);
  ASSERT_GE(fd, 0);
  send_text(fd, packet("M1000,2:60fe"));  // bra.s to itself
  send_text(fd, packet("M2000,2:4e71"));
  send_text(fd, packet("P11=00001000"));
  send_text(fd, packet("Z0,2000,2"));  // a breakpoint the loop never reaches
  std::string got =
      receive_until(fd, packet("OK") + "+" + packet("OK") + "+" + packet("OK") + "+" + packet("OK"));
  ASSERT_NE(got.find(packet("OK") + "+" + packet("OK") + "+" + packet("OK") + "+" + packet("OK")),
            std::string::npos)
      << got;
  send_text(fd, packet("c"));
  receive_until(fd, "+");
  usleep(50000);  // it runs
  close(fd);      // gdb killed: the connection goes away mid-continue
  EXPECT_EQ(exit_status(c), 0);
  EXPECT_NE(c.said.find("the connection to gdb was lost; the program is stopped."), std::string::npos)
      << c.said;
  EXPECT_NE(c.said.find("** STUB is Clear"), std::string::npos) << c.said;
  EXPECT_NE(c.said.find("4E71"), std::string::npos) << c.said;
  EXPECT_NE(c.said.find("PC = 00001000"), std::string::npos) << c.said;
  EXPECT_EQ(c.said.find("Emulation in progress"), std::string::npos) << c.said;
}

TEST(GdbServer, GarbageIsAskedForAgainAndASecondClientIsTurnedAway) {
  Child c = start_kev68k({}, "GDBSERVER 0\nREGISTER\n");
  int port = listening_port(c);
  ASSERT_GT(port, 0) << c.said;
  int first = connect_to(port);
  ASSERT_GE(first, 0);
  send_text(first, std::string("hello\0\xff\r\n", 9));  // noise between packets: ignored
  send_text(first, "$g#00");                            // a damaged packet: "-"
  EXPECT_EQ(receive_until(first, "-"), "-");
  send_text(first, "$m0,4" + packet("?"));  // cut short by the next "$", then a good one
  std::string got = receive_until(first, "#");
  size_t end = got.find('#') + 3;  // and the checksum digits
  if (got.size() < end) got += receive_until(first, "never", nullptr, end - got.size());
  EXPECT_EQ(got.substr(0, 6), "-+$T05") << got;

  int second = connect_to(port);
  ASSERT_GE(second, 0);
  bool closed = false;
  receive_until(second, "never", &closed);
  EXPECT_TRUE(closed);
  close(second);

  send_text(first, "+" + packet("D"));
  got = receive_until(first, packet("OK"));
  EXPECT_NE(got.find(packet("OK")), std::string::npos) << got;
  close(first);
  EXPECT_EQ(exit_status(c), 0);
  EXPECT_NE(c.said.find("turned away a second client"), std::string::npos) << c.said;
  EXPECT_NE(c.said.find("ended: gdb detached"), std::string::npos) << c.said;
  EXPECT_NE(c.said.find("D0-7"), std::string::npos) << c.said;  // the session went on
}

}  // namespace
