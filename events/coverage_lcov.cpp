// The lcov tracefile of the line coverage.
#include "events/coverage_lcov.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "events/coverage_unit.h"
#include "platform/files.h"
#include "shell/errors.h"
#include "symbols/symbol_match.h"
#include "symbols/symbol_table.h"

namespace {

// Turns the word flags kept by the coverage units into per-line results and writes them as a
// tracefile. Gathering walks the symbol table and fills one entry per module; the source search
// then sets each entry's path, and the writer puts out only entries that have one. The search
// therefore has to run between gathering and writing.
constexpr const char* SOURCE_EXTENSIONS[] = {".c", ".s", ".S", ".asm", ".cpp", ".cc"};
constexpr uint32_t LINE_NUMBER_MAX = 99999999;

// The event with a unit whose range holds the address, or nullptr.
const SymbolEntry* covering(const std::vector<SymbolEntry>& covered, uint32_t address) {
  // Where ranges overlap, the first event in the list decides which unit is read.
  for (const SymbolEntry& e : covered)
    if (address_in_symbol(e, address)) return &e;
  return nullptr;
}

// Whether the word at the address was accessed; `known` is false when no
// unit watches it.
bool word_accessed(const std::vector<SymbolEntry>& covered, uint32_t address, bool& known) {
  const SymbolEntry* e = covering(covered, address);
  known = e != nullptr;
  if (!e) return false;
  uint8_t flag = 0;
  // A unit covers a single page, so only the low 16 bits select the word within it.
  read_coverage(e->coverage_unit, address & 0xFFFF, 1, &flag);
  return flag != 0;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The reference lasts only until another module is added, since push_back may move the elements.
ModuleLines& lines_of(std::vector<ModuleLines>& modules, const char* module) {
  for (ModuleLines& m : modules)
    if (m.module == module) return m;
  modules.push_back(ModuleLines{module, {}, {}, {}});
  return modules.back();
}

}  // namespace

uint32_t line_number_of(const char* name) {
  if (name[0] != '#' || name[1] == '\0') return 0;
  uint32_t n = 0;
  for (const char* p = name + 1; *p; ++p) {
    // Checking n before the multiplication keeps it within 32 bits: a ninth digit still fits, a
    // tenth makes the name no line symbol.
    if (*p < '0' || *p > '9' || n > LINE_NUMBER_MAX) return 0;
    n = n * 10 + static_cast<uint32_t>(*p - '0');
  }
  return n;
}

int16_t gather_line_coverage(std::vector<ModuleLines>& modules) {
  modules.clear();
  std::vector<SymbolEntry> covered;
  // The units are collected in a walk of their own, as a line symbol may come before the event
  // that covers it.
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
    if (has_coverage_unit(*e)) covered.push_back(*e);
  if (covered.empty()) return format_error(ERR_NOT_COVERAGE, "*");
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
    const uint32_t line = line_number_of(e->name);
    if (line == 0 || !e->module) continue;
    // Flags are kept per 16-bit word, so the address is rounded down to an even one.
    const uint32_t address = e->start_address & 0xFFFFFE;
    // The lookups below leave the walk where it was: they read only the
    // copies of the covered events.
    bool known = false, next_known = false;
    const bool first = word_accessed(covered, address, known);
    if (!known) continue;
    const bool second = word_accessed(covered, address + 2, next_known);
    // If no unit watches the following word, as when the event's range ends at this one, the first
    // word alone decides. With both watched, flags 1 and 0 mean the line was not executed.
    const bool executed = first && (second || !next_known);
    bool& hit = lines_of(modules, e->module->name).lines[line];
    // Several symbols can carry the same line number in a module; one executed piece is enough to
    // mark the line.
    hit = hit || executed;
  }
  if (modules.empty()) return format_error(ERR_NO_SYMBOL, "*.#*");
  return 1;
}

bool find_module_source(const std::string& directory, ModuleLines& module) {
  const std::string base = host_path(directory.c_str()) + "/" + module.module;
  std::vector<std::string> candidates;
  if (module.module.find('.') != std::string::npos) candidates.push_back(base);
  // The extensions are also tried on a name that holds a dot, after the plain name, so "a.b" can
  // still find "a.b.c".
  for (const char* ext : SOURCE_EXTENSIONS) candidates.push_back(base + ext);
  for (const std::string& c : candidates) {
    if (!is_regular_file(c)) continue;
    char resolved[PATH_MAX];
    // A candidate that cannot be resolved is passed over, and the module is changed only once a
    // path is complete.
    if (!::realpath(c.c_str(), resolved)) continue;
    module.source = resolved;
    module.shown = c;
    return true;
  }
  return false;
}

std::string lcov_record(const std::string& source, const std::map<uint32_t, bool>& lines) {
  std::string text = "TN:\nSF:" + source + "\n";
  uint32_t hit = 0;
  char line[64];
  for (const auto& [number, executed] : lines) {
    std::snprintf(line, sizeof line, "DA:%u,%d\n", number, executed ? 1 : 0);
    text += line;
    hit += executed ? 1 : 0;
  }
  std::snprintf(line, sizeof line, "LF:%zu\nLH:%u\nend_of_record\n", lines.size(), hit);
  return text + line;
}

int16_t write_lcov_file(const std::string& name, const std::vector<ModuleLines>& modules) {
  FileReplacement out;
  if (!open_replacement(host_path(name.c_str()).c_str(), "w", out)) return format_error(ERR_FILE_OPEN);
  for (const ModuleLines& m : modules) {
    if (m.source.empty()) continue;
    if (std::fputs(lcov_record(m.source, m.lines).c_str(), out.file) < 0) {
      // Discarding the unfinished replacement leaves an existing file of that name as it was.
      discard_replacement(out);
      return format_error(ERR_FILE_WRITE);
    }
  }
  if (!commit_replacement(out)) return format_error(ERR_FILE_CLOSE);
  return 1;
}
