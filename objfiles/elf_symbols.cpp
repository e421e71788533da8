// Program symbols of .symtab, put into modules and ordered.
#include "objfiles/elf_symbols.h"

#include <gelf.h>

#include <algorithm>
#include <cstring>

#include "objfiles/symbol_lines.h"

namespace {

struct TableSymbol {
  const char* name = nullptr;
  uint32_t value = 0;
  bool function = false;
  bool in_section = false;  // in a section of the file (not absolute or common)
};

// The digit part of a local or line-number label, from position 2: a
// decimal digit or "$", further decimal digits, then the end or an "H".
bool label_digits_follow(const char* name) {
  const char* p = name + 2;
  if (!((*p >= '0' && *p <= '9') || *p == '$')) return false;
  for (++p; *p >= '0' && *p <= '9'; ++p) {}
  return *p == '\0' || (*p == 'H' && p[1] == '\0');
}

// The label conventions of the symbol file path (mkload): "_L12" is a local
// label and is left out, "LL12" a line-number label that becomes "#12".
bool is_local_label(const char* name) {
  return name[0] == '_' && name[1] == 'L' && label_digits_follow(name);
}
bool is_line_label(const char* name) { return name[0] == 'L' && name[1] == 'L' && label_digits_follow(name); }

// A name a symbol line can carry: name characters, not beginning with a
// decimal digit (the line reader skips those).
bool is_carried_name(const char* name) {
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (const char* p = name; *p; ++p)
    if (!is_symbol_name_char(*p)) return false;
  return true;
}

bool is_kept(const GElf_Sym& sym, const char* name) {
  const int type = GELF_ST_TYPE(sym.st_info);
  if (sym.st_shndx == SHN_UNDEF || type == STT_SECTION || type == STT_FILE) return false;
  if (GELF_ST_BIND(sym.st_info) == STB_WEAK) return false;
  if (!name || name[0] == '\0' || std::strncmp(name, "__", 2) == 0) return false;
  return is_carried_name(name) && !is_local_label(name);
}

int16_t read_table(ElfFile& file, Elf_Scn* scn, const GElf_Shdr& shdr, std::vector<TableSymbol>& out) {
  Elf_Data* data = elf_getdata(scn, nullptr);
  if (!data) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
  const size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
  for (size_t i = 1; i < count; ++i) {
    GElf_Sym sym;
    if (!gelf_getsym(data, static_cast<int>(i), &sym)) break;
    const char* name = elf_strptr(file.elf, shdr.sh_link, sym.st_name);
    if (!is_kept(sym, name)) continue;
    TableSymbol s;
    s.name = name;
    s.value = static_cast<uint32_t>(sym.st_value);
    const int type = GELF_ST_TYPE(sym.st_info);
    s.function = type == STT_FUNC || type == STT_GNU_IFUNC;
    s.in_section = sym.st_shndx != SHN_ABS && sym.st_shndx != SHN_COMMON;
    out.push_back(s);
  }
  return 1;
}

int16_t read_tables(ElfFile& file, std::vector<TableSymbol>& out) {
  for (Elf_Scn* scn = elf_nextscn(file.elf, nullptr); scn; scn = elf_nextscn(file.elf, scn)) {
    GElf_Shdr shdr;
    if (!gelf_getshdr(scn, &shdr)) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
    if (shdr.sh_type == SHT_SYMTAB && !read_table(file, scn, shdr, out)) return 0;
  }
  return 1;
}

uint32_t symbol_module(const TableSymbol& s, const ElfDeclarations& declarations, const ElfLines& lines) {
  if (!s.in_section) return ELF_NO_MODULE;
  ElfPlace place;
  const bool declared = s.function ? elf_function_place(declarations, s.name, s.value, place)
                                   : elf_variable_place(declarations, s.value, place);
  if (declared) return place.line != 0 ? place.module : ELF_NO_MODULE;
  return elf_line_module_at(lines, s.value);
}

// The symbols of each module in the order they were added, and the modules
// in the order they first got one; the default module's come first.
struct ModuleBlocks {
  std::vector<int32_t> position;  // by module id: index into `blocks`, -1 for none yet
  std::vector<std::vector<ElfSymbol>> blocks;
  explicit ModuleBlocks(size_t modules) : position(modules, -1), blocks(1) { position[ELF_NO_MODULE] = 0; }
  void add(const ElfModules& modules, uint32_t module, std::string name, uint32_t value) {
    if (position[module] < 0) {
      position[module] = static_cast<int32_t>(blocks.size());
      blocks.emplace_back();
    }
    const std::string& prefix = modules.names[module];
    std::string full = prefix.empty() ? std::string("$$") : prefix;
    full += '.';
    full += name;
    blocks[static_cast<size_t>(position[module])].push_back(ElfSymbol{std::move(full), value});
  }
};

}  // namespace

int16_t read_elf_symbols(ElfFile& file, const ElfDeclarations& declarations, const ElfLines& lines,
                         ElfModules& modules, std::vector<ElfSymbol>& symbols) {
  std::vector<TableSymbol> table;
  if (!read_tables(file, table)) return 0;
  std::stable_sort(table.begin(), table.end(), [](const TableSymbol& a, const TableSymbol& b) {
    if (a.value != b.value) return a.value < b.value;
    return std::strcmp(a.name, b.name) < 0;
  });
  std::vector<uint32_t> module_of(table.size());
  for (size_t i = 0; i < table.size(); ++i) module_of[i] = symbol_module(table[i], declarations, lines);

  ModuleBlocks blocks(modules.names.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const char* name = table[i].name;
    blocks.add(modules, module_of[i], is_line_label(name) ? "#" + std::string(name + 2) : std::string(name),
               table[i].value);
  }
  for (const ElfLineSymbol& l : lines.symbols)
    blocks.add(modules, l.module, "#" + std::to_string(l.line), l.address);

  symbols.clear();
  for (auto& block : blocks.blocks)
    for (auto& s : block) symbols.push_back(std::move(s));
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const ElfSymbol& a, const ElfSymbol& b) { return a.value < b.value; });
  return 1;
}
