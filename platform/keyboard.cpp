#include "platform/keyboard.h"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/terminal.h"

namespace {

// Decoded key bytes not yet handed out. A fill stops as soon as there are
// any, and one raw byte decodes into at most two (ESC and a key, or 0 and a
// scan code), so a few places are plenty.
struct DecodedKeys {
  uint8_t bytes[8];
  uint8_t first = 0;
  uint8_t count = 0;
  bool empty() const { return count == 0; }
  uint8_t front() const { return bytes[first]; }
  void pop_front() {
    first = static_cast<uint8_t>((first + 1) % sizeof bytes);
    --count;
  }
  void push_back(uint8_t b) {
    if (count == sizeof bytes) return;  // (never: see above)
    bytes[(first + count) % sizeof bytes] = b;
    ++count;
  }
  void clear() { first = count = 0; }
};

// A script on standard input is read in blocks of this size.
constexpr size_t SCRIPT_BLOCK_SIZE = 4096;

struct KeyboardState {
  int fd = STDIN_FILENO;
  bool fd_chosen = false;  // false: decide interactivity from the terminal layer
  bool interactive = false;
  bool ended = false;
  bool skip_lf = false;  // a CR was read: an LF right behind it is the same Enter
  DecodedKeys keys;
  IdleHook idle = nullptr;
  // Bytes of a script read ahead and not yet taken (block[next..filled)).
  // A terminal is read byte by byte: an escape sequence is told from a lone
  // ESC by the pause after it.
  uint8_t block[SCRIPT_BLOCK_SIZE];
  size_t next = 0;
  size_t filled = 0;
};

KeyboardState kbd;

// How long a terminal gets to deliver the rest of an escape sequence before
// the ESC counts as the ESC key.
constexpr int ESCAPE_TIMEOUT_MS = 40;

bool is_interactive() { return kbd.fd_chosen ? kbd.interactive : terminal_is_interactive(); }

// Waits up to timeout_ms for the descriptor to become readable. Before it
// waits, the screen output still in the buffer is written: whoever is to
// answer must see it first.
bool readable(int timeout_ms) {
  if (timeout_ms > 0) terminal_flush();
  fd_set set;
  FD_ZERO(&set);
  FD_SET(kbd.fd, &set);
  timeval tv;
  tv.tv_sec = timeout_ms / 1000;
  tv.tv_usec = (timeout_ms % 1000) * 1000;
  int r = select(kbd.fd + 1, &set, nullptr, nullptr, &tv);
  return r > 0;
}

// One raw byte: 0..255, -1 when none is ready, -2 at end of input. A script
// is read a block at a time, a terminal a byte at a time.
int raw_byte(int timeout_ms) {
  if (kbd.next < kbd.filled) return kbd.block[kbd.next++];
  if (kbd.ended) return -2;
  if (!readable(timeout_ms)) return -1;
  const size_t want = is_interactive() ? 1 : SCRIPT_BLOCK_SIZE;
  ssize_t n = read(kbd.fd, kbd.block, want);
  if (n > 0) {
    kbd.filled = static_cast<size_t>(n);
    kbd.next = 1;
    return kbd.block[0];
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
  kbd.ended = true;  // end of file, or the terminal hung up
  return -2;
}

void push_key(uint8_t c) { kbd.keys.push_back(c); }
void push_extended(uint8_t scan) {
  kbd.keys.push_back(0);
  kbd.keys.push_back(scan);
}

void decode_terminal_escape();

// One byte from a terminal as a key: DEL is Backspace (the key labelled
// Backspace sends DEL on most terminals), ESC starts an escape sequence, and
// a NUL (Ctrl-@, Ctrl-Space) is no key at all, since a 0 byte would make an
// extended key of what follows.
void push_terminal_byte(int c) {
  if (c == 27) {
    decode_terminal_escape();
  } else if (c == 127) {
    push_key(8);
  } else if (c != 0) {
    push_key(static_cast<uint8_t>(c));
  }
}

// Reads and decodes what a terminal sends after an ESC.
void decode_terminal_escape() {
  int c = raw_byte(ESCAPE_TIMEOUT_MS);
  // ESC ESC: the first is the ESC key, the second starts the sequence anew
  // when the next key is read (it goes back to be read again), so that a
  // run of ESC bytes never holds more than one decoded key at a time.
  if (c == 27) {
    push_key(27);
    --kbd.next;
    return;
  }
  if (c < 0) {
    push_key(27);
    return;
  }
  if (c != '[' && c != 'O') {
    // ESC followed by an ordinary key: the ESC key, then that key read as
    // on its own (ESC DEL is ESC and Backspace).
    push_key(27);
    push_terminal_byte(c);
    return;
  }
  char seq[16];
  size_t len = 0;
  seq[len++] = static_cast<char>(c);
  for (;;) {
    int d = raw_byte(ESCAPE_TIMEOUT_MS);
    if (d < 0) break;
    if (len < sizeof seq - 1) seq[len++] = static_cast<char>(d);
    bool final_byte = d >= 0x40 && d <= 0x7E && !(len == 2 && seq[0] == '[' && d == '[');
    if (seq[0] == 'O' || final_byte) break;
  }
  seq[len] = '\0';
  uint8_t scan = decode_escape_sequence(seq);
  if (scan != 0) push_extended(scan);
}

// Moves whatever bytes are ready into the decoded key queue.
void fill(int timeout_ms) {
  while (kbd.keys.empty()) {
    int c = raw_byte(timeout_ms);
    if (c < 0) return;
    timeout_ms = 0;
    if (is_interactive()) {
      push_terminal_byte(c);
      continue;
    }
    // A scripted session.
    if (kbd.skip_lf) {
      kbd.skip_lf = false;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      kbd.skip_lf = true;
      push_key('\r');
    } else if (c == '\n') {
      push_key('\r');
    } else if (c == 0) {
      int scan = raw_byte(0);
      if (scan >= 0) push_extended(static_cast<uint8_t>(scan));
    } else {
      push_key(static_cast<uint8_t>(c));
    }
  }
}

}  // namespace

void set_idle_hook(IdleHook hook) { kbd.idle = hook; }

bool keyboard_key_waiting() {
  fill(0);
  return !kbd.keys.empty();
}

namespace {

// Tells the idle hook how long the wait that began at `start` took.
void report_idle(std::chrono::steady_clock::time_point start) {
  if (!kbd.idle) return;
  auto elapsed = std::chrono::steady_clock::now() - start;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  kbd.idle(us < 0 ? 0u : static_cast<uint32_t>(us));
}

}  // namespace

bool keyboard_wait(int timeout_ms) {
  if (keyboard_key_waiting()) return true;
  if (kbd.ended) return false;
  auto start = std::chrono::steady_clock::now();
  readable(timeout_ms);
  report_idle(start);
  return keyboard_key_waiting();
}

void keyboard_idle(int timeout_ms) {
  terminal_flush();
  auto start = std::chrono::steady_clock::now();
  timeval tv;
  tv.tv_sec = timeout_ms / 1000;
  tv.tv_usec = (timeout_ms % 1000) * 1000;
  select(0, nullptr, nullptr, nullptr, &tv);
  report_idle(start);
}

void keyboard_wait_watching(const int* fds, int count, bool watch_keys, int timeout_ms) {
  constexpr int WATCHED_MAX = 8;
  pollfd p[WATCHED_MAX + 1];
  int n = 0;
  for (int i = 0; i < count && n < WATCHED_MAX; ++i) {
    if (fds[i] >= 0) p[n++] = pollfd{fds[i], POLLIN, 0};
  }
  if (watch_keys && !kbd.ended) p[n++] = pollfd{kbd.fd, POLLIN, 0};
  // Whoever is to answer (the user, or a client on the other end of one of
  // the descriptors) must see what was written before the wait.
  if (timeout_ms > 0) terminal_flush();
  auto start = std::chrono::steady_clock::now();
  poll(p, static_cast<nfds_t>(n), timeout_ms);
  report_idle(start);
}

int keyboard_read(uint8_t out[2]) {
  if (!keyboard_key_waiting()) return 0;
  out[0] = kbd.keys.front();
  kbd.keys.pop_front();
  if (out[0] != 0) return 1;
  out[1] = kbd.keys.empty() ? 0 : kbd.keys.front();
  if (!kbd.keys.empty()) kbd.keys.pop_front();
  return 2;
}

bool keyboard_is_interactive() { return is_interactive(); }

bool keyboard_input_ended() { return kbd.ended && kbd.keys.empty(); }

uint8_t decode_escape_sequence(const char* s) {
  size_t len = std::strlen(s);
  if (len < 2) return 0;
  if (s[0] == 'O') {
    switch (s[1]) {
      case 'A': return SCAN_UP;
      case 'B': return SCAN_DOWN;
      case 'C': return SCAN_RIGHT;
      case 'D': return SCAN_LEFT;
      case 'H': return SCAN_HOME;
      case 'F': return SCAN_END;
      case 'P': return SCAN_F1;
      case 'Q': return SCAN_F1 + 1;
      case 'R': return SCAN_F1 + 2;
      case 'S': return SCAN_F1 + 3;
      default: return 0;
    }
  }
  if (s[0] != '[') return 0;
  if (s[1] == '[') {  // Linux console F1..F5
    if (len == 3 && s[2] >= 'A' && s[2] <= 'E') return static_cast<uint8_t>(SCAN_F1 + (s[2] - 'A'));
    return 0;
  }
  // CSI: optional number, optional ";modifier", final byte.
  size_t i = 1;
  int n = 0;
  bool have_number = false;
  while (i < len && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i] - '0');
    have_number = true;
    if (n > 1000) return 0;
    ++i;
  }
  while (i < len && (s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) ++i;
  if (i + 1 != len) return 0;
  char final = s[i];
  if (final == '~') {
    if (!have_number) return 0;
    switch (n) {
      case 1:
      case 7: return SCAN_HOME;
      case 2: return SCAN_INSERT;
      case 3: return SCAN_DELETE;
      case 4:
      case 8: return SCAN_END;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15: return static_cast<uint8_t>(SCAN_F1 + (n - 11));
      case 17:
      case 18:
      case 19:
      case 20:
      case 21: return static_cast<uint8_t>(SCAN_F1 + 5 + (n - 17));
      default: return 0;
    }
  }
  switch (final) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    case 'P': return SCAN_F1;
    case 'Q': return SCAN_F1 + 1;
    case 'R': return SCAN_F1 + 2;
    case 'S': return SCAN_F1 + 3;
    default: return 0;
  }
}

void keyboard_give_back_input() {
  const size_t unread = kbd.filled - kbd.next;
  if (unread == 0) return;
  if (lseek(kbd.fd, -static_cast<off_t>(unread), SEEK_CUR) < 0) return;  // a pipe: the bytes stay here
  kbd.next = kbd.filled = 0;
}

void keyboard_use_descriptor(int fd, bool interactive) {
  kbd.fd = fd;
  kbd.next = kbd.filled = 0;
  kbd.fd_chosen = true;
  kbd.interactive = interactive;
  kbd.ended = false;
  kbd.skip_lf = false;
  kbd.keys.clear();
}
