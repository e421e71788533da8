#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

struct TerminalState {
  bool initialised = false;
  bool interactive = false;
  bool saved_valid = false;
  bool raw = false;
  termios saved{};
};

TerminalState term;
volatile sig_atomic_t interrupt_seen = 0;
std::string* output_capture = nullptr;

// Screen output waiting in the buffer (standard output not a terminal).
struct OutputBuffer {
  int mode = -1;  // -1 not decided yet, 0 written at once (a terminal), 1 buffered
  size_t used = 0;
  char bytes[TERMINAL_BUFFER_SIZE];
};
OutputBuffer output;

bool output_buffered() {
  if (output.mode < 0) output.mode = isatty(STDOUT_FILENO) ? 0 : 1;
  return output.mode == 1;
}

void write_all(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the screen is gone (closed pipe): nothing sensible to do
    }
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void enter_raw_mode() {
  if (!term.saved_valid || term.raw) return;
  termios raw = term.saved;
  // Keys arrive one by one, unechoed; CR stays CR so Enter is recognisable.
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;  // Ctrl-C still raises SIGINT for the abort question
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  // Only Ctrl-C is a signal key: Ctrl-Z, Ctrl-\ and Ctrl-Y come in as bytes.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  raw.c_cc[VINTR] = 3;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Output keeps its post-processing so a plain LF starts a new line.
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) term.raw = true;
}

void on_interrupt(int) { interrupt_seen = 1; }

void on_terminating_signal(int sig) {
  // What was said before the signal still reaches the screen (write() may be
  // called here); not after SIGPIPE, whose screen is gone.
  if (sig != SIGPIPE) terminal_flush();
  terminal_restore();
  // Die of the same signal with the default action so the parent sees why.
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void restore_at_exit() {
  terminal_flush();
  terminal_restore();
}

}  // namespace

void terminal_init() {
  if (term.initialised) return;
  term.initialised = true;
  term.interactive = isatty(STDIN_FILENO) != 0;
  if (term.interactive && tcgetattr(STDIN_FILENO, &term.saved) == 0) {
    term.saved_valid = true;
  }
  std::atexit(restore_at_exit);
  // No SA_RESTART: a Ctrl-C must wake a select() that waits for a key.
  install_handler(SIGINT, on_interrupt, 0);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) {
    install_handler(sig, on_terminating_signal, SA_RESETHAND);
  }
  enter_raw_mode();
}

void terminal_restore() {
  if (term.saved_valid && term.raw) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &term.saved);
    term.raw = false;
  }
}

void terminal_resume() { enter_raw_mode(); }

bool terminal_is_interactive() { return term.initialised ? term.interactive : isatty(STDIN_FILENO) != 0; }

void terminal_write(const char* text, size_t length) {
  if (output_capture) {
    output_capture->append(text, length);
    return;
  }
  if (!output_buffered()) {
    write_all(text, length);
    return;
  }
  if (output.used + length > TERMINAL_BUFFER_SIZE) {
    terminal_flush();
    if (length >= TERMINAL_BUFFER_SIZE) {
      write_all(text, length);
      return;
    }
  }
  std::memcpy(output.bytes + output.used, text, length);
  output.used += length;
}

void terminal_flush() {
  if (output.used == 0) return;
  const size_t n = output.used;
  output.used = 0;
  write_all(output.bytes, n);
}

void terminal_write(const char* text) { terminal_write(text, std::strlen(text)); }

void terminal_capture_output(std::string* capture) { output_capture = capture; }

size_t terminal_columns() {
  // Neither side a terminal (a script into a file or pipe): no size to ask
  // for, and no ioctl for every line read.
  static const bool any_terminal = isatty(STDOUT_FILENO) || isatty(STDIN_FILENO);
  if (!any_terminal) return 80;
  winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

bool terminal_take_interrupt() {
  if (!interrupt_seen) return false;
  interrupt_seen = 0;
  return true;
}

void terminal_raise_interrupt() { interrupt_seen = 1; }
