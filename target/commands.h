// The command handlers of the target interface: MAP; the board
// configuration commands CLOCK, $$CLOCK, EMSELECT, $$EMSELECT, PIN, $$PIN,
// IDENTIFICATION and $$IODIRECT; and the host commands SYMlen, MODlen,
// DEFModule, DISPlay and FOrce.
#pragma once
#include <cstdint>

int16_t map_command(int16_t count, char** words);
int16_t clock_command(int16_t count, char** words);
int16_t clock_raw_command(int16_t count, char** words);
int16_t emselect_command(int16_t count, char** words);
int16_t emselect_raw_command(int16_t count, char** words);
int16_t pin_command(int16_t count, char** words);
int16_t pin_raw_command(int16_t count, char** words);
int16_t identification_command(int16_t count, char** words);
int16_t iodirect_command(int16_t count, char** words);

int16_t symlen_host_command(const char* text);
int16_t modlen_host_command(const char* text);
int16_t defmodule_host_command(const char* text);
int16_t display_host_command(const char* text);
int16_t force_host_command(const char* text);

// Installs all of the above in the shell's handler tables.
void install_target_interface_commands();
