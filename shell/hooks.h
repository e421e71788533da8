// The places where the shell meets the parts of the debugger that are built
// on top of it: the board and its units, the run engine, macros, variables
// and symbols. Each hook is one plain function in hooks.cpp; the subsystem
// that provides the real thing replaces the body of its hook there. Until
// then each does the neutral thing: nothing is running, there are no
// macros, variables are empty, no symbol has a number.
#pragma once
#include <cstdint>
#include <string>

// Start-up: initialise the board and every unit, in the order events, board
// primitives, trace, emulation control, memory map, coverage, performance,
// pins. Returns 0 when the board cannot be brought up.
int16_t hook_init_board_and_units();
// Start-up: registers the command handlers of the other subsystems
// (install_target_handler / install_host_handler, dispatch.h).
void hook_install_command_handlers();
// Start-up, after the banner: load the start-up macro file, whose name is
// "<program name>.MAC" (found with search_file, file_search.h).
void hook_load_startup_macros(const std::string& file_name);
// The end: the exit status of the program. `unattended` is true for a batch
// file named on the command line with standard input not a terminal.
int hook_exit_status(bool unattended);
// Start-up: expanded memory for the symbol table; and its release at the end.
void hook_init_expanded_memory();
void hook_release_expanded_memory();

// The user program stopped since the last call: fills the report text and,
// for a stub or ONBREAK, the command text to run. Returns 1 when a stop was
// handled, else 0.
int16_t hook_poll_break(std::string& command, std::string& report);
// Target power: true while unchanged; false with the message to show when
// it changed.
bool hook_poll_target_power(std::string& message);
// True while the user program runs (the prompt then ends in "+>").
bool hook_is_running();
// The target CPU is in supervisor state (for the P: and D: prefixes).
bool hook_supervisor_mode();
// Called while the program waits for a key, with the real time that passed,
// so the simulated board's time runs on.
void hook_idle(uint32_t elapsed_us);

// --gdb: serves the GDB remote protocol on the endpoint ("[ADDRESS:]PORT")
// until the client goes; returns the program's exit status.
int hook_serve_gdb(const std::string& endpoint);

// The body of the macro `name` (upper case); false when there is no such macro.
bool hook_find_macro(const std::string& name, std::string& body);
// A new batch or macro level was entered: its block stack and label table
// start empty (its variable bank keeps what earlier levels left there).
void hook_level_entered(int16_t level);

// String variable n (0..15) of a bank (a level, or 11 for the global bank).
std::string hook_string_variable(int16_t bank, int n);
// Number variable n (0..15) of a bank.
int32_t hook_number_variable(int16_t bank, int n);
// The name of the event that caused the last break (!BSYM), or empty.
std::string hook_event_name();
// The "%s.%s" module and name of the symbol with number n; false if none.
bool hook_symbol_by_number(uint32_t number, std::string& text);
