/*
 * Moves lines from key definitions, ";" parts, batch files, macros and the keyboard to the code
 * that runs them. prepare_source_line cleans, expands and echoes a stored line and leaves it in
 * shell.command_line; execute_line then tries it as a macro, a ";" line, a host command and a
 * target command, in that order. Entering a macro or a ";" line just sets up state that later
 * turns work through. Code that needs such work finished before it goes on drives the turns itself
 * with run_started_sources.
 */
#include "shell/main_loop.h"

#include <cstdio>
#include <cstring>

#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/keywords.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/logfiles.h"
#include "shell/state.h"

MultiCommandLine multi_command;
CommandWords command_words;
QuitHooks quit_hooks;

namespace {

constexpr int VARIABLE_COUNT = 16;
constexpr int NUMBER_WORDS_PER_LINE = 4;
constexpr size_t NUMBER_WORD_SIZE = 12;

// Reads the decimal number at p (no digits: 0). Numbers above the variable
// range are reported as VARIABLE_COUNT.
int variable_number(const char* p) {
  int n = 0;
  while (is_digit(*p)) {
    n = n * 10 + (*p - '0');
    // Stopping here keeps a long digit string from overflowing n: "123" goes 1, 12, 123 and
    // returns 16, while "007" gives 7.
    if (n >= VARIABLE_COUNT) return VARIABLE_COUNT;
    ++p;
  }
  return n;
}

// A file that is not open counts as written. The pointer just selects the writer, which closes the
// file and clears its entry in log_files on failure.
bool write_typed_line(FILE* file, const std::string& line) {
  if (!file) return true;
  std::string text = line + "\n";
  return file == log_files.journal ? write_journal(text.c_str()) : write_log(text.c_str());
}

// A line that names a macro: split at blanks, journal it, enter the macro.
void call_macro(const std::string& line, const std::string& name, const std::string& body) {
  split_macro_words(line.c_str());
  std::string words[MACRO_ARGUMENTS + 1];
  // Element 0 takes the macro name, so the array is one longer than the argument limit and words +
  // 1 is what the macro receives.
  int count = split_blank_words(line.c_str(), words, MACRO_ARGUMENTS + 1);
  if (count - 1 > MACRO_ARGUMENTS) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);  // more arguments than a macro takes
    return;
  }
  // Parts of a ";" line are skipped because execute_line recorded the whole line before splitting
  // it.
  if (sources.current == 0 && !multi_command.active) {
    bool ok = write_typed_line(log_files.journal, line);
    // The write stands left of && so that the log gets the line even when the journal failed.
    if (shell.echo_mode == ECHO_ON) ok = write_typed_line(log_files.log, line) && ok;
    if (!ok) {
      host_error(HERR_TAG, HERR_FILE_WRITE);
      return;
    }
  }
  push_macro_level(name, body, words + 1, count - 1);
}

// Splits a line at every ";" outside quotes into the multi-command slots.
void start_multi_command(const std::string& line) {
  // Parts are collected and checked here first, so a refused line leaves multi_command unchanged.
  std::array<std::string, MULTI_SLOTS> parts;
  int count = 0;
  std::string part;
  bool single = false;
  bool dbl = false;
  auto finish_part = [&]() {
    if (count < MULTI_SLOTS) {
      size_t start = part.find_first_not_of(" \t");
      parts[static_cast<size_t>(count)] = start == std::string::npos ? "" : part.substr(start);
    }
    ++count;
    part.clear();
  };
  for (char c : line) {
    if (c == ';' && !single && !dbl) {
      finish_part();
      continue;
    }
    // A quote mark inside the other kind is plain text. The marks stay in the part: A; B "x;y"
    // gives the parts A and B "x;y".
    if (c == '\'' && !dbl) single = !single;
    if (c == '"' && !single) dbl = !dbl;
    part += c;
  }
  finish_part();
  // A part that does not fit its slot would run cut short as a different
  // command: nothing of such a line runs.
  for (int i = 0; i < count && i < MULTI_SLOTS; ++i) {
    if (parts[static_cast<size_t>(i)].size() > MULTI_PART_MAX) {
      host_error(HERR_TAG, HERR_SIZE_OVER);
      return;
    }
  }
  for (int i = 0; i < MULTI_SLOTS; ++i) {
    // The CR keeps an empty part distinct from an unused slot, which ends the run: "A;;B" fills
    // three slots with "A", "" and "B", each followed by CR.
    multi_command.slot[static_cast<size_t>(i)] =
        i < count ? parts[static_cast<size_t>(i)] + "\r" : std::string();
  }
  multi_command.next = 0;
  multi_command.active = true;
}

