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
constexpr int kIdleWaitMs = 20;
constexpr size_t kAbortAnswerMax = 99;  // the answer buffer holds 100 bytes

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

}  // namespace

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
    keyboard_wait(kIdleWaitMs);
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
  if (!keyboard_is_interactive() || !key_available()) return 1;
  uint8_t key = read_key();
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
      key = read_key();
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
  if (!keyboard_is_interactive() || !key_available()) return 1;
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

void pause_for_board(int timeout_ms) {
  bool keys_waiting = !type_ahead_empty() || keys.left > 0 || keyboard_key_waiting();
  if (!keys_waiting && !keyboard_input_ended()) {
    keyboard_wait(timeout_ms);  // gives the board its idle time itself
    return;
  }
  uint64_t start = clock_microseconds();
  clock_sleep_ms(timeout_ms);
  hook_idle(static_cast<uint32_t>(clock_microseconds() - start));
}

bool scripted_input_over() { return keyboard_input_ended() && sources.current == 0; }

void ask_abort_question() {
  keys.in_question = true;
  put_console_text("\n");
  put_console_text("Do you wish to abort KEV (Y/N) ? ");
  std::string answer;
  read_simple_line(answer, kAbortAnswerMax);
  keys.in_question = false;
  if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
    if (!shell.quit_flag) quit_program();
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
