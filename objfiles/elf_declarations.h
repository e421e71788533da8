// Where the DWARF of an ELF program declares its functions and variables:
// the source file a program symbol belongs to, found the way nm -l finds it
// (and so examples/nm2sym.sh), so that both paths give a symbol one module.
//   - A function symbol belongs to the file that declares the function
//     whose code holds the symbol's address and whose name the symbol's
//     name contains ("helper.constprop.0" is helper's): the smallest such
//     function of the first compilation unit that has one.
//   - Any other symbol belongs to the file that declares a variable at the
//     symbol's address (a static local "calls" for "calls.0").
//   - Otherwise the line table decides (elf_lines.h).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "objfiles/elf_file.h"
#include "objfiles/elf_modules.h"

// A declaration's source file and line (a declaration with line 0 names no
// module, as nm names no file for it).
struct ElfPlace {
  uint32_t module = ELF_NO_MODULE;
  int line = 0;
};

// One range of code of a subprogram, inlined subroutine or entry point.
struct ElfFunction {
  uint32_t low = 0;
  uint32_t last = 0;           // last address of the range
  const char* name = nullptr;  // its linkage name, else its name (libdw's string)
  ElfPlace place;
  uint32_t unit = 0;   // index of its compilation unit
  uint32_t order = 0;  // position in the walk of all entries
};

struct ElfDeclarations {
  std::vector<ElfFunction> functions;                // by low address once finished
  std::vector<uint32_t> reach;                       // reach[i]: the highest `last` of functions[0 .. i]
  std::unordered_map<uint32_t, ElfPlace> variables;  // by address
};

// Reads the function and variable entries of one compilation unit. Returns
// 1, or 0 with ELF_PROBLEM_DEBUG_INFO when libdw cannot walk the unit.
int16_t read_unit_declarations(ElfFile& file, Dwarf_Die& unit, uint32_t unit_index, ElfModules& modules,
                               ElfDeclarations& declarations);

// Sorts the functions for the lookups below (after the last unit).
void finish_declarations(ElfDeclarations& declarations);

// The declaration of a function symbol; false when no function fits.
bool elf_function_place(const ElfDeclarations& declarations, const char* name, uint32_t address,
                        ElfPlace& place);

// The declaration of a variable at `address` (of the first unit that has
// one; within a unit the last one declared); false when there is none.
bool elf_variable_place(const ElfDeclarations& declarations, uint32_t address, ElfPlace& place);
