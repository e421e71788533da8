#include "shell/line_editor.h"

#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/levels.h"
#include "shell/logfiles.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

History command_history;
History input_history;

namespace {

constexpr int KEY_WAIT_MS = 20;

void write_screen(const std::string& text) { terminal_write(text.data(), text.size()); }

int history_back(int index) { return (index + HISTORY_ENTRIES - 1) % HISTORY_ENTRIES; }
int history_forward(int index) { return (index + 1) % HISTORY_ENTRIES; }

void store_history(History& h, const std::string& line) {
  h.entry[static_cast<size_t>(h.next)] = line.substr(0, HISTORY_TEXT_MAX);
  h.next = history_forward(h.next);
}

// The "&" completion: while on, collects "&" and the digits typed after it;
// the key that ends it replaces them by the module and name of the symbol
// with that number.
struct Completion {
  bool on = false;
  std::string text;

  // Looks at a key before the editor acts on it. Returns true when the key
  // ended the completion and the collected text names a symbol; `symbol`
  // then holds the replacement text.
  bool feed(uint8_t key, uint8_t scan, std::string& symbol) {
    if (scan == 0 && key == '&') {
      on = true;
      text = "&";
      return false;
    }
    if (!on || (scan == 0 && key == KEY_BS)) return false;
    if (scan == 0 && is_digit(static_cast<char>(key))) {
      if (text.size() < COMPLETION_MAX) {
        text += static_cast<char>(key);
      } else {
        on = false;  // too long to be a symbol number: stop collecting
      }
      return false;
    }
    on = false;
    if (text.size() < 2) return false;
    unsigned long number = std::strtoul(text.c_str() + 1, nullptr, 10);
    return hook_symbol_by_number(static_cast<uint32_t>(number), symbol);
  }

  void backspace() {
    if (!on) return;
    if (!text.empty()) text.pop_back();
    if (text.empty()) on = false;
  }
};

// The command line being edited and where the terminal's cursor stands in it.
//
// At a terminal a line longer than the screen is wide wraps onto further
// rows, and a backspace cannot climb back to the row above; there the
// cursor is moved with row and column sequences, from the width of the
// terminal and the column the line started in (behind the prompt). A
// scripted session has no rows: it gets plain backspaces.
struct Editor {
  std::string& line;
  size_t cursor = 0;
  size_t screen = 0;
  bool insert = false;
  Completion completion;
  bool rows = false;  // move by rows and columns
  size_t origin = 0;  // screen column of line position 0
  size_t width = 80;

  explicit Editor(std::string& l) : line(l) {}

  void start_at(size_t column) {
    rows = keyboard_is_interactive();
    width = terminal_columns();
    if (width == 0) width = 80;
    origin = column % width;
  }

  // The terminal shows a cursor that reached the end of a row at the last
  // column until the next character arrives; the model has it at the start
  // of the next row. After writing up to such a place, make them agree.
  std::string settle_wrap(size_t pos) const {
    return (rows && pos > 0 && (origin + pos) % width == 0) ? "\r\n" : "";
  }

  // The cursor movement from line position `from` to `to` over text that is
  // already on the screen.
  std::string movement(size_t from, size_t to) const {
    if (from == to) return {};
    if (!rows) return from > to ? std::string(from - to, '\b') : line.substr(from, to - from);
    size_t a = origin + from;
    size_t b = origin + to;
    size_t row_a = a / width, col_a = a % width;
    size_t row_b = b / width, col_b = b % width;
    std::string out;
    if (row_b < row_a) out += "\x1b[" + std::to_string(row_a - row_b) + "A";
    if (row_b > row_a) out += "\x1b[" + std::to_string(row_b - row_a) + "B";
    if (row_a == row_b && col_b < col_a) return out + std::string(col_a - col_b, '\b');
    out += '\r';
    if (col_b > 0) out += "\x1b[" + std::to_string(col_b) + "C";
    return out;
  }

  void move_screen_to(size_t pos) {
    write_screen(movement(screen, pos));
    screen = pos;
  }

  // Rewrites the line from `from` on, blanks what is left of a longer old
  // line, and puts the terminal's cursor back at the edit cursor.
  void redraw(size_t from, size_t old_length) {
    // The common case of a script, a key added at the end of the line: the
    // new text alone, with no cursor movement before or after it.
    if (!rows && from == screen && old_length <= line.size() && cursor == line.size()) {
      terminal_write(line.data() + from, line.size() - from);
      screen = cursor;
      return;
    }
    move_screen_to(from);
    std::string out = line.substr(from);
    size_t end = line.size();
    if (old_length > end) {
      out.append(old_length - end, ' ');
      end = old_length;
    }
    if (end > from) out += settle_wrap(end);
    out += movement(end, cursor);  // backwards: needs no text
    write_screen(out);
    screen = cursor;
  }

