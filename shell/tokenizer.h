// Word splitting of command lines and the quote rules they share.
//
// Three splitters exist because the three consumers want different words:
// target commands get a list of up to 32 words in which "/" qualifiers, "="
// and commas separate; the host commands get ten short words made of name
// characters; a macro call gets its arguments cut at blanks only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int16_t MAX_COMMAND_WORDS = 32;
constexpr size_t WORD_BUFFER_SIZE = 514;
constexpr int HOST_WORD_SLOTS = 10;
constexpr size_t HOST_WORD_SIZE = 40;  // 39 characters and the terminator

// The command word list of a target command: pointers into `buffer`.
struct CommandWords {
  std::array<char, WORD_BUFFER_SIZE> buffer{};
  std::array<char*, MAX_COMMAND_WORDS + 1> words{};
  int16_t count = 0;
};

// The host word list: the words of the current line as the host commands see
// them. The count includes the command word.
struct HostWords {
  std::array<std::array<char, HOST_WORD_SIZE>, HOST_WORD_SLOTS> word{};
  uint8_t count = 0;
};
extern HostWords host_words;

// The character classes of the command language (plain ASCII).
bool is_letter(char c);
bool is_digit(char c);
bool is_blank(char c);  // space, tab, CR, LF, vertical tab, form feed
bool is_hex_digit(char c);
char to_upper(char c);
// Case-insensitive comparison of at most n characters (a to z only).
int compare_no_case(const char* a, const char* b, size_t n);

// What the splitter saw around the words beyond their texts, for readers
// that need it (file names, shell/file_names.h). Bit i of `joined` is set
// when word i begins at the "/" that ended word i-1, with no blank or comma
// between them ("a/b" gives the words a and /b, joined); bit i of `quoted`
// when word i began with a double quote. Word 0 is never joined.
struct SplitMarks {
  char* const* words = nullptr;  // the pointer array of the list described
  uint32_t joined = 0;
  uint32_t quoted = 0;
};
static_assert(MAX_COMMAND_WORDS <= 32, "one mark bit per word");

// The marks of the last line split into a CommandWords. They belong to that
// list's pointer array: a word list passed on as (count, words) has them when
// `words` is that array, and has none otherwise (every word then counts as
// blank-separated and unquoted). Variable substitution replaces words in
// place, so the marks stay true of the substituted list.
extern SplitMarks split_marks;
bool word_joined(char* const* words, int16_t index);
bool word_quoted(char* const* words, int16_t index);

// Splits a target command line into at most max_words words stored one after
// another in buffer (buffer_size bytes). A word that would not fit in the
// buffer ends the split there, like the word limit does. Returns the count.
// With `marks`, their bits are set for the words split (the pointer array is
// left to the caller).
int16_t split_command_words(const char* line, char** words, int16_t max_words, char* buffer,
                            size_t buffer_size = WORD_BUFFER_SIZE, SplitMarks* marks = nullptr);
// Splits into the list and records the list's marks in split_marks.
int16_t split_command_words(const char* line, CommandWords& list);
// Fills host_words from a line.
void split_host_words(const char* line);
// Fills host_words from a macro call line: every run of non-blanks is a word.
void split_macro_words(const char* line);
// The words of a macro call line without the host word list's limits: up to
// `max_words` runs of non-blanks. Returns the number of runs in the line
// (which may exceed max_words; only max_words are stored).
int split_blank_words(const char* line, std::string* words, int max_words);

// Copies one quoted item, or the rest of the text, from `in` onto the end of
// `out` with the quote rules of the command language; returns the position
// behind what it consumed.
const char* copy_quoted(std::string& out, const char* in);
// Index of the first `c` outside single and double quotes, or -1.
int find_unquoted(const char* text, char c);
// Upper-cases the letters a to z in place.
void upper_case(char* text);
void upper_case(std::string& text);
// The first argument of the line in the command line buffer: the word after
// the command word, or the text between double quotes when it starts with one.
void first_argument(std::string& out);
void first_argument(const char* line, std::string& out);
