/*
 * Cuts lines of text into words under different rules for different consumers. A command line goes
 * word by word into the caller's buffer, with copy_quoted resolving the quotes, and the marks of
 * the latest CommandWords split stay in split_marks. split_host_words and split_macro_words both
 * refill the global host_words, so either call wipes what the other left there. The scans stop at
 * the string terminator, so an unclosed quote in a command line takes in the rest of the line.
 */
#include "shell/tokenizer.h"

#include <cstring>

#include "shell/state.h"

HostWords host_words;
SplitMarks split_marks;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int compare_no_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = to_upper(a[i]);
    char y = to_upper(b[i]);
    if (x != y) return static_cast<unsigned char>(x) - static_cast<unsigned char>(y);
    if (x == '\0') return 0;
  }
  return 0;
}

// The first non-blank picks the rule. "a""b" gives a"b without its outer quotes; 'a''b' gives
// 'a'b', keeping the outer quotes so that later readers can still tell it is text. Both return
// just behind the closing quote.
const char* copy_quoted(std::string& out, const char* in) {
  while (is_blank(*in)) ++in;
  if (*in == '"') {
    ++in;
    while (*in) {
      if (*in == '"') {
        if (in[1] == '"') {
          out += '"';
          in += 2;
          continue;
        }
        return in + 1;
      }
      out += *in++;
    }
    return in;
  }
  if (*in == '\'') {
    out += *in++;
    while (*in) {
      if (*in == '\'') {
        out += '\'';
        if (in[1] == '\'') {
          in += 2;
          continue;
        }
        return in + 1;
      }
      out += *in++;
    }
    return in;
  }
  // Unquoted text is taken to the end of the string, blanks included. Double quotes are dropped
  // unless they stand inside single quotes; single quotes stay, doubled ones as both characters.
  bool in_single = false;
  while (*in) {
    if (*in == '\'') {
      if (in_single && in[1] == '\'') {
        out += "''";
        in += 2;
        continue;
      }
      in_single = !in_single;
      out += *in++;
    } else if (*in == '"' && !in_single) {
      ++in;
    } else {
      out += *in++;
    }
  }
  return in;
}

int find_unquoted(const char* text, char c) {
  bool single = false;
  bool dbl = false;
  for (int i = 0; text[i]; ++i) {
    char ch = text[i];
    // The match is tested before the quote state changes, so a search for a quote character finds
    // the opening one.
    if (ch == c && !single && !dbl) return i;
    if (ch == '\'' && !dbl) {
      single = !single;
    } else if (ch == '"' && !single) {
      dbl = !dbl;
    }
  }
  return -1;
}

int16_t split_command_words(const char* line, char** words, int16_t max_words, char* buffer,
                            size_t buffer_size, SplitMarks* marks) {
  // Example: a/b,c=1 gives a, /b (joined), c, = and 1.
  int16_t count = 0;
  size_t used = 0;
  const char* p = line;
  std::string word;
  if (marks) marks->joined = marks->quoted = 0;
  bool cut_at_slash = false;  // the last word ended at a "/", which starts the next one
  while (count < max_words && *p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const bool joined = cut_at_slash;
    const bool quoted = *p == '"';
    cut_at_slash = false;
    word.clear();
    if (*p == '=') {
      word = "=";
      ++p;
    } else {
      // The leading "/" is taken here because the loop below stops at "/" and would otherwise
      // never get past it.
      if (*p == '/') word += *p++;
      while (*p && *p != ' ' && *p != ',' && *p != '/' && *p != '=') {
        if (*p == '\'' || *p == '"') {
          p = copy_quoted(word, p);
        } else if (*p == '(') {
          // Inside parentheses commas, "/" and "=" do not separate, and blanks outside double
          // quotes are dropped, so MB( 10 ) becomes the single word MB(10).
          word += *p++;
          bool in_double = false;
          while (*p && *p != ')') {
            if (*p == '"') {
              in_double = !in_double;
              word += *p;
            } else if (*p != ' ' || in_double) {
              word += *p;
            }
            ++p;
          }
          if (*p == ')') word += *p++;
        } else {
          word += *p++;
        }
      }
      cut_at_slash = *p == '/';
    }
    // The size counts the terminator: a first word of 513 characters just fills a buffer of 514
    // bytes.
    if (used + word.size() + 1 > buffer_size) break;  // no room: the rest is ignored
    char* start = buffer + used;
    std::memcpy(start, word.c_str(), word.size() + 1);
    used += word.size() + 1;
    if (marks && joined) marks->joined |= 1u << count;
    if (marks && quoted) marks->quoted |= 1u << count;
    words[count++] = start;
    // Only one comma is consumed per word, so a,,b gives an empty word in the middle.
    if (*p == ',') ++p;
  }
  return count;
}