// The argument text of a host command: behind the command word, leading
// blanks skipped, CR, LF and Ctrl-Z removed.
std::string host_argument_text(const std::string& line) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos) return {};
  // A "/" ends the command word but stays in the argument text, so "WORD/X y" gives "/X y".
  while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '/' && line[p] != ';') {
    ++p;
  }
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  std::string text = line.substr(p);
  strip_line_controls(text);
  return text;
}

void run_pending_key() {
  int slot = shell.pending_key;
  shell.pending_key = 0;  // cleared first: the key text may itself be FNkey
  // Slot 0 means that no key is pending, so valid slots start at 1.
  if (slot < 1 || slot > KEY_SLOTS) return;
  std::string text = shell.key_definitions[static_cast<size_t>(slot)];
  size_t n = text.size();
  // A closing backslash and N, written as two characters, is dropped before the line runs. The
  // test n > 1 keeps n - 2 from wrapping on short texts.
  if (n > 1 && text[n - 2] == '\\' && (text[n - 1] == 'N' || text[n - 1] == 'n')) text.resize(n - 2);
  prepare_source_line(text);
}

void run_multi_command_part() {
  int index = multi_command.next;
  // Copied because running the part may clear or replace the slots.
  std::string part = multi_command.slot[static_cast<size_t>(index)];
  prepare_source_line(part);
  if (!multi_command.active) return;  // cancelled while the part ran
  multi_command.next = index + 1;
  // The bound is tested before the slot is read. After the last of two parts next is 2 and slot 2
  // is empty, so the line ends now and the next turn is free for another source.
  if (multi_command.next >= MULTI_SLOTS ||
      multi_command.slot[static_cast<size_t>(multi_command.next)].empty()) {
    cancel_multi_command();
  }
}

}  // namespace

// "ECHO ON" and a bare "ECHO" also give -1, so prepare_source_line leaves the mode alone and
// passes them on like other lines.
int echo_mode_line(const std::string& line) {
  const char* p = line.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (compare_no_case(p, "ECHO", 4) != 0) return -1;
  p += 4;
  if (*p != ' ' && *p != '\t') return -1;
  while (*p == ' ' || *p == '\t') ++p;
  if (compare_no_case(p, "OFF", 3) == 0) return ECHO_OFF;
  if (compare_no_case(p, "KILL", 4) == 0) return ECHO_KILL;
  if (compare_no_case(p, "LOG", 3) == 0) return ECHO_LOG;
  return -1;
}

void prepare_source_line(const std::string& source_line) {
  std::string line = source_line;
  strip_line_controls(line);

  size_t first = line.find_first_not_of(" \t");
  if (first != std::string::npos && line[first] == '!' && first + 1 < line.size() &&
      is_digit(line[first + 1])) {
    size_t end = first + 1;
    while (end < line.size() && is_digit(line[end])) ++end;
    int n = variable_number(line.c_str() + first + 1);
    if (n < VARIABLE_COUNT) {
      // Done on the text before it is split, so the variable can supply the command and several
      // words: with "AB 1" in variable 3, "!3 2" becomes "AB 1 2". A number of 16 or more stays as
      // written.
      line.replace(first, end - first, hook_string_variable(sources.current, n));
      if (line.size() > COMMAND_LINE_MAX) {
        host_error(HERR_TAG, HERR_SIZE_OVER);
        return;
      }
    }
  }

  // Taken after the substitution, so a variable may hold the ECHO line. The new mode is set before
  // the echo test, and mode < 0 keeps the ECHO line itself from being shown.
  int mode = echo_mode_line(line);
  if (mode >= 0) shell.echo_mode = static_cast<int16_t>(mode);
  if (!multi_command.active && shell.echo_mode == ECHO_ON && mode < 0) {
    show_messagef("%s\n", line.c_str());
  }

  // Searched again because the substituted text may begin with blanks or be empty.
  first = line.find_first_not_of(" \t");
  assign_bounded(shell.command_line, first == std::string::npos ? std::string() : line.substr(first),
                 COMMAND_LINE_MAX);
  execute_line();
}

