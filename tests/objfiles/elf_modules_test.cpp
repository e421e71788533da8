// Module names of ELF source files.
#include "objfiles/elf_modules.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* path;
  const char* module;
};

TEST(ElfModules, ANameIsTheFilesBaseNameWithoutItsLastExtension) {
  const Case cases[] = {
      {"sort.c", "sort"},                  // the plain case
      {"/work/src/crt0.s", "crt0"},        // directories go
      {"./lib/io.inc.h", "io_inc"},        // only the last extension goes, the "." left becomes "_"
      {"src/fast-io.c", "fast_io"},        // characters a module name cannot hold become "_"
      {"dir.d/Makefile", "Makefile"},      // no extension: the whole base name
      {"a$b#c_1.S", "a$b#c_1"},            // "$", "#", "_" and digits stay
      {"C:\\src\\main.c", "C__src_main"},  // only "/" separates directories
      {".hidden", ""},                     // nothing left: the default module
  };
  for (const Case& c : cases) EXPECT_EQ(elf_module_name(c.path), c.module) << c.path;
}

TEST(ElfModules, PathsOfOneModuleShareItsId) {
  ElfModules modules;
  const char* a = "/x/main.c";
  const char* b = "/y/main.c";
  const char* c = "util.c";
  const uint32_t main = elf_module_of_path(modules, a);
  EXPECT_NE(main, ELF_NO_MODULE);
  EXPECT_EQ(elf_module_of_path(modules, b), main);
  EXPECT_NE(elf_module_of_path(modules, c), main);
  EXPECT_EQ(elf_module_of_path(modules, nullptr), ELF_NO_MODULE);
  EXPECT_EQ(elf_module_of_path(modules, ".c"), ELF_NO_MODULE);
  EXPECT_EQ(modules.names[main], "main");
}

}  // namespace
