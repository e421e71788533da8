// Line tables through libdw.
#include "objfiles/elf_lines.h"

#include <dwarf.h>

#include <algorithm>

namespace {

// Code ranges read per unit at most (corrupt range lists end here).
constexpr int RANGES_MAX = 65536;

uint64_t pair_key(uint32_t module, uint32_t value) { return (static_cast<uint64_t>(module) << 32) | value; }

void read_ranges(Dwarf_Die& unit, ElfUnitLines& out) {
  Dwarf_Addr base = 0, start = 0, end = 0;
  ptrdiff_t offset = 0;
  for (int n = 0; n < RANGES_MAX; ++n) {
    // dwarf_ranges returns the offset to pass to the next call, 0 after the last range and a
    // negative value on an error. An error therefore keeps the ranges read so far.
    offset = dwarf_ranges(&unit, offset, &base, &start, &end);
    if (offset <= 0) break;
    // `end` is exclusive but the stored last address is inclusive, so a range that ends at
    // 100000000H still fits as FFFFFFFFH. An empty range has no last address and is dropped.
    if (start < end && end <= UINT32_MAX + uint64_t{1})
      out.ranges.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(end - 1));
  }
}

struct RowView {
  Dwarf_Addr address = 0;
  int line = 0;
  bool statement = false;
  bool end_sequence = false;
  const char* path = nullptr;
};

// False means the row has no usable 32-bit address. A missing line number or flag only falls back
// to 0 or false, so that the row can still end the one before it.
bool view_row(Dwarf_Lines* table, size_t i, RowView& row) {
  Dwarf_Line* line = dwarf_onesrcline(table, i);
  if (!line || dwarf_lineaddr(line, &row.address) != 0) return false;
  if (dwarf_lineno(line, &row.line) != 0) row.line = 0;
  if (dwarf_linebeginstatement(line, &row.statement) != 0) row.statement = false;
  if (dwarf_lineendsequence(line, &row.end_sequence) != 0) row.end_sequence = false;
  row.path = dwarf_linesrc(line, nullptr, nullptr);
  return row.address <= UINT32_MAX;
}

void add_line_symbol(ElfLines& lines, uint32_t module, const RowView& row) {
  if (!row.statement || row.end_sequence || row.line <= 0 || !row.path) return;
  const uint32_t address = static_cast<uint32_t>(row.address);
  const uint32_t line = static_cast<uint32_t>(row.line);
  if (lines.lines_done.count(pair_key(module, line)) || lines.addresses_done.count(pair_key(module, address)))
    return;
  lines.lines_done.insert(pair_key(module, line));
  lines.addresses_done.insert(pair_key(module, address));
  lines.symbols.push_back(ElfLineSymbol{module, line, address});
}

}  // namespace

int16_t read_unit_lines(ElfFile& file, Dwarf_Die& unit, ElfModules& modules, ElfLines& lines) {
  // The entry is added even for a unit without a line table, so `units` keeps one element for each
  // call.
  lines.units.emplace_back();
  ElfUnitLines& out = lines.units.back();
  read_ranges(unit, out);
  if (!dwarf_hasattr(&unit, DW_AT_stmt_list)) return 1;
  Dwarf_Lines* table = nullptr;
  size_t count = 0;
  if (dwarf_getsrclines(&unit, &table, &count) != 0)
    return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
  RowView row, next;
  // The loop looks one row ahead, because a row's end is the next row's address. Each row is
  // viewed once as `next` and then moved into `row`.
  bool have_next = count > 0 && view_row(table, 0, next);
  for (size_t i = 0; i < count; ++i) {
    const bool have_row = have_next;
    row = next;
    have_next = i + 1 < count && view_row(table, i + 1, next);
    if (!have_row) continue;
    const uint32_t module = elf_module_of_path(modules, row.path);
    // This comes before the test for covered addresses, so a row that covers nothing can still
    // give its line a symbol.
    add_line_symbol(lines, module, row);
    // A row covers the addresses up to the next row; of rows at one address
    // only the last covers anything.
    if (row.end_sequence || !have_next || next.address <= row.address) continue;
    out.rows.push_back(ElfLineRow{static_cast<uint32_t>(row.address), static_cast<uint32_t>(next.address),
                                  row.line > 0 ? static_cast<uint32_t>(row.line) : 0, module});
  }
  return 1;
}

uint32_t elf_line_module_at(const ElfLines& lines, uint32_t address) {
  for (const ElfUnitLines& unit : lines.units) {
    const bool inside = std::any_of(unit.ranges.begin(), unit.ranges.end(), [address](const auto& r) {
      return r.first <= address && address <= r.second;
    });
    if (!inside) continue;
    // Finds the first row that begins after the address; the one before it is the only candidate.
    // With rows 1000H-1004H and 1010H-1014H, address 1008H picks the first row, whose end rules it
    // out, and the search goes on to the next unit.
    auto after = std::upper_bound(unit.rows.begin(), unit.rows.end(), address,
                                  [](uint32_t a, const ElfLineRow& r) { return a < r.address; });
    if (after == unit.rows.begin()) continue;
    const ElfLineRow& row = *(after - 1);
    if (address >= row.end) continue;
    return row.line != 0 ? row.module : ELF_NO_MODULE;
  }
  return ELF_NO_MODULE;
}