void execute_line() {
  // A copy, since a nested prepare_source_line or run_command_line overwrites shell.command_line.
  const std::string line = shell.command_line;
  if (line.empty()) return;

  split_host_words(line.c_str());
  upper_case(host_words.word[0].data());
  if (host_words.count > 0) {
    std::string name = host_words.word[0].data();
    std::string body;
    // Inside a macro, a word equal to the prompt name is not taken as a macro call but goes on to
    // the command tables.
    if (hook_find_macro(name, body) && (sources.macro_depth == 0 || shell.prompt_name != name)) {
      call_macro(line, name, body);
      return;
    }
  }

  int16_t id = HOST_NONE;
  int16_t argument_count = -1;
  lookup_host_command(line.c_str(), host_command_table, id, argument_count);

  if (sources.current == 0 && !multi_command.active) {
    bool ok = true;
    // The command that stops the journal is not written to it, and likewise for the log below. A
    // failed write is reported, but the command still runs, unlike in call_macro.
    if (id != HOST_NOJOURNAL) ok = write_typed_line(log_files.journal, line) && ok;
    if (id != HOST_NOLOG && shell.echo_mode == ECHO_ON) {
      ok = write_typed_line(log_files.log, line) && ok;
    }
    if (!ok) host_error(HERR_TAG, HERR_FILE_WRITE);
  }

  // This comes after the journal so that the line is recorded once and whole, and before the
  // dispatch so that the first command does not take the rest as its argument.
  if (find_unquoted(line.c_str(), ';') >= 0) {
    start_multi_command(line);
    return;
  }

  if (id != HOST_NONE) {
    if (id == HOST_LABEL) {
      size_t colon = line.find(':');
      std::string label = line.substr(colon + 1);
      strip_line_controls(label);
      dispatch_host_command(id, argument_count, label.c_str());
    } else {
      dispatch_host_command(id, argument_count, host_argument_text(line).c_str());
    }
    return;
  }

  split_command_words(line.c_str(), command_words);
  if (!substitute_variables(command_words)) return;
  if (command_words.count == 0) return;
  if (command_words.count == 1 && (command_words.words[0][0] == '\0' || command_words.words[0][0] == '\r')) {
    return;
  }
  // Cleared first so that the value given to flush_output reflects this command alone.
  clear_error_shown();
  dispatch_target_command(command_words.count, command_words.words.data());
  flush_output(error_shown() ? 0 : 1);
}

void dispatch_host_command(int16_t id, int16_t argument_count, const char* argument_text) {
  int arguments = host_words.count > 0 ? host_words.count - 1 : 0;
  // host_words must still hold the split of this same line. Its count includes the command word:
  // with a limit of 1, a count of 3 means two arguments and is refused. A limit of -1 turns the
  // check off, and too few arguments are left to the handler.
  if (argument_count != -1 && arguments > argument_count) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return;
  }
  if (id == HOST_REM || id == HOST_TOASC || id == HOST_TOBIN) return;
  set_current_host_command(id);
  int16_t result = host_handler(id)(argument_text);
  set_current_host_command(HOST_NONE);
  // This is a range test, so the order of the ids from HOST_OPEN to HOST_EOF matters: each id
  // between them sets the status value.
  if (id >= HOST_OPEN && id <= HOST_EOF) shell.status_value = result ? 0 : -1;
}

int16_t dispatch_target_command(int16_t count, char** words) {
  int16_t id = lookup_keyword(words[0], ice_command_table);
  if (id == ICE_NONE) return report_error(ERR_UNKNOWN_COMMAND, words[0]);
  return target_handler(id)(count, words);
}

