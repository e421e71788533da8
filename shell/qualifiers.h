// The one reader of "/" qualifier words, for every target command that
// takes them.
//
// A qualifier word is a word of the command word list that begins with "/"
// and holds no further "/" (the splitter starts a word at every "/", so
// "ESHOW/BREAK" gives ESHOW and /BREAK; a word with a second "/" can only
// come from a quoted host path such as "/home/user/prog.abs"; commands that
// take file names join the pieces of a path again, shell/file_names.h). Each
// is looked up in the command's own qualifier table, a KeywordEntry table
// whose end entry's id means "no such qualifier".
//
// Nothing here prints: an unknown qualifier formats error -3 naming the word
// without its "/" and the handler reports it with report_error(0).
#pragma once
#include <array>
#include <cstdint>

#include "shell/keywords.h"
#include "shell/tokenizer.h"

// The ids of the qualifiers read, in the order they were written.
struct QualifierIds {
  std::array<int16_t, MAX_COMMAND_WORDS> ids{};
  int count = 0;
  int16_t unknown_at = 0;  // after a failed read: the index of the word the table did not know
  // Whether a qualifier with this id was written.
  bool has(int16_t id) const;
};

// True for a word that begins with "/" and holds no further "/".
bool is_qualifier_word(const char* word);

// Reads the run of qualifier words that starts at words[first] (none when
// words[first] is no qualifier word) into `found`. Returns the index of the
// first word after the run, or 0 with error -3 formatted for the first word
// the table does not know (an index is never 0: words[0] is the command).
int16_t read_qualifiers(int16_t count, char** words, int16_t first, const KeywordEntry* table,
                        QualifierIds& found);
