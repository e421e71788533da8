// The help file: its index, its sections and how a topic section is laid
// out on the screen. The file is text:
//
//   index       one topic name per line, in mixed case: the capitals (with
//               digits and "#", "$", "." and "_") must be typed, the
//               lower-case letters may be left out; it ends with a line
//               "end" or an empty line
//   \\          a separator: two backslashes (a backslash followed by any
//               other character is ordinary text)
//   section 1   the general help text, closed by a separator
//   section 2.. the text of index topic 1, 2, ..., each closed by a separator
//
// A topic section has two parts, separated by a line holding "%" alone: the
// first is shown under "COMMAND:", the second under "SYNTAX:". CR before LF
// is dropped, and so is the line end right behind a separator. A section
// keeps at most HELP_SECTION_MAX characters; the rest is cut.
//
// Nothing here prints; the reader answers with a HelpStatus and HElp
// (help_command.cpp) gives the message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t HELP_BUFFER_SIZE = 5000;  // the work buffer of one HElp
constexpr size_t HELP_SECTION_MAX = HELP_BUFFER_SIZE - 1;
constexpr size_t HELP_HEADING_WIDTH = 11;

enum HelpStatus : int16_t {
  HELP_OK = 1,
  HELP_NOT_FOUND = 0,    // the topic is not in the index
  HELP_READ_ERROR = -1,  // the file ends inside a section or before it
};

// True when `topic` selects the index line `line` (compared without regard
// to case): both end together, or the topic ends (or meets a character
// other than a letter, digit, "#", "$", "." or "_") where the line goes on
// with a lower-case letter.
bool help_topic_matches(const char* line, const char* topic);

// Reads the index from the current place (the start of the file). On
// HELP_OK, *index is the line that matched (from 0) and the file stands
// behind it. `buffer` is the work buffer (HELP_BUFFER_SIZE bytes).
HelpStatus help_find_topic(FILE* file, const char* topic, char* buffer, int* index);

// Skips `count` separators from the current place.
HelpStatus help_skip_separators(FILE* file, int count);

// Reads the section that starts here, up to its closing separator, into
// `buffer` (HELP_BUFFER_SIZE bytes, always terminated).
HelpStatus help_read_section(FILE* file, char* buffer);

// The general help text (section 1), read from the start of the file.
HelpStatus help_read_general(FILE* file, char* buffer);
// The section of the topic, read from the start of the file.
HelpStatus help_read_topic(FILE* file, const char* topic, char* buffer);

// A topic section as it is shown: for each part a new line, the heading
// ("COMMAND:", "SYNTAX:"; blank for any further part) in a field of
// HELP_HEADING_WIDTH characters and the part's first line, each further line
// indented by as much; then a last new line. Every line ends in "\n".
std::vector<std::string> help_topic_lines(const char* section);
// The general help text as its lines, each ending in "\n".
std::vector<std::string> help_text_lines(const char* section);
