// The DISASSEMBLE and ASSEMBLE commands of the ICE command table: listings
// of target memory as 68000/68010 instructions, and interactive assembly
// of lines into target memory.
#pragma once
#include <cstdint>
#include <string>

// Installs both handlers with install_target_handler.
void install_asm_commands();

// DISASSEMBLE [address [end | +count]]
int16_t disassemble_command(int16_t count, char** words);
// ASSEMBLE address
int16_t assemble_command(int16_t count, char** words);

// Where a DISASSEMBLE without an address goes on: the address after the last
// instruction shown and its space. Kept for the whole run.
struct DisassemblePosition {
  uint32_t address = 0;
  uint8_t space = 12;  // program space by the S bit until the first listing
};
extern DisassemblePosition disassemble_position;

// What DISASSEMBLE needs from the source view, which fills it in.
struct DisassembleHooks {
  // Shows the source line of a line-number symbol ("#" entry) in front of
  // the instruction it marks; returns 0 when the user stopped the listing.
  // While this is null no source lines are shown.
  int16_t (*source_line)(const char* line_symbol) = nullptr;
};
extern DisassembleHooks disassemble_hooks;

// Where ASSEMBLE reads its lines (read_input_line; tests put a scripted
// reader here). Returns 0 when the user aborted.
extern int16_t (*assemble_line_reader)(std::string& line);

// Back to the start-up state (tests).
void reset_asm_commands();