  void replace_all(const std::string& text) {
    size_t old = line.size();
    move_screen_to(0);
    line = text;
    cursor = line.size();
    redraw(0, old);
  }
};

// Shows the prompt; returns the number of columns it takes.
size_t show_prompt_now() {
  std::string prompt = shell.prompt_name + (hook_is_running() ? "+>" : ">");
  show_prompt(prompt.c_str());
  return prompt.size();
}

// What one step of the command line editor did: the key was not its own (the
// next step looks at it), the key is used up (the editor takes the next one),
// or the line is finished (edit_command_line returns).
enum EditStep { EDIT_PASS, EDIT_NEXT_KEY, EDIT_DONE };

// The state of one edit_command_line call.
struct EditSession {
  Editor e;
  int browse = command_history.next;  // history entry shown; command_history.next is the new line
  bool prompt_pending = true;         // show the prompt before the next key

  explicit EditSession(std::string& line) : e(line) {}
};

// After a message broke into the line: an empty line behind a new prompt.
void restart_line(EditSession& s) {
  s.prompt_pending = true;
  shell.abort_flag = false;
  s.e.line.clear();
  s.e.cursor = s.e.screen = 0;
}

// A change of the target's power and a stop of the user program are shown
// as they happen; a stop that brings a command line runs it in place of the
// line being typed.
EditStep poll_target(EditSession& s) {
  std::string power_message;
  if (!hook_poll_target_power(power_message)) {
    new_line();
    show_messagef("%s\n", power_message.c_str());
    restart_line(s);
  }

  std::string command, report;
  if (hook_poll_break(command, report)) {
    if (!report.empty()) show_messagef("%s", report.c_str());
    flush_output(1);
    if (!command.empty()) {
      assign_bounded(shell.command_line, command, COMMAND_LINE_MAX);
      execute_line();
      return EDIT_DONE;
    }
    restart_line(s);
  }
  return EDIT_PASS;
}

// Shows the prompt when it is due and takes the next key with its scan code.
// Keys already queued are edited first; the keyboard is polled again once
// they are used up, so a control key never overtakes the keys typed before
// it. With no key yet it waits a little (EDIT_NEXT_KEY: poll again).
EditStep take_key(EditSession& s, uint8_t& key, uint8_t& scan) {
  if (s.prompt_pending) s.e.start_at(shell.echo_mode == ECHO_ON ? show_prompt_now() : 0);
  s.prompt_pending = false;

  if (type_ahead_empty()) poll_keyboard();
  if (shell.abort_flag || shell.quit_flag) return EDIT_DONE;
  if (type_ahead_empty()) {
    if (keyboard_input_ended()) {
      quit_program();  // a scripted session ends with its input
      return EDIT_DONE;
    }
    wait_for_key(KEY_WAIT_MS);
    return EDIT_NEXT_KEY;
  }

  key = type_ahead_take();
  scan = 0;
  if (key == 0) scan = type_ahead_take();
  return EDIT_PASS;
}

// The "&" completion: the key that ends a symbol number replaces it by the
// symbol's name; the key itself is then edited as usual.
void complete_symbol(Editor& e, uint8_t key, uint8_t scan) {
  std::string symbol;
  if (!e.completion.feed(key, scan, symbol)) return;
  size_t len = e.completion.text.size();
  if (e.cursor >= len && e.line.compare(e.cursor - len, len, e.completion.text) == 0 &&
      e.line.size() - len + symbol.size() <= EDIT_LINE_MAX) {
    size_t old = e.line.size();
    size_t from = e.cursor - len;
    e.line.replace(from, len, symbol);
    e.cursor = from + symbol.size();
    e.redraw(from, old);
  }
}

// Ctrl-A at the start of the line runs the last line entered again.
EditStep repeat_last_line(Editor& e, uint8_t key, uint8_t scan) {
  if (scan != 0 || key != KEY_CTRL_A || e.cursor != 0) return EDIT_PASS;
  e.line = shell.last_line;
  put_console_text((e.line + "\n").c_str());
  execute_line();
  return EDIT_DONE;
}

// Up (Ctrl-E) and Down (Ctrl-X) show the previous and next line of the
// command history in place of the line.
EditStep browse_history(EditSession& s, uint8_t key, uint8_t scan) {
  bool up = (scan == 0 && key == KEY_CTRL_E) || scan == SCAN_UP;
  bool down = (scan == 0 && key == KEY_CTRL_X) || scan == SCAN_DOWN;
  if (!up && !down) return EDIT_PASS;
  s.browse = up ? history_back(s.browse) : history_forward(s.browse);
  s.e.replace_all(s.browse == command_history.next ? std::string()
                                                   : command_history.entry[static_cast<size_t>(s.browse)]);
  return EDIT_NEXT_KEY;
}

// F1-F10 at the end of the line append the key's definition; a definition
// that ends in "\N" also enters the line (`enter` is set and the step
// passes). Elsewhere in the line, or when the text would not fit, the key
// does nothing.
EditStep function_key(Editor& e, uint8_t scan, bool& enter) {
  if (scan < SCAN_F1 || scan > SCAN_F10) return EDIT_PASS;
  if (e.cursor != e.line.size()) return EDIT_NEXT_KEY;
  std::string text = shell.key_definitions[static_cast<size_t>(scan - SCAN_F1 + 1)];
  size_t n = text.size();
  bool enters = false;
  if (n > 2 && text[n - 2] == '\\' && (text[n - 1] == 'N' || text[n - 1] == 'n')) {
    text.resize(n - 2);
    enters = true;
  }
  if (e.line.size() + text.size() > COMMAND_LINE_MAX) return EDIT_NEXT_KEY;
  size_t old = e.line.size();
  e.line += text;
  e.cursor = e.line.size();
  e.redraw(old, old);
  if (!enters) return EDIT_NEXT_KEY;
  enter = true;
  return EDIT_PASS;
}

// Enter: the line goes into the history and runs; an empty line only ends
// the screen line.
void enter_line(Editor& e) {
  if (e.line.empty()) {
    new_line();
    return;
  }
  store_history(command_history, e.line);
  e.move_screen_to(e.line.size());
  // A line that filled its last row exactly is already on a new row.
  if (e.settle_wrap(e.line.size()).empty()) write_screen("\n");
  shell.last_line = e.line;
  execute_line();
}

// The editing keys: Insert toggles insert mode, Left and Right move the
// cursor, Delete and Backspace remove a character, a printable character is
// inserted or overwrites. A "\" at the start of the line is ignored, and so
// are other control keys and extended keys.
void edit_key(Editor& e, uint8_t key, uint8_t scan) {
  if (scan == SCAN_INSERT) {
    e.insert = !e.insert;
  } else if (scan == SCAN_RIGHT) {
    if (e.cursor < e.line.size()) e.move_screen_to(++e.cursor);
  } else if (scan == SCAN_LEFT) {
    if (e.cursor > 0) e.move_screen_to(--e.cursor);
  } else if (scan == SCAN_DELETE) {
    if (e.cursor < e.line.size()) {
      size_t old = e.line.size();
      e.line.erase(e.cursor, 1);
      e.redraw(e.cursor, old);
    }
  } else if (scan != 0) {
    // other extended keys have no meaning here
  } else if (key == '\\' && e.cursor == 0) {
    // ignored at the start of the line
  } else if (key == KEY_BS) {
    if (e.cursor > 0) {
      size_t old = e.line.size();
      e.line.erase(--e.cursor, 1);
      e.completion.backspace();
      e.redraw(e.cursor, old);
    }
  } else if (key >= 32 && key < 127) {
    size_t old = e.line.size();
    size_t from = e.cursor;
    if (e.insert || e.cursor == e.line.size()) {
      e.line.insert(e.cursor, 1, static_cast<char>(key));
    } else {
      e.line[e.cursor] = static_cast<char>(key);
    }
    ++e.cursor;
    e.redraw(from, old);
  }
}

}  // namespace

