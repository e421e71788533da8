#include "shell/keys.h"

#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/hooks.h"
#include "shell/host_commands.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/main_loop.h"
#include "shell/state.h"

namespace {

// How long one idle wait for a key may block before the callers get a turn
// to poll the board again.
constexpr int IDLE_WAIT_MS = 20;
constexpr size_t ABORT_ANSWER_MAX = 99;  // the answer buffer holds 100 bytes

struct KeyState {
  uint8_t buffer[2] = {0, 0};
  int position = 0;
  int left = 0;
  std::array<uint8_t, TYPE_AHEAD_SIZE> ring{};
  size_t write = 0;
  size_t read = 0;
  bool in_question = false;
};
KeyState keys;

size_t ring_used() { return (keys.write + TYPE_AHEAD_SIZE - keys.read) % TYPE_AHEAD_SIZE; }
// One slot stays free so that a full ring is told apart from an empty one.
size_t ring_free() { return TYPE_AHEAD_SIZE - 1 - ring_used(); }

// The abort flag went up since it read `was_set`: a Ctrl-C was answered N
// while the keyboard was looked at.
bool aborted_since(bool was_set) { return !was_set && shell.abort_flag; }

// How long the output pause sleeps in select() between two looks for its
// key (and for a Ctrl-C).
constexpr int PAUSE_WAIT_MS = 20;

// A key for the output pause. A Ctrl-C answered N while it waits counts as
// ESC, as does the end of the input (read_key's rule).
uint8_t read_pause_key(bool was_aborted) {
  for (;;) {
    bool waiting = key_available();
    if (aborted_since(was_aborted)) return KEY_ESC;
    if (waiting || keyboard_input_ended()) return read_key();
    keyboard_wait(PAUSE_WAIT_MS);
  }
}

// No key is left anywhere: not in the ring, not in the key buffer, not in
// the input.
bool input_run_out() { return type_ahead_empty() && keys.left == 0 && keyboard_input_ended(); }

// Scripted input: takes the next key when it is ESC. Keys in the ring were
// typed before it (and are never ESC, which the poll acts on); any other
// key stays in the key buffer for the line readers.
bool take_scripted_escape() {
  if (!type_ahead_empty() || !key_available()) return false;
  if (keys.buffer[keys.position] != KEY_ESC) return false;
  read_key();
  return true;
}

// Sleeps up to sleep_ms: woken by a key when none is waiting, else without
// looking at the input.
void idle_for(int sleep_ms) {
  if (!type_ahead_empty() || keys.left > 0 || keyboard_key_waiting()) {
    keyboard_idle(sleep_ms);
  } else {
    keyboard_wait(sleep_ms);
  }
}

}  // namespace

KeyHooks key_hooks;

bool key_available() {
  if (terminal_take_interrupt() && !keys.in_question) ask_abort_question();
  if (keys.left > 0) return true;
  int n = keyboard_read(keys.buffer);
  if (n <= 0) return false;
  keys.position = 0;
  keys.left = n;
  return true;
}

uint8_t read_key() {
  while (!key_available()) {
    if (keyboard_input_ended()) return KEY_ESC;
    keyboard_wait(IDLE_WAIT_MS);
  }
  --keys.left;
  return keys.buffer[keys.position++];
}

void poll_keyboard() {
  if (!key_available()) return;
  // An extended key needs two places in the ring.
  size_t needed = (keys.buffer[keys.position] == 0 && keys.left == 2) ? 2 : 1;
  if (ring_free() < needed) return;
  uint8_t key = read_key();
  switch (key) {
    case KEY_ESC:
      new_line();
      shell.abort_flag = true;
      return;
    case KEY_CTRL_T: abort_command_sources(); return;
    case KEY_CTRL_Z: quit_program(); return;
    case KEY_CTRL_Y:
      run_dos_shell();
      queue_key(KEY_CR);
      return;
    case 0:
      queue_key(0);
      queue_key(read_key());
      return;
    default: queue_key(key); return;
  }
}

uint8_t next_queued_key() {
  poll_keyboard();
  return type_ahead_take();
}

bool type_ahead_empty() { return keys.read == keys.write; }

uint8_t type_ahead_take() {
  if (type_ahead_empty()) return 0;
  uint8_t key = keys.ring[keys.read];
  keys.read = (keys.read + 1) % TYPE_AHEAD_SIZE;
  return key;
}

