// The main loop: one line per turn from the first source that applies, and
// the preparation and dispatch of every line to a macro, a host command or a
// target command.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "shell/tokenizer.h"

constexpr int MULTI_SLOTS = 40;
constexpr size_t MULTI_SLOT_SIZE = 40;  // bytes, with the CR and the terminator
constexpr size_t MULTI_PART_MAX = MULTI_SLOT_SIZE - 2;

// A line typed with ";" between commands: its parts run one per turn.
struct MultiCommandLine {
  std::array<std::string, MULTI_SLOTS> slot;  // each part followed by CR
  int next = 0;
  bool active = false;
};
extern MultiCommandLine multi_command;

// The command word list of the target command being run.
extern CommandWords command_words;

// Runs the main loop until the quit flag is set.
void run_main_loop();
// One turn of the main loop (exposed for tests).
void run_main_loop_turn();

// Executes the text of the command line buffer.
void execute_line();
// Prepares and executes a line from a batch file, macro, key definition or
// multi-command slot.
void prepare_source_line(const std::string& line);
// Runs the host command `id` with the argument text.
void dispatch_host_command(int16_t id, int16_t argument_count, const char* argument_text);
// Looks the command word up in the target table and runs its handler.
int16_t dispatch_target_command(int16_t count, char** words);
// Replaces !n, !!n, !BSYM, @n and @@n words. False (and a message shown)
// when a variable number is out of range or too many number words are used.
bool substitute_variables(CommandWords& list);

// An echo-mode line ("ECHO OFF", "ECHO KILL", "ECHO LOG", any case): the mode
// it names, or -1 for any other line.
int echo_mode_line(const std::string& line);

// Runs one command line as if it had been typed at the prompt, and what it
// starts (the parts of a ";" line, a macro or batch file it enters) to its
// end, without reading a line from the keyboard; the quit flag ends it
// early. A multi-command line in progress around it is kept and goes on
// afterwards. For the gdb server's monitor command and stub commands.
void run_command_line(const std::string& line);
// Runs main-loop turns while a key command is pending, a multi-command line
// is active or a source level above `level` (a batch file, a macro) is
// open: the start-up batch file of --gdb runs to its end this way.
void run_started_sources(int16_t level);

// Ends the multi-command line.
void cancel_multi_command();
// "exiting %s." and the end of the program after this turn.
int16_t quit_program();

// What the end of the program needs from the command language.
struct QuitHooks {
  // Closes the files the file commands left open; run by quit_program and
  // again when the program ends. Null: there are none.
  void (*close_files)() = nullptr;
};
extern QuitHooks quit_hooks;

// Empties the main-loop state (tests).
void main_loop_reset();