int16_t split_command_words(const char* line, CommandWords& list) {
  split_marks.words = list.words.data();
  list.count = split_command_words(line, list.words.data(), MAX_COMMAND_WORDS, list.buffer.data(),
                                   list.buffer.size(), &split_marks);
  list.words[static_cast<size_t>(list.count)] = nullptr;
  return list.count;
}

namespace {

bool marked(uint32_t bits, char* const* words, int16_t index) {
  // The index is checked before the shift, since shifting 32 bits by 32 or more is undefined.
  return words == split_marks.words && index >= 0 && index < MAX_COMMAND_WORDS && (bits >> index) & 1u;
}

bool is_host_word_char(char c) {
  // strchr also finds the terminator, so '\0' counts as a word character here; callers must test
  // for the end of the line first.
  return is_letter(c) || is_digit(c) || std::strchr("#$(*.:?\\_", c) != nullptr;
}

void clear_host_words() {
  for (auto& w : host_words.word) w.fill('\0');
  host_words.count = 0;
}

}  // namespace

bool word_joined(char* const* words, int16_t index) { return marked(split_marks.joined, words, index); }
bool word_quoted(char* const* words, int16_t index) { return marked(split_marks.quoted, words, index); }

void split_host_words(const char* line) {
  clear_host_words();
  const char* p = line;
  // A word of 50 characters fills one slot with 39 and the next with 11. The depth is carried over
  // so that blanks inside a split parenthesis are still kept as text.
  int depth = 0;  // open parentheses of a word that an over-long cut split
  for (int slot = 0; slot < HOST_WORD_SLOTS; ++slot) {
    if (depth == 0) {
      while (*p && !is_host_word_char(*p)) ++p;
    }
    if (!*p) break;
    auto& w = host_words.word[slot];
    size_t n = 0;
    while (*p && n < HOST_WORD_SIZE - 1) {
      if (depth > 0) {
        if (*p == '(') ++depth;
        if (*p == ')') --depth;
      } else if (*p == '(') {
        depth = 1;
      } else if (!is_host_word_char(*p)) {
        break;
      }
      w[n++] = *p++;
    }
    w[n] = '\0';
    if (n > 0) host_words.count = static_cast<uint8_t>(slot + 1);
  }
}

int split_blank_words(const char* line, std::string* words, int max_words) {
  int count = 0;
  const char* p = line;
  for (;;) {
    while (is_blank(*p)) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && !is_blank(*p)) ++p;
    // Runs past max_words are counted but not stored, which lets the caller detect too many
    // arguments.
    if (count < max_words) words[count].assign(start, static_cast<size_t>(p - start));
    ++count;
  }
  return count;
}

void split_macro_words(const char* line) {
  clear_host_words();
  const char* p = line;
  for (int slot = 0; slot < HOST_WORD_SLOTS; ++slot) {
    while (is_blank(*p)) ++p;
    if (!*p) break;
    auto& w = host_words.word[slot];
    size_t n = 0;
    while (*p && !is_blank(*p)) {
      if (n < HOST_WORD_SIZE - 1) w[n++] = *p;
      ++p;  // the host word list keeps 39 characters of a longer word
    }
    w[n] = '\0';
    host_words.count = static_cast<uint8_t>(slot + 1);
  }
}

void upper_case(char* text) {
  for (; *text; ++text) *text = to_upper(*text);
}

void upper_case(std::string& text) {
  for (char& c : text) c = to_upper(c);
}

// The output is cleared before the line is read, so it must not be the string that owns the line.
// An unquoted argument ends at a blank or comma; a quoted one ends at the next double quote, with
// no doubling rule.
void first_argument(const char* line, std::string& out) {
  out.clear();
  const char* p = line;
  while (*p && !is_blank(*p)) ++p;
  while (is_blank(*p)) ++p;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') out += *p++;
    return;
  }
  while (*p && !is_blank(*p) && *p != ',') out += *p++;
}

void first_argument(std::string& out) { first_argument(shell.command_line.c_str(), out); }