bool queue_key(uint8_t key) {
  if (ring_free() == 0) return false;
  keys.ring[keys.write] = key;
  keys.write = (keys.write + 1) % TYPE_AHEAD_SIZE;
  return true;
}

uint8_t wait_next_key() {
  if (!type_ahead_empty()) return type_ahead_take();
  return read_key();
}

int16_t output_key_check(bool for_put_text) {
  if (!keyboard_is_interactive()) return 1;
  const bool was_aborted = shell.abort_flag;
  bool waiting = key_available();  // a pending Ctrl-C is answered here
  uint8_t key = KEY_ESC;
  if (!aborted_since(was_aborted)) {
    if (!waiting) return 1;
    key = read_key();
  }
  if (key == 0) {
    read_key();  // an extended key is consumed whole and ignored
    return 1;
  }
  bool stop = false;
  if (key == KEY_ESC || key == KEY_CTRL_T) {
    stop = true;
  } else if (key == KEY_SPACE &&
             (!for_put_text || shell.echo_mode == ECHO_ON || shell.echo_mode == ECHO_OFF)) {
    for (;;) {
      key = read_pause_key(was_aborted);
      if (key == 0) {
        read_key();
        continue;
      }
      if (key == KEY_CR || key == KEY_SPACE) return 1;
      if (key == KEY_ESC || key == KEY_CTRL_T) {
        stop = true;
        break;
      }
    }
  }
  if (!stop) return 1;
  if (key == KEY_CTRL_T) abort_command_sources();
  if (for_put_text) {
    flush_output(0);
  } else {
    shell.abort_flag = true;
  }
  return 0;
}

int16_t put_char_key_check() {
  if (!keyboard_is_interactive()) return 1;
  const bool was_aborted = shell.abort_flag;
  bool waiting = key_available();
  if (aborted_since(was_aborted)) return 0;
  if (!waiting) return 1;
  uint8_t key = read_key();
  if (key == 0) {
    read_key();
    return 1;
  }
  if (key == KEY_ESC) return 0;
  if (key == KEY_CTRL_T) {
    abort_command_sources();
    return 0;
  }
  return 1;
}

bool wait_for_key(int timeout_ms) {
  if (!type_ahead_empty() || keys.left > 0) return true;
  return keyboard_wait(timeout_ms);
}

int16_t wait_pass(int sleep_ms) {
  if (!put_text("")) return 0;
  if (!keyboard_is_interactive()) {
    const bool was_aborted = shell.abort_flag;
    if (take_scripted_escape() || aborted_since(was_aborted)) return 0;
  }
  // At a batch or macro level the file is the script: a keyboard input
  // that has run out does not end a wait there.
  if (input_run_out() && sources.current == 0) return 0;
  if (sleep_ms > 0) idle_for(sleep_ms);
  return 1;
}

int16_t wait_pass_watching(const int* fds, int count, int sleep_ms) {
  if (!put_text("")) return 0;
  if (keyboard_is_interactive()) {
    if (keyboard_input_ended()) return 0;  // the terminal hung up
  } else {
    const bool was_aborted = shell.abort_flag;
    if (take_scripted_escape() || aborted_since(was_aborted)) return 0;
  }
  // Keys already waiting stay for the line readers and do not wake the wait.
  bool watch_keys = type_ahead_empty() && keys.left == 0 && !keyboard_key_waiting();
  keyboard_wait_watching(fds, count, watch_keys, sleep_ms);
  return 1;
}

void ask_abort_question() {
  keys.in_question = true;
  put_console_text("\n");
  put_console_text("Do you wish to abort KEV (Y/N) ? ");
  std::string answer;
  read_simple_line(answer, ABORT_ANSWER_MAX);
  keys.in_question = false;
  if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
    if (!shell.quit_flag) quit_program();
    if (key_hooks.end_program) key_hooks.end_program();
  } else {
    shell.command_line.clear();
    shell.abort_flag = true;
  }
}

void abort_command_sources() {
  abort_all_levels();
  cancel_multi_command();
  shell.pending_key = 0;
}

void keys_reset() {
  keys.left = 0;
  keys.position = 0;
  keys.read = keys.write = 0;
  keys.in_question = false;
}
