// The object file commands of the ICE command table:
//   LOAD [/INTEL|/MOTOROLA|/DUMP|/FAST|/CODE|/SYMBOLS ...] objectfile [eventfile]
//        (an objectfile that begins with the ELF magic bytes is an ELF program)
//   SAVE [/INTEL|/MOTOROLA|/DUMP] file start end|+length [entry]
//   VERIFY [/INTEL|/MOTOROLA|/DUMP] file
#pragma once
#include <cstdint>

int16_t load_command(int16_t count, char** words);
int16_t save_command(int16_t count, char** words);
int16_t verify_command(int16_t count, char** words);

// Installs the three handlers in the shell's target handler table.
void install_objfile_commands();