bool substitute_variables(CommandWords& list) {
  // Static because the word list keeps pointers into these buffers after the return. The next call
  // overwrites them.
  static std::array<std::string, MAX_COMMAND_WORDS> texts;
  static char numbers[NUMBER_WORDS_PER_LINE][NUMBER_WORD_SIZE];
  int numbers_used = 0;
  for (int i = 0; i < list.count; ++i) {
    char* w = list.words[static_cast<size_t>(i)];
    std::string& text = texts[static_cast<size_t>(i)];
    // Must come before the "!" case, where "!BSYM" has no digits and would read variable 0.
    if (compare_no_case(w, "!BSYM", 6) == 0) {
      text = hook_event_name();
      list.words[static_cast<size_t>(i)] = text.data();
    } else if (w[0] == '!') {
      // One mark selects the variables of the current source level, a doubled one the global bank.
      int16_t bank = sources.current;
      const char* p = w + 1;
      if (*p == '!') {
        bank = GLOBAL_VARIABLE_BANK;
        ++p;
      }
      int n = variable_number(p);
      if (n >= VARIABLE_COUNT) {
        host_message("string valiable error", "");
        return false;
      }
      text = hook_string_variable(bank, n);
      list.words[static_cast<size_t>(i)] = text.data();
    } else if (w[0] == '@') {
      int16_t bank = sources.current;
      const char* p = w + 1;
      if (*p == '@') {
        bank = GLOBAL_VARIABLE_BANK;
        ++p;
      }
      int n = variable_number(p);
      if (n >= VARIABLE_COUNT || numbers_used >= NUMBER_WORDS_PER_LINE) {
        host_message("number variable error", "");
        return false;
      }
      // The cast limits the value to 8 hex digits, so the longest text, "0ffffffffH", takes 11 of
      // the 12 bytes with its terminator. 255 becomes "0ffH".
      std::snprintf(numbers[numbers_used], NUMBER_WORD_SIZE, "0%lxH",
                    static_cast<unsigned long>(static_cast<uint32_t>(hook_number_variable(bank, n))));
      list.words[static_cast<size_t>(i)] = numbers[numbers_used++];
    }
  }
  return true;
}

void run_started_sources(int16_t level) {
  while (!shell.quit_flag && (shell.pending_key != 0 || multi_command.active || sources.current > level)) {
    run_main_loop_turn();
  }
}

void run_command_line(const std::string& line) {
  // Saved and also cleared: with active still set, execute_line would not journal the line and
  // run_started_sources would run the outer parts too.
  MultiCommandLine outer = multi_command;
  cancel_multi_command();
  const int16_t level = sources.current;
  assign_bounded(shell.command_line, line, COMMAND_LINE_MAX);
  execute_line();
  run_started_sources(level);
  multi_command = outer;
}

void cancel_multi_command() {
  for (auto& s : multi_command.slot) s.clear();
  multi_command.next = 0;
  multi_command.active = false;
}

int16_t quit_program() {
  // Shown before the files close so that the log still receives it. The open tests below avoid the
  // "not executing" messages.
  show_messagef("exiting %s.\n", shell.program_name.c_str());
  if (journal_open()) close_journal();
  if (log_open()) close_log();
  if (quit_hooks.close_files) quit_hooks.close_files();
  shell.quit_flag = true;
  return 1;
}

void run_main_loop_turn() {
  // The order matters: a pending key goes first, and while a ";" line is active its parts run
  // ahead of the next batch or macro line.
  if (shell.pending_key != 0) {
    run_pending_key();
  } else if (multi_command.active) {
    run_multi_command_part();
  } else if (current_level_kind() == LEVEL_BATCH) {
    run_batch_step();
  } else if (current_level_kind() == LEVEL_MACRO) {
    run_macro_step();
  } else {
    edit_command_line();
  }
  if (!shell.quit_flag) poll_keyboard();
}

void run_main_loop() {
  shell.quit_flag = false;
  while (!shell.quit_flag) run_main_loop_turn();
}

void main_loop_reset() {
  cancel_multi_command();
  command_words = CommandWords{};
}
