// Everything LOAD takes from an ELF program, read before anything is
// written: its segments and start address, and its symbols with their
// modules and line symbols. A file that fails any check loads nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "objfiles/elf_file.h"
#include "objfiles/elf_segments.h"
#include "objfiles/elf_symbols.h"

// The parts of a program LOAD takes (LOAD's /CODE and /SYMBOLS).
enum ElfParts : uint8_t {
  ELF_PART_CODE = 1,     // segments and start address
  ELF_PART_SYMBOLS = 2,  // symbols and line symbols
  ELF_PART_ALL = 3,
};

struct ElfProgram {
  ElfFile file;
  std::vector<ElfSegment> segments;  // with ELF_PART_CODE
  std::vector<ElfSymbol> symbols;    // with ELF_PART_SYMBOLS, in the order they are entered
};

// Reads the parts asked for from `program.file.bytes`. The DWARF is read only
// for the symbols; a program without any has its symbols in the default
// module and no line symbols. Returns 1, or 0 with `program.file.problem`
// set.
int16_t read_elf_program(ElfProgram& program, uint8_t parts);
