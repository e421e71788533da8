// libFuzzer target for the command tokenizer: any bytes (up to the first
// NUL) as a command line, split by each of the three splitters and scanned
// with the quote rules. Traps when
//   - split_command_words gives more words than asked for, a word outside
//     the buffer or past its end, words that overlap, or different words in
//     its two forms; or when the characters of its words, one after
//     another, are not a subsequence of the line (a splitter may drop
//     characters, never invent or reorder them);
//   - split_host_words gives more than 10 words, a word longer than 39
//     characters, an empty word before the count or a word after it, or a
//     character that is no host word character outside parentheses;
//   - split_macro_words does not give the first 10 runs of non-blanks
//     (cut to 39 characters) that split_blank_words gives;
//   - copy_quoted consumes more than the text or nothing of a text that is
//     not blank, or copies characters that are not a subsequence of what
//     it consumed;
//   - find_unquoted gives a position that does not hold the character, or,
//     in a text without quotes, another position than the first one.
// Sources: shell/tokenizer.cpp shell/state.cpp
#include <cstdint>
#include <cstring>
#include <string>

#include "shell/tokenizer.h"

namespace {

// True when `part` can be had from `whole` by deleting characters.
bool is_subsequence(const std::string& part, const char* whole, size_t whole_length) {
  size_t at = 0;
  for (char c : part) {
    while (at < whole_length && whole[at] != c) ++at;
    if (at == whole_length) return false;
    ++at;
  }
  return true;
}

bool is_host_word_char(char c) {
  return is_letter(c) || is_digit(c) || (c != '\0' && std::strchr("#$(*.:?\\_", c) != nullptr);
}

void check_command_words(const char* line, size_t length, int16_t max_words) {
  CommandWords list;
  const int16_t count = split_command_words(line, list);
  if (count < 0 || count > MAX_COMMAND_WORDS || list.words[static_cast<size_t>(count)] != nullptr)
    __builtin_trap();
  std::string joined;
  const char* next = list.buffer.data();
  const char* const buffer_end = list.buffer.data() + list.buffer.size();
  for (int16_t i = 0; i < count; ++i) {
    const char* w = list.words[static_cast<size_t>(i)];
    if (w != next) __builtin_trap();  // one after another, none overlapping
    const void* nul = std::memchr(w, '\0', static_cast<size_t>(buffer_end - w));
    if (!nul) __builtin_trap();
    joined += w;
    next = static_cast<const char*>(nul) + 1;
  }
  if (!is_subsequence(joined, line, length)) __builtin_trap();

  // The raw form with a smaller word limit and buffer gives a prefix of it.
  char* words[MAX_COMMAND_WORDS + 1];
  char small[64];
  const int16_t fewer = split_command_words(line, words, max_words, small, sizeof small);
  if (fewer < 0 || fewer > max_words || fewer > count) __builtin_trap();
  for (int16_t i = 0; i < fewer; ++i) {
    if (words[i] < small || words[i] >= small + sizeof small) __builtin_trap();
    if (std::strcmp(words[i], list.words[static_cast<size_t>(i)]) != 0) __builtin_trap();
  }
}

void check_host_words(const char* line) {
  split_host_words(line);
  if (host_words.count > HOST_WORD_SLOTS) __builtin_trap();
  for (int slot = 0; slot < HOST_WORD_SLOTS; ++slot) {
    const auto& w = host_words.word[static_cast<size_t>(slot)];
    const size_t n = strnlen(w.data(), HOST_WORD_SIZE);
    if (n >= HOST_WORD_SIZE) __builtin_trap();
    if ((slot < host_words.count) != (n > 0)) __builtin_trap();
  }
  // Outside parentheses a word holds host word characters only. A group
  // opened in one slot may go on in the next (a word cut at 39).
  int depth = 0;
  for (int slot = 0; slot < host_words.count; ++slot) {
    for (const char* p = host_words.word[static_cast<size_t>(slot)].data(); *p; ++p) {
      if (*p == '(') ++depth;
      if (depth == 0 && !is_host_word_char(*p)) __builtin_trap();
      if (*p == ')' && depth > 0) --depth;
    }
  }
}

void check_macro_words(const char* line) {
  split_macro_words(line);
  std::string runs[HOST_WORD_SLOTS];
  const int total = split_blank_words(line, runs, HOST_WORD_SLOTS);
  const int expected = total < HOST_WORD_SLOTS ? total : HOST_WORD_SLOTS;
  if (host_words.count != expected) __builtin_trap();
  for (int i = 0; i < expected; ++i) {
    const std::string cut = runs[i].substr(0, HOST_WORD_SIZE - 1);
    if (cut != host_words.word[static_cast<size_t>(i)].data()) __builtin_trap();
  }
}

void check_quotes(const char* line, size_t length, char wanted) {
  std::string out = "x";  // copy_quoted appends
  const char* end = copy_quoted(out, line);
  if (end < line || end > line + length) __builtin_trap();
  const size_t blanks = std::strspn(line, " \t\r\n\v\f");
  if (blanks < length && end == line) __builtin_trap();
  if (out[0] != 'x' || !is_subsequence(out.substr(1), line, static_cast<size_t>(end - line)))
    __builtin_trap();

  const int at = find_unquoted(line, wanted);
  if (at < -1 || at >= static_cast<int>(length) || (at >= 0 && line[at] != wanted)) __builtin_trap();
  if (!std::strpbrk(line, "'\"")) {
    const char* first = wanted ? std::strchr(line, wanted) : nullptr;
    if (at != (first ? static_cast<int>(first - line) : -1)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte: the word limit of the second split and the character
  // find_unquoted looks for.
  const int16_t max_words = static_cast<int16_t>(data[0] % (MAX_COMMAND_WORDS + 1));
  const char wanted = ";,=/ !"[data[0] % 6];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* line = text.c_str();
  const size_t length = std::strlen(line);
  check_command_words(line, length, max_words);
  check_host_words(line);
  check_macro_words(line);
  check_quotes(line, length, wanted);
  return 0;
}