void edit_command_line() {
  EditSession s(shell.command_line);
  Editor& e = s.e;
  e.line.clear();
  shell.abort_flag = false;

  for (;;) {
    if (e.cursor >= EDIT_LINE_MAX + 1) {
      new_line();
      e.line.clear();
      return;
    }
    if (poll_target(s) == EDIT_DONE) return;

    uint8_t key = 0;
    uint8_t scan = 0;
    EditStep step = take_key(s, key, scan);
    if (step == EDIT_DONE) return;
    if (step == EDIT_NEXT_KEY) continue;

    complete_symbol(e, key, scan);
    if (repeat_last_line(e, key, scan) == EDIT_DONE) return;
    if (browse_history(s, key, scan) == EDIT_NEXT_KEY) continue;
    bool enter = scan == 0 && key == KEY_CR;
    if (function_key(e, scan, enter) == EDIT_NEXT_KEY) continue;
    if (enter) {
      enter_line(e);
      return;
    }
    edit_key(e, key, scan);
  }
}

int16_t read_input_line(std::string& out) {
  flush_output(1);
  out.clear();
  if (current_level_kind() == LEVEL_BATCH) {
    std::string line;
    if (!read_batch_line(line)) {
      end_batch_level();
      return 1;
    }
    strip_line_controls(line);
    if (line.find_first_not_of(' ') == std::string::npos) line.clear();
    out = line.substr(0, INPUT_LINE_MAX);
    show_messagef("%s\n", out.c_str());
    return 1;
  }

  std::string line;
  int browse = input_history.next;
  Completion completion;
  for (;;) {
    if (line.size() >= INPUT_LINE_MAX) break;  // a full answer acts as Enter
    uint8_t key = wait_next_key();
    uint8_t scan = 0;
    if (key == 0) scan = wait_next_key();

    std::string symbol;
    if (completion.feed(key, scan, symbol)) {
      size_t len = completion.text.size();
      if (line.size() >= len && line.compare(line.size() - len, len, completion.text) == 0 &&
          line.size() - len + symbol.size() <= INPUT_LINE_MAX) {
        std::string erase;
        for (size_t i = 0; i < len; ++i) erase += "\b \b";
        write_screen(erase + symbol);
        line.resize(line.size() - len);
        line += symbol;
      }
    }
    if (scan != 0) continue;  // no cursor keys here

    if (key == KEY_ESC) {
      write_screen("\n");
      return 0;
    }
    if (key == KEY_CTRL_T) {
      write_screen("\n");
      abort_command_sources();
      return 0;
    }
    if (key == KEY_CR) break;
    if (key == KEY_BS) {
      if (!line.empty()) {
        line.pop_back();
        write_screen("\b \b");
        completion.backspace();
      }
      continue;
    }
    if (key == KEY_CTRL_E || key == KEY_CTRL_X) {
      browse = key == KEY_CTRL_E ? history_back(browse) : history_forward(browse);
      std::string erase;
      for (size_t i = 0; i < line.size(); ++i) erase += "\b \b";
      line = browse == input_history.next ? std::string() : input_history.entry[static_cast<size_t>(browse)];
      write_screen(erase + line);
      continue;
    }
    if (key >= 32 && key <= 126) {
      line += static_cast<char>(key);
      write_screen(std::string(1, static_cast<char>(key)));
    }
  }

  bool ok = true;
  if (log_open() && shell.echo_mode != ECHO_KILL) ok = write_log((line + "\n").c_str()) && ok;
  if (journal_open()) ok = write_journal((line + "\n").c_str()) && ok;
  if (!ok) {
    host_error(HERR_TAG, HERR_FILE_WRITE);
    return 0;
  }
  store_history(input_history, line);
  write_screen("\n");
  out = line;
  return 1;
}

