// OPEN #n file mode, CLOSE #n (or CLOSE *), PUT #n !m, GET #n !m, EOF #n.
//
// The argument text is split as target command words are (quoted words may
// hold blanks; blanks and commas separate), and the pieces of a path that
// the splitter cut at a "/" are joined again as LOAD joins them, so
// OPEN #1 results/out.txt w and OPEN #2 /tmp/in.txt r name those files.
#include <array>
#include <string>

#include "language/file_commands.h"
#include "language/file_lines.h"
#include "language/file_slots.h"
#include "language/variables.h"
#include "shell/file_names.h"
#include "shell/tokenizer.h"

namespace {

constexpr int FILE_WORDS_MAX = 4;

// The words of a file command; `count` may exceed the words kept.
struct FileWords {
  std::array<std::string, FILE_WORDS_MAX> word;
  int count = 0;
};

FileWords file_words(const char* text) {
  static CommandWords list;  // static: the split marks point at its array
  split_command_words(text, list);
  FileWords w;
  for (int16_t i = 0; i < list.count;) {
    std::string name;
    i = read_file_name(list.count, list.words.data(), i, name);
    if (w.count < FILE_WORDS_MAX) w.word[static_cast<size_t>(w.count)] = name;
    ++w.count;
  }
  return w;
}

// The slot of an open slot word as the first of `expected` words: its
// number, or 0 after the error was shown.
int open_slot_word(const FileWords& w, int expected) {
  if (w.count != expected) return file_error(FERR_ARGUMENT_NUMBER);
  int n = slot_number(w.word[0].c_str());
  if (n == 0) return file_error(FERR_FILE_NUMBER);
  if (!file_slot(n).file) return file_error(FERR_NOT_OPENED);
  return n;
}

// "!m" (the current level's bank) or "!!m" (the global bank), m 0 to 15:
// 1 with the variable, or 0 after the error was shown.
int16_t string_variable_word(const std::string& word, int16_t& bank, int& index) {
  size_t i = 0;
  if (word.empty() || word[0] != '!') return file_error(FERR_STRING_VARIABLE);
  bank = current_variable_bank();
  i = 1;
  if (i < word.size() && word[i] == '!') {
    bank = GLOBAL_BANK;
    ++i;
  }
  if (i >= word.size() || !is_digit(word[i])) return file_error(FERR_STRING_VARIABLE);
  int n = 0;
  for (; i < word.size() && is_digit(word[i]); ++i) {
    if (n < VARIABLES_PER_BANK) n = n * 10 + (word[i] - '0');
  }
  if (i != word.size()) return file_error(FERR_STRING_VARIABLE);
  if (n >= VARIABLES_PER_BANK) return file_error(FERR_NUMBER_VARIABLE);
  index = n;
  return 1;
}

}  // namespace

int16_t open_host_command(const char* text) {
  const FileWords w = file_words(text);
  if (w.count != 3) return file_error(FERR_ARGUMENT_NUMBER);
  const int n = slot_number(w.word[0].c_str());
  if (n == 0) return file_error(FERR_FILE_NUMBER);
  std::string mode = w.word[2];
  if (!mode.empty() && mode[0] >= 'A' && mode[0] <= 'Z') mode[0] = static_cast<char>(mode[0] - 'A' + 'a');
  if (mode != "r" && mode != "w") return file_error(FERR_OPEN_MODE);
  FileSlot& slot = file_slot(n);
  if (slot.file) return file_error(FERR_REOPEN);
  FILE* f = open_slot_file(w.word[1], mode[0]);
  if (!f) return file_error(FERR_FILE_OPEN);
  slot.file = f;
  slot.mode = mode[0];
  slot.at_end = false;
  return 1;
}

int16_t close_host_command(const char* text) {
  const FileWords w = file_words(text);
  if (w.count != 1) return file_error(FERR_ARGUMENT_NUMBER);
  int16_t error = 0;
  if (w.word[0][0] == '*') {
    for (int n = 1; n <= FILE_SLOT_COUNT; ++n) {
      if (file_slot(n).file && !close_file_slot(n, false, error)) return file_error(error);
    }
    return 1;
  }
  const int n = open_slot_word(w, 1);
  if (n == 0) return 0;
  return close_file_slot(n, true, error) ? 1 : file_error(error);
}

int16_t put_host_command(const char* text) {
  const FileWords w = file_words(text);
  const int n = open_slot_word(w, 2);
  int16_t bank = 0;
  int index = 0;
  if (n == 0 || !string_variable_word(w.word[1], bank, index)) return 0;
  FileSlot& slot = file_slot(n);
  if (slot.mode != 'w') return file_error(FERR_PUT);
  const std::string line = string_variable(bank, index) + "\n";
  return write_file_text(slot.file, line.data(), line.size()) ? 1 : file_error(FERR_PUT);
}

int16_t get_host_command(const char* text) {
  const FileWords w = file_words(text);
  const int n = open_slot_word(w, 2);
  int16_t bank = 0;
  int index = 0;
  if (n == 0 || !string_variable_word(w.word[1], bank, index)) return 0;
  FileSlot& slot = file_slot(n);
  if (slot.mode != 'r') return file_error(FERR_GET);
  std::clearerr(slot.file);  // a file written on meanwhile is read on
  std::string line;
  switch (read_file_line(slot.file, line)) {
    case FILE_LINE_FAILED: std::clearerr(slot.file); return file_error(FERR_GET);
    case FILE_LINE_END: slot.at_end = true; return 1;
    case FILE_LINE_READ: break;
  }
  slot.at_end = false;
  set_string_variable(bank, index, line);
  return 1;
}

int16_t eof_host_command(const char* text) {
  const int n = open_slot_word(file_words(text), 1);
  if (n == 0) return 0;
  return file_slot(n).at_end ? 0 : 1;
}
