// File-name arguments of target commands: LOAD, SAVE and VERIFY, and every
// later command that takes a file name reads it here.
//
// File names take host paths with "/". The splitter starts a word at every
// "/" (that is the word rule of all target commands: "ESHOW/BREAK" gives
// ESHOW and /BREAK), so "examples/sort" arrives as the words "examples" and
// "/sort". read_file_name joins such pieces again: a file name is its first
// word and every following word that the splitter cut from it at a "/" with
// no blank or comma between them (the marks of shell/tokenizer.h). So
//   LOAD examples/sort   LOAD ../x/prog   VERIFY dir/file   SAVE out/x 0 +16
// name the files examples/sort, ../x/prog, dir/file and out/x.
//
// A word that begins with "/" still starts a qualifier where qualifiers may
// stand (before the first file name), so an absolute path is given in double
// quotes: LOAD "/tmp/prog". A word written in double quotes is never a
// qualifier of these commands, and an unquoted /tmp/prog gets the qualifier
// error for /tmp and a line suggesting the quotes.
//
// A word list without marks (not split by split_command_words into a
// CommandWords, see split_marks) has every word blank-separated: nothing is
// joined.
#pragma once
#include <cstdint>
#include <string>

// Reads the file name that starts at words[index] into `name` (words[index]
// and the pieces joined to it). Returns the index of the word after the name;
// `index` must be below `count`.
int16_t read_file_name(int16_t count, char** words, int16_t index, std::string& name);

// The end of the words a file-name command reads its qualifiers from: the
// index of the first word from words[1] on that was written in double quotes
// (always a file name), or `count`. Pass it as read_qualifiers' count.
int16_t qualifier_words_end(int16_t count, char** words);

// The handler's report of a failed qualifier read of a file-name command:
// shows the pending error (-3 naming the word at `unknown_at`), then, when the
// splitter cut that word from an unquoted path (a "/" piece follows it with no
// blank between, as in LOAD /tmp/prog), the host message
//   KEV : Put a path that begins with "/" in double quotes: "/tmp/prog"
// Returns 0.
int16_t report_qualifier_error(int16_t count, char** words, int16_t unknown_at);
