// The command language: variables and expressions (LET), batch files and
// their control flow (BAtch, IF, ELSE, ENDI, WHILE, ENDW, REPEAT, ENDR,
// LOOPOUT, labels, GOTO, EXIT), macros (MACro, MShow, MDelete, MSAve,
// MLoad) and WAIT.
//
// The host command handlers take the argument text (the rest of the line
// behind the command word) or read the host word list; each returns 1 on
// success and 0 after it has shown its failure.
#pragma once
#include <cstdint>
#include <string>

// Variables (let_command.cpp).
int16_t let_host_command(const char* text);

// Batch files and their control flow (batch_command.cpp, control_blocks.cpp,
// labels.cpp).
int16_t batch_host_command(const char* text);
int16_t if_host_command(const char* text);
int16_t else_host_command(const char* text);
int16_t endi_host_command(const char* text);
int16_t while_host_command(const char* text);
int16_t endw_host_command(const char* text);
int16_t repeat_host_command(const char* text);
int16_t endr_host_command(const char* text);
int16_t loopout_host_command(const char* text);
int16_t label_host_command(const char* text);
int16_t goto_host_command(const char* text);
int16_t exit_host_command(const char* text);

// Macros (macro_commands.cpp, macro_file_commands.cpp).
int16_t macro_host_command(const char* text);
int16_t mshow_host_command(const char* text);
int16_t mdelete_host_command(const char* text);
int16_t msave_host_command(const char* text);
int16_t mload_host_command(const char* text);
// WAIT (wait_command.cpp).
int16_t wait_host_command(const char* text);

// Start-up: loads the macro file named after the program, searched in the
// current directory and along the PATH; nothing when there is none.
void load_startup_macros(const std::string& file_name);

// Puts the handlers into the host command table and connects the
// expression evaluator to the value parser, the run engine and the symbols.
void install_language_commands();
// Back to the start-up state: variables, level tables, macros (tests).
void reset_language_state();
