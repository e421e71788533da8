// The symbols LOAD enters from an ELF program, and their order. They are
// the symbols examples/nm2sym.sh and mkload -s make of the same program, in
// the order of its symbol file, so that both paths give the same entries
// with the same numbers:
//   - from .symtab the defined symbols except section and file symbols,
//     weak ones and names beginning "__"; names holding a character no
//     symbol line could carry are left out too; and mkload's label rules
//     apply: local labels ("_L" and digits) are left out, line-number labels
//     ("LL" and digits) become "#" symbols;
//   - each in the module of its source file (elf_declarations.h), or in the
//     default module "$$" when it has none;
//   - then the line symbols "#N" of the line tables (elf_lines.h);
//   - ordered by value; of equal values the symbols of the default module
//     first, then module by module in the order the modules first appear
//     (symbols by address, then lines), each module's symbols before its
//     line symbols, symbols of one address by name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objfiles/elf_declarations.h"
#include "objfiles/elf_file.h"
#include "objfiles/elf_lines.h"
#include "objfiles/elf_modules.h"

struct ElfSymbol {
  std::string full_name;  // module "." symbol, module "$$" for none
  uint32_t value = 0;
};

// Reads the symbols and orders them with the line symbols. Returns 1, or 0
// with ELF_PROBLEM_UNREADABLE when libelf cannot give the symbol table.
int16_t read_elf_symbols(ElfFile& file, const ElfDeclarations& declarations, const ElfLines& lines,
                         ElfModules& modules, std::vector<ElfSymbol>& symbols);
