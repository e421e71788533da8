// The global state of the command shell. Everything here lives for the
// whole run; there is one debugger session per process.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Limits of the line buffers (characters, without the terminator).
constexpr size_t COMMAND_LINE_MAX = 511;  // the 512-byte command line buffer
constexpr size_t PROMPT_NAME_MAX = 79;    // 80 bytes
constexpr size_t PROGRAM_NAME_MAX = 8;
constexpr size_t KEY_TEXT_MAX = 79;  // a key definition slot holds 80 bytes
constexpr int KEY_SLOTS = 11;        // F1..F10 and the start-up batch command
constexpr int STARTUP_KEY_SLOT = 11;

// What is shown and logged (see console.h).
enum EchoMode : int16_t { ECHO_ON = 0, ECHO_OFF = 1, ECHO_KILL = 2, ECHO_LOG = 3 };

struct ShellState {
  std::string program_name = "KEV";  // base name of the program file
  std::string saved_path;            // copy of PATH for the file search
  std::string command_line;          // the line being executed
  std::string last_line;             // last non-empty keyboard line (Ctrl-A)
  std::string prompt_name = "KEV";   // shown before ">" or "+>"
  int16_t echo_mode = ECHO_ON;
  bool quit_flag = false;    // ends the main loop after this turn
  bool abort_flag = false;   // ESC (or Ctrl-T) stopped the current work
  int16_t status_value = 0;  // #STS of the command language
  // Key definitions 1..11 (index 0 unused): F1..F10 and the start-up command.
  std::array<std::string, KEY_SLOTS + 1> key_definitions;
  int16_t pending_key = 0;  // slot to execute next, 0 = none
};

extern ShellState shell;

// Assigns at most `limit` characters of `text` to `out`.
void assign_bounded(std::string& out, const std::string& text, size_t limit);

// Sets a function key text (slot 1..10, or the start-up slot). Returns 0 for
// a slot out of range or a text longer than a slot holds.
int16_t set_key_definition(int slot, const std::string& text);