int16_t get_char(char* text) {
  for (;;) {
    uint8_t key = wait_next_key();
    if (key == 0) {
      wait_next_key();  // extended keys are skipped
      continue;
    }
    if (key == KEY_CTRL_T) {
      abort_command_sources();
      return 0;
    }
    if (key == KEY_ESC) return 0;
    if (key < 32 || key > 126) continue;
    char c = static_cast<char>(key);
    put_console_char(c);
    if (log_open() && shell.echo_mode != ECHO_KILL) write_log(&c, 1);
    if (text) {
      text[0] = c;
      text[1] = '\0';
    }
    return 1;
  }
}

void read_simple_line(std::string& out, size_t max_chars) {
  out.clear();
  for (;;) {
    uint8_t key = wait_next_key();
    if (key == 0) {
      wait_next_key();
      continue;
    }
    if (key == KEY_BS) {
      if (!out.empty()) {
        out.pop_back();
        write_screen("\b \b");
      }
      continue;
    }
    if (key == KEY_CR) {
      write_screen("\n");
      return;
    }
    if (key == KEY_CTRL_T) {
      abort_command_sources();
      return;
    }
    if (key == KEY_CTRL_Z) {
      quit_program();
      return;
    }
    if (key == KEY_ESC) {
      new_line();
      shell.abort_flag = true;
      return;
    }
    if (out.size() < max_chars) {
      out += static_cast<char>(key);
      put_console_char(static_cast<char>(key));
    }
  }
}

void line_editor_reset() {
  command_history = History{};
  input_history = History{};
}
