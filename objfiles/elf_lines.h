// The DWARF line tables of an ELF program: a line symbol "#N" at the first
// address of each source line, and the source file that holds a code
// address (where a symbol that DWARF does not declare belongs).
#pragma once
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "objfiles/elf_file.h"
#include "objfiles/elf_modules.h"

// The address range of one line, [address, end).
struct ElfLineRow {
  uint32_t address = 0;
  uint32_t end = 0;
  uint32_t line = 0;
  uint32_t module = ELF_NO_MODULE;
};

struct ElfUnitLines {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first and last address of each piece of its code
  std::vector<ElfLineRow> rows;                       // in address order
};

struct ElfLineSymbol {
  uint32_t module = ELF_NO_MODULE;
  uint32_t line = 0;
  uint32_t address = 0;
};

struct ElfLines {
  std::vector<ElfUnitLines> units;     // in the order of the compilation units
  std::vector<ElfLineSymbol> symbols;  // unit by unit, each unit's in address order
  // (module, line) and (module, address) pairs that have a line symbol.
  std::unordered_set<uint64_t> lines_done;
  std::unordered_set<uint64_t> addresses_done;
};

// Reads the line table and the code ranges of one compilation unit, and adds
// its line symbols: one for each beginning of a statement (is_stmt row) with
// a line number, unless its module already has a symbol for that line or at
// that address. Units are read in order, and a unit's rows in address order,
// so a line's symbol marks the lowest address of its first unit. Returns 1,
// or 0 with ELF_PROBLEM_DEBUG_INFO set when libdw cannot read the table.
int16_t read_unit_lines(ElfFile& file, Dwarf_Die& unit, ElfModules& modules, ElfLines& lines);

// The module of the line that holds `address`, from the first unit whose
// code ranges hold it and whose rows cover it; at an address with several
// rows the last one counts. ELF_NO_MODULE when no row covers it or the row
// has line number 0.
uint32_t elf_line_module_at(const ElfLines& lines, uint32_t address);
