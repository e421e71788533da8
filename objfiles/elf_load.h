// LOAD of an ELF program file (a file that begins with the ELF magic bytes):
// the bytes of its segments go into target memory through the transfer
// buffer, as the data of an object file does, its entry point becomes the
// start address, and its symbols and line symbols go into the symbol table
// through the same entering as symbol lines (/FAST and the update rules
// apply alike).
#pragma once
#include <cstdint>
#include <string>

#include "objfiles/transfer_buffer.h"

// True when the file opens and begins with the ELF magic bytes.
bool file_is_elf(const char* name);

// Loads the parts LOAD names (ElfParts, objfiles/elf_program.h) of the file.
// The whole file is read and checked before anything is written. Prints
// "Loading Object File" and every error itself; returns 1, or 0 after a
// reported failure or an abort. The start address is left in the store.
int16_t load_elf_object(const std::string& name, uint8_t parts, RecordStore& store);
