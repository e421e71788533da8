// Reading an ELF program for LOAD.
#include "objfiles/elf_program.h"

#include <dwarf.h>

#include "objfiles/elf_declarations.h"
#include "objfiles/elf_lines.h"
#include "objfiles/elf_modules.h"

namespace {

// Every compilation unit, in the order of .debug_info.
int16_t read_debug_info(ElfFile& file, ElfModules& modules, ElfDeclarations& declarations, ElfLines& lines) {
  // A null unit starts the walk, and each result is passed back in to get the next.
  // dwarf_get_units returns a positive value after the last unit and a negative one on an error.
  Dwarf_CU* unit = nullptr;
  uint32_t index = 0;
  for (;;) {
    Dwarf_CU* next = nullptr;
    Dwarf_Half version = 0;
    uint8_t type = 0;
    Dwarf_Die die, sub;
    const int found = dwarf_get_units(file.dwarf, unit, &next, &version, &type, &die, &sub);
    if (found > 0) break;
    if (found < 0) return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
    unit = next;
    if (type != DW_UT_compile) continue;
    if (!read_unit_lines(file, die, modules, lines)) return 0;
    if (!read_unit_declarations(file, die, index, modules, declarations)) return 0;
    // Only compile units are counted, so the index matches the unit's position in `lines.units`.
    ++index;
  }
  finish_declarations(declarations);
  return 1;
}

int16_t read_symbols(ElfProgram& program) {
  ElfFile& file = program.file;
  if (!open_elf_debug_info(file)) return 0;
  ElfModules modules;
  ElfDeclarations declarations;
  ElfLines lines;
  // Without DWARF the tables stay empty, and read_elf_symbols still runs and uses the default
  // module.
  if (file.dwarf && !read_debug_info(file, modules, declarations, lines)) return 0;
  return read_elf_symbols(file, declarations, lines, modules, program.symbols);
}

}  // namespace

int16_t read_elf_program(ElfProgram& program, uint8_t parts) {
  // Must come first: the segments and symbols are both read through the libelf handle it opens.
  if (!open_elf_program(program.file)) return 0;
  if ((parts & ELF_PART_CODE) && !read_elf_segments(program.file, program.segments)) return 0;
  if ((parts & ELF_PART_SYMBOLS) && !read_symbols(program)) return 0;
  return 1;
}
