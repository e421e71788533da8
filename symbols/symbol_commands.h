// The commands of the symbol table: the target command $$ESHOW and the host
// commands SYMlen, MODlen, DEFModule and DISPlay. They live in kevcore,
// since they print through the shell's console.
#pragma once
#include <cstdint>

int16_t raw_eshow_command(int16_t count, char** words);
int16_t symlen_host_command(const char* text);
int16_t modlen_host_command(const char* text);
int16_t defmodule_host_command(const char* text);
int16_t display_host_command(const char* text);

// Installs the handlers above in the command tables, and attaches the symbol
// table to the expression parser's symbol terms.
void install_symbol_commands();
