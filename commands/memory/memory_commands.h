// The memory and register commands of the ICE command table: DUMP, EXAMINE,
// FILL, SEARCH, MOVE, COMPARE, REGISTER and $$REGISTER.
#pragma once
#include <cstdint>

// Installs every handler below with install_target_handler.
void install_memory_commands();

int16_t dump_command(int16_t count, char** words);
int16_t examine_command(int16_t count, char** words);
int16_t fill_command(int16_t count, char** words);
int16_t search_command(int16_t count, char** words);
int16_t move_command(int16_t count, char** words);
int16_t compare_command(int16_t count, char** words);
int16_t register_command(int16_t count, char** words);
int16_t register_raw_command(int16_t count, char** words);

// Where a DUMP without an address goes on: the address after the last dump
// and its space. Kept for the whole run.
struct DumpPosition {
  uint32_t address = 0;
  uint8_t space = 0;  // 0 until the first dump: settled like an address without a prefix
};
extern DumpPosition dump_position;

// Back to the start-up state (tests).
void reset_memory_commands();
