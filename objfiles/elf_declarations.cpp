// Functions and variables of the DWARF debug information entries.
#include "objfiles/elf_declarations.h"

#include <dwarf.h>

#include <algorithm>
#include <cstring>

namespace {

// Code ranges read per function at most (corrupt range lists end here).
constexpr int RANGES_MAX = 65536;

struct UnitWalk {
  ElfModules& modules;
  ElfDeclarations& declarations;
  std::unordered_map<uint32_t, ElfPlace> variables;  // this unit's, the last declared kept
  uint32_t unit = 0;
};

bool is_function_tag(int tag) {
  return tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine || tag == DW_TAG_entry_point;
}

const char* string_attribute(Dwarf_Die& die, unsigned int name) {
  Dwarf_Attribute attribute;
  return dwarf_formstring(dwarf_attr_integrate(&die, name, &attribute));
}

// The linkage name where there is one, else the name; found through an
// abstract origin or specification too.
const char* function_name(Dwarf_Die& die) {
  if (const char* name = string_attribute(die, DW_AT_linkage_name)) return name;
  if (const char* name = string_attribute(die, DW_AT_MIPS_linkage_name)) return name;
  return string_attribute(die, DW_AT_name);
}

// False when the entry names no source file.
bool declaration_place(UnitWalk& walk, Dwarf_Die& die, ElfPlace& place) {
  const char* path = dwarf_decl_file(&die);
  if (!path) return false;
  place.module = elf_module_of_path(walk.modules, path);
  if (dwarf_decl_line(&die, &place.line) != 0) place.line = 0;
  return true;
}

void add_function(UnitWalk& walk, Dwarf_Die& die, uint32_t order) {
  ElfFunction f;
  f.name = function_name(die);
  if (!f.name || f.name[0] == '\0' || !declaration_place(walk, die, f.place)) return;
  f.unit = walk.unit;
  f.order = order;
  Dwarf_Addr base = 0, start = 0, end = 0;
  ptrdiff_t offset = 0;
  for (int n = 0; n < RANGES_MAX; ++n) {
    offset = dwarf_ranges(&die, offset, &base, &start, &end);
    if (offset <= 0) break;
    if (start >= end || end > UINT32_MAX + uint64_t{1}) continue;
    f.low = static_cast<uint32_t>(start);
    f.last = static_cast<uint32_t>(end - 1);
    walk.declarations.functions.push_back(f);
  }
}

// A variable with a fixed address: its location is DW_OP_addr alone.
void add_variable(UnitWalk& walk, Dwarf_Die& die) {
  Dwarf_Attribute location;
  if (!dwarf_attr(&die, DW_AT_location, &location)) return;
  Dwarf_Op* ops = nullptr;
  size_t count = 0;
  if (dwarf_getlocation(&location, &ops, &count) != 0 || count != 1 || ops[0].atom != DW_OP_addr) return;
  if (ops[0].number > UINT32_MAX) return;
  ElfPlace place;
  if (!declaration_place(walk, die, place)) return;
  walk.variables[static_cast<uint32_t>(ops[0].number)] = place;
}

void visit(UnitWalk& walk, Dwarf_Die& die, uint32_t order) {
  const int tag = dwarf_tag(&die);
  if (is_function_tag(tag))
    add_function(walk, die, order);
  else if (tag == DW_TAG_variable)
    add_variable(walk, die);
}

// Every entry below the unit, in the order of the file (each entry before its
// children, the children before the next sibling). A sibling must lie behind
// its entry, so that a damaged sibling link cannot send the walk round.
int16_t walk_unit(ElfFile& file, Dwarf_Die& unit, UnitWalk& walk) {
  std::vector<Dwarf_Die> pending;
  Dwarf_Die die;
  int found = dwarf_child(&unit, &die);
  if (found < 0) return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
  if (found == 0) pending.push_back(die);
  while (!pending.empty()) {
    die = pending.back();
    pending.pop_back();
    visit(walk, die, static_cast<uint32_t>(walk.declarations.functions.size()));
    Dwarf_Die next;
    found = dwarf_siblingof(&die, &next);
    if (found < 0) return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
    if (found == 0) {
      if (dwarf_dieoffset(&next) <= dwarf_dieoffset(&die))
        return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, "a sibling entry that goes backwards");
      pending.push_back(next);
    }
    if (dwarf_haschildren(&die) > 0) {
      found = dwarf_child(&die, &next);
      if (found < 0) return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
      if (found == 0) pending.push_back(next);
    }
  }
  return 1;
}

}  // namespace

int16_t read_unit_declarations(ElfFile& file, Dwarf_Die& unit, uint32_t unit_index, ElfModules& modules,
                               ElfDeclarations& declarations) {
  UnitWalk walk{modules, declarations, {}, unit_index};
  if (!walk_unit(file, unit, walk)) return 0;
  // The first unit that declares a variable at an address keeps it.
  for (const auto& [address, place] : walk.variables) declarations.variables.emplace(address, place);
  return 1;
}

void finish_declarations(ElfDeclarations& declarations) {
  auto& functions = declarations.functions;
  std::stable_sort(functions.begin(), functions.end(),
                   [](const ElfFunction& a, const ElfFunction& b) { return a.low < b.low; });
  declarations.reach.resize(functions.size());
  uint32_t reach = 0;
  for (size_t i = 0; i < functions.size(); ++i) {
    reach = std::max(reach, functions[i].last);
    declarations.reach[i] = reach;
  }
}

bool elf_function_place(const ElfDeclarations& declarations, const char* name, uint32_t address,
                        ElfPlace& place) {
  const auto& functions = declarations.functions;
  auto after = std::upper_bound(functions.begin(), functions.end(), address,
                                [](uint32_t a, const ElfFunction& f) { return a < f.low; });
  const ElfFunction* best = nullptr;
  for (size_t i = static_cast<size_t>(after - functions.begin());
       i-- > 0 && declarations.reach[i] >= address;) {
    const ElfFunction& f = functions[i];
    if (address > f.last || !std::strstr(name, f.name)) continue;
    // The first unit wins; within it the smallest range, and of equal ones
    // the entry read last.
    if (best &&
        (f.unit > best->unit ||
         (f.unit == best->unit && (f.last - f.low > best->last - best->low ||
                                   (f.last - f.low == best->last - best->low && f.order < best->order)))))
      continue;
    best = &f;
  }
  if (!best) return false;
  place = best->place;
  return true;
}

bool elf_variable_place(const ElfDeclarations& declarations, uint32_t address, ElfPlace& place) {
  auto it = declarations.variables.find(address);
  if (it == declarations.variables.end()) return false;
  place = it->second;
  return true;
}
