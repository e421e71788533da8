// Modules of an ELF program: one per source file, named after the file. The
// name is the file's base name without its directories and its last
// extension, with every character other than a letter, a digit, "_", "#" or
// "$" turned into "_" ("src/fast-io.c" gives fast_io): the rule of
// examples/nm2sym.sh, so a program loaded from its ELF file gets the modules
// its symbol file gives it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The module of symbols without a source file (the default module "$$").
constexpr uint32_t ELF_NO_MODULE = 0;

// The module name of a source file path.
std::string elf_module_name(const char* path);

// Module names, each held once; id ELF_NO_MODULE is the empty name.
struct ElfModules {
  std::vector<std::string> names{std::string()};
  std::unordered_map<std::string, uint32_t> ids{{std::string(), ELF_NO_MODULE}};
  // libdw's file name strings, each named once.
  std::unordered_map<const char*, uint32_t> by_path;
};

// The id of the module of a source file path (ELF_NO_MODULE for none).
uint32_t elf_module_of_path(ElfModules& modules, const char* path);
