// The object file commands of the ICE command table:
//   LOAD [/INTEL|/MOTOROLA|/DUMP|/FAST ...] objectfile [eventfile]
//   SAVE [/INTEL|/MOTOROLA|/DUMP] file start end|+length [entry]
//   VERIFY [/INTEL|/MOTOROLA|/DUMP] file
#pragma once
#include <cstdint>

int16_t load_command(int16_t count, char** words);
int16_t save_command(int16_t count, char** words);
int16_t verify_command(int16_t count, char** words);

// Installs the three handlers in the shell's target handler table.
void install_objfile_commands();
