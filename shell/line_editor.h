// The line editors: the command line editor of the keyboard level (history,
// function keys, insert and overwrite, symbol completion with "&"), the
// smaller editor commands use to ask for values, and the plain readers for
// a confirmation or one character.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int HISTORY_ENTRIES = 17;
constexpr size_t HISTORY_TEXT_MAX = 69;  // 70-byte entries
constexpr size_t EDIT_LINE_MAX = 495;    // the cursor reaching 496 discards the line
constexpr size_t COMPLETION_MAX = 127;   // "&" and the keys typed behind it
constexpr size_t SIMPLE_LINE_MAX = 512;

struct History {
  std::array<std::string, HISTORY_ENTRIES> entry;
  int next = 0;  // the entry written next
};
extern History command_history;
extern History input_history;

// The keyboard source of the main loop: edits one line and executes it with
// execute_line on Enter.
void edit_command_line();
// Reads an answer of at most 128 characters: the next line of a running
// batch file, else edited at the keyboard. Returns 0 when the user aborted
// (or a log or journal write failed), else 1.
int16_t read_input_line(std::string& out);
// Reads one printable key into text[0] (text[1] = 0). 0 on ESC or Ctrl-T.
int16_t get_char(char* text);
// Reads a line with minimal editing, at most max_chars characters.
void read_simple_line(std::string& out, size_t max_chars = SIMPLE_LINE_MAX);

// Empties both histories (start-up, tests).
void line_editor_reset();
