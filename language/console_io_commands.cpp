// CGET @m, @@m, !m or !!m: reads a typed line into a variable.
// CPUT item [, item ...]: shows items, left to right:
//   "text"    its content ("" inside stands for one double quote)
//   @m, @@m   a number variable as 8 hexadecimal digits and "H"
//   !m, !!m   a string variable's text
//   !BSYM     the name of the event that caused the last break
// A backslash and n in what is shown gives a new line, a backslash and b the
// bell; nothing else is added, so CPUT "Count: ", @1, "\n" prints one line.
#include <string>

#include "language/expression.h"
#include "language/file_commands.h"
#include "language/file_lines.h"
#include "language/file_slots.h"
#include "language/variables.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/logfiles.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

// A variable reference at `p`: the mark ("@" or "!"), a second mark for the
// global bank, and a decimal number. Moves `p` behind the digits. False when
// no digit follows the marks; `index` is then VARIABLES_PER_BANK.
bool read_reference(const char*& p, int16_t& bank, int& index) {
  const char mark = *p++;
  bank = current_variable_bank();
  if (*p == mark) {
    bank = GLOBAL_BANK;
    ++p;
  }
  index = VARIABLES_PER_BANK;
  if (!is_digit(*p)) return false;
  int n = 0;
  for (; is_digit(*p); ++p) {
    if (n < VARIABLES_PER_BANK) n = n * 10 + (*p - '0');
  }
  index = n;
  return true;
}

bool valid_index(int index) { return index >= 0 && index < VARIABLES_PER_BANK; }

// A double-quoted text at `p`: its content, `p` behind the closing quote.
// False when the quote never closes.
bool read_quoted(const char*& p, std::string& out) {
  for (++p; *p; ++p) {
    if (*p == '"') {
      if (p[1] != '"') {
        ++p;
        return true;
      }
      ++p;
    }
    out += *p;
  }
  return false;
}

// The text of the CPUT item at `p`, `p` behind it. False for an item that
// cannot be shown.
bool cput_item(const char*& p, std::string& out) {
  if (compare_no_case(p, "!BSYM", 5) == 0) {
    p += 5;
    out = expression_hooks.event_name ? expression_hooks.event_name() : std::string();
    return true;
  }
  if (*p == '"') return read_quoted(p, out);
  if (*p != '@' && *p != '!') return false;
  const bool number = *p == '@';
  int16_t bank = 0;
  int index = 0;
  if (!read_reference(p, bank, index) || !valid_index(index)) return false;
  out = number ? number_as_text(number_variable(bank, index)) : string_variable(bank, index);
  return true;
}

bool item_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

int16_t cget_host_command(const char* text) {
  const char* p = text;
  if (*p != '@' && *p != '!') return file_error(FERR_ARGUMENT_NUMBER);
  const bool number = *p == '@';
  int16_t bank = 0;
  int index = 0;
  read_reference(p, bank, index);
  while (*p == ' ' || *p == '\t') ++p;
  if (!valid_index(index)) return file_error(number ? FERR_NUMBER_VARIABLE : FERR_STRING_VARIABLE);
  if (*p != '\0') return file_error(FERR_NUMBER_VARIABLE);

  const int16_t level = sources.current;
  std::string line;
  read_simple_line(line);
  // ESC, a quit, or Ctrl-T ending the level that asked: nothing is stored.
  if (shell.abort_flag || shell.quit_flag || sources.current != level) return 1;
  if (log_open() && shell.echo_mode != ECHO_KILL && !write_log((line + "\n").c_str())) {
    host_error(HERR_TAG, HERR_FILE_WRITE);
    return 0;
  }
  if (number) {
    set_number_variable(bank, index, typed_number(line));
  } else {
    set_string_variable(bank, index, line.substr(0, STRING_VARIABLE_MAX));
  }
  return 1;
}

int16_t cput_host_command(const char* text) {
  const char* p = text;
  for (;;) {
    while (item_separator(*p)) ++p;
    if (*p == '\0') return 1;
    std::string item;
    if (!cput_item(p, item)) return file_error(FERR_ARGUMENT_NUMBER);
    message_buffer = item;
    if (!show_message_escaped()) return 1;  // the user stopped the output
  }
}
