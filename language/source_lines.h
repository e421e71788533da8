// The current batch file or macro body as control flow sees it: where the
// line being run started, where the next one starts, jumping back to a
// place, and reading lines to skip over them.
//
// A place in a batch file is its byte offset (the file is open in binary
// mode, so offsets can be returned to); a place in a macro is a position in
// its stored body. A position keeps both forms; only the one that matches
// the level's kind is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct ScriptPosition {
  uint32_t offset = 0;  // batch file: byte offset
  size_t place = 0;     // macro: position in the body
};

enum SourceRead : int16_t { SOURCE_READ_ERROR = -1, SOURCE_END = 0, SOURCE_LINE = 1 };

// True while a batch file or a macro is the current level (control flow has
// a source to work on).
bool level_is_command_file();
// The start of the line being run (taken before it was read).
ScriptPosition line_start_position();
// The place just after the line being run: where the next line starts.
ScriptPosition next_line_position();
// Continues at a place: the batch file is positioned there, or the macro's
// next line becomes the one there. False when the file cannot be positioned.
bool seek_source(const ScriptPosition& position);
// The next line for skipping, read straight from the source: a batch file
// line of at most 254 characters, or the next line of the macro body, with
// CR, LF and Ctrl-Z removed and its leading blanks and tabs dropped. Not
// echoed, not substituted, not split at ";".
int16_t read_skipped_line(std::string& line);

// Control-flow words in skipped lines: a closing word (ENDI, ELSE, ENDW,
// ENDR) only when it is the whole line; an opening word (IF, WHILE, REPEAT)
// when the line begins with it. Letters compare without regard to case.
bool line_closes_with(const std::string& line, const char* word);
bool line_opens_with(const std::string& line, const char* word);
