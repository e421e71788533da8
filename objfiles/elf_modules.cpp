// Naming the modules of an ELF program after its source files.
#include "objfiles/elf_modules.h"

#include <cstring>

namespace {

// Gives source file paths module ids, which are indexes into `names`. A path pointer seen before
// is answered from by_path; a new one is reduced to its module name and looked up by that, so
// a/io.c and b/io.c share one module.
bool is_module_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
         c == '$';
}

}  // namespace

std::string elf_module_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string name = slash ? slash + 1 : path;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name)
    if (!is_module_char(c)) c = '_';
  return name;
}

uint32_t elf_module_of_path(ElfModules& modules, const char* path) {
  if (!path) return ELF_NO_MODULE;
  auto known = modules.by_path.find(path);
  if (known != modules.by_path.end()) return known->second;
  std::string name = elf_module_name(path);
  // The next id is the current length of `names`, so a name must be appended exactly when emplace
  // added it.
  auto [it, added] = modules.ids.emplace(name, static_cast<uint32_t>(modules.names.size()));
  if (added) modules.names.push_back(std::move(name));
  modules.by_path.emplace(path, it->second);
  return it->second;
}
