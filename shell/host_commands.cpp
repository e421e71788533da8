/*
 * Carries out the shell's own host commands, taking arguments from host_words, where word 1 is the
 * first argument; execute_command and key_command also read the raw text. Handlers return 0 after
 * reporting an error and 1 otherwise, except quit_command, which passes on the result of
 * quit_program. Settings such as the echo mode, prompt name and key definitions are kept in the
 * shared shell state.
 */
#include "shell/host_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/command_interpreter.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

constexpr int MAX_BEEPS = 99;

const char* word(int n) { return host_words.word[static_cast<size_t>(n)].data(); }

int16_t parameter_error() {
  host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
  return 0;
}

// The terminal is flushed first because this message goes to stderr by another route and should
// follow the text already written.
void report_interpreter_failure(const std::string& reason) {
  terminal_flush();
  std::fprintf(stderr, "\asystem error: %s\n", reason.c_str());
}

}  // namespace

int16_t quit_command(const char*) { return quit_program(); }

int16_t echo_command(const char*) {
  static const char* const names[] = {"on", "off", "kill", "log_only"};
  if (host_words.count < 2) {
    // A stored mode outside 0 to 3 would index past the names, so it is shown as mode 0, "on".
    int mode = shell.echo_mode >= 0 && shell.echo_mode <= 3 ? shell.echo_mode : 0;
    show_messagef("ECHO is %s\n", names[mode]);
    return 1;
  }
  static const char* const keywords[] = {"ON", "OFF", "KILL", "LOG"};
  // The index that matches becomes the mode, so both arrays must keep the same order: LOG is entry
  // 3 and is shown as log_only.
  for (int16_t mode = 0; mode < 4; ++mode) {
    std::string w = word(1);
    upper_case(w);
    if (w == keywords[mode]) {
      shell.echo_mode = mode;
      return 1;
    }
  }
  return parameter_error();
}

int16_t prompt_command(const char*) {
  if (host_words.count < 2) return parameter_error();
  assign_bounded(shell.prompt_name, word(1), PROMPT_NAME_MAX);
  return 1;
}

int16_t show_prompt_command(const char*) {
  show_messagef("%s", shell.prompt_name.c_str());
  return 1;
}

int16_t beep_command(const char*) {
  int count = 1;
  if (host_words.count >= 2) {
    char* end = nullptr;
    long n = std::strtol(word(1), &end, 10);
    // The whole word must be a number from 1 to 99: "5x" leaves `end` on the x, "abc" leaves it at
    // the start, and 100 is over the limit.
    if (end == word(1) || *end != '\0' || n < 1 || n > MAX_BEEPS) return parameter_error();
    count = static_cast<int>(n);
  }
  show_messagef("%s", std::string(static_cast<size_t>(count), '\a').c_str());
  return 1;
}

int16_t cls_command(const char*) {
  flush_output(1);
  clear_screen();
  return 1;
}

void run_dos_shell() {
  show_messagef("\nTo return to KEV, use DOS command EXIT.\n");
  std::string reason;
  if (run_command_interpreter(nullptr, &reason) < 0) report_interpreter_failure(reason);
}

int16_t shell_command(const char*) {
  run_dos_shell();
  return 1;
}

int16_t execute_command(const char* text) {
  if (!text || !*text) return parameter_error();
  flush_output(1);
  std::string reason;
  if (run_command_interpreter(text, &reason) < 0) {
    report_interpreter_failure(reason);
    return 0;
  }
  return 1;
}

namespace {

// The key number of a Key or FNkey command: a decimal 1 to 10, else 0.
int key_number(const char* w) {
  char* end = nullptr;
  long n = std::strtol(w, &end, 10);
  if (end == w || *end != '\0' || n < 1 || n > 10) return 0;
  return static_cast<int>(n);
}

}  // namespace

int16_t key_command(const char* text) {
  if (host_words.count < 2) {
    for (int n = 1; n <= 10; ++n) {
      const std::string& key = shell.key_definitions[static_cast<size_t>(n)];
      // A zero from show_messagef ends the listing early, yet the command still returns 1.
      if (!key.empty() && !show_messagef("key %2d = %s\n", n, key.c_str())) break;
    }
    return 1;
  }
  int n = key_number(word(1));
  // Null text gives -1, the same as no "=" outside quotes, and both end as a parameter error.
  int eq = text ? find_unquoted(text, '=') : -1;
  if (n == 0 || eq < 0) return parameter_error();
  std::string definition;
  copy_quoted(definition, text + eq + 1);
  // A definition that does not fit its slot would run as a different
  // command: it is refused whole.
  if (!set_key_definition(n, definition)) {
    host_error(HERR_TAG, HERR_SIZE_OVER);
    return 0;
  }
  return 1;
}

int16_t fnkey_command(const char*) {
  int n = host_words.count >= 2 ? key_number(word(1)) : 0;
  if (n == 0) return parameter_error();
  // Only the number is noted here; 0 means no key is pending, which is how abort_command_sources
  // cancels it.
  shell.pending_key = static_cast<int16_t>(n);
  return 1;
}

// Other entries of the table are left as they were.
void install_shell_host_commands(HostCommandHandler* table) {
  table[HOST_KEY] = key_command;
  table[HOST_FNKEY] = fnkey_command;
  table[HOST_QUIT] = quit_command;
  table[HOST_ECHO] = echo_command;
  table[HOST_PROMPT] = prompt_command;
  table[HOST_PROMPT_RAW] = show_prompt_command;
  table[HOST_BEEP] = beep_command;
  table[HOST_CLS] = cls_command;
  table[HOST_SHELL] = shell_command;
  table[HOST_EXECUTE] = execute_command;
}
