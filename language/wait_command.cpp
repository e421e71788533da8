// WAIT [seconds]
//
// Waits until the user program stops, then shows the stop as the main loop
// does (a stub's or an ONBREAK command runs at once). It ends early after
// the given number of seconds (none, 0 or an unreadable number: no limit),
// on ESC, or when a script typed at the keyboard has no more input
// (wait_pass). While
// nothing runs it returns at once. Between two looks at the board it
// sleeps with the keyboard watched, never spinning.
#include <cstdlib>
#include <string>

#include "language/language_commands.h"
#include "platform/clock.h"
#include "shell/console.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/levels.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

constexpr int WAIT_POLL_MS = 10;  // between two looks at the board

// The limit in hundredths of a second; 0 for none.
uint32_t wait_limit() {
  if (host_words.count < 2) return 0;
  const char* text = host_words.word[1].data();
  char* end = nullptr;
  unsigned long seconds = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || seconds > 1000000) return 0;
  return static_cast<uint32_t>(seconds) * 100u;
}

// The stop, if the program stopped: its report shown, its command run.
bool stop_handled() {
  std::string command, report;
  if (!hook_poll_break(command, report)) return false;
  if (!report.empty()) show_messagef("%s", report.c_str());
  flush_output(1);
  if (!command.empty()) {
    assign_bounded(shell.command_line, command, COMMAND_LINE_MAX);
    execute_line();
  }
  return true;
}

}  // namespace

int16_t wait_host_command(const char*) {
  if (!hook_is_running()) return 1;
  shell.abort_flag = false;
  const uint32_t limit = wait_limit();
  const uint32_t start = clock_hundredths();
  const int16_t level = sources.current;
  for (;;) {
    if (stop_handled()) return 1;
    if (limit != 0 && clock_hundredths() - start >= limit) return 1;
    poll_keyboard();
    // ESC, Ctrl-T (which ended the level the wait ran on), Ctrl-Z.
    if (shell.abort_flag || shell.quit_flag || sources.current != level) return 1;
    if (!wait_pass(WAIT_POLL_MS)) return 1;
  }
}
