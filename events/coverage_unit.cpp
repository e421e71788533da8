// Allocation of the coverage units and the programming of their tables.
#include "events/coverage_unit.h"

#include "events/event_keywords.h"
#include "shell/errors.h"
#include "symbols/symbol_match.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"
#include "target/board.h"

// Shares four hardware units among the events and keeps the board's tables in step with the
// records held here. An allocation picks a unit, sets the common status if no event is tied yet,
// and rewrites the unit map when a free unit is taken. Releasing changes only the records, and
// what a unit last watched outlives its release, so an event programmed again can find its earlier
// flags. Table and memory accesses are bracketed by entering and leaving programming mode, and the
// helpers that touch the tables rely on their caller for that.
CoverageState g_coverage;

namespace {

using namespace coverage_ports;

constexpr uint8_t PROGRAMMING = 0x80;
constexpr uint8_t UNIT_SELECT = 0x0F;
constexpr uint8_t SELECT_NONE = 0x0F;
// The select bits are active low: unit 2's code masked to four bits is 0x0B, where only bit 2 is
// clear. SELECT_NONE has all four set, and 0 selects every unit.
constexpr uint8_t UNIT_SELECT_CODE[COVERAGE_UNITS] = {0xFE, 0xFD, 0xFB, 0xF7};
constexpr uint8_t UNIT_BIT[COVERAGE_UNITS] = {0x01, 0x02, 0x04, 0x08};
constexpr int STATUS_ENTRIES = 256;
constexpr int MAP_FUNCTION_CODES = 8;
constexpr int MAP_PAGES = 256;
constexpr uint8_t READ_BIT = 0x08;  // bus direction in a status table index
constexpr uint8_t CPU_SPACE = 7;

void enter_programming() { board_set_bits(CONTROL, PROGRAMMING | UNIT_SELECT, PROGRAMMING | SELECT_NONE); }
void leave_programming() { board_set_bits(CONTROL, PROGRAMMING | UNIT_SELECT, SELECT_NONE); }

uint16_t page_of(uint32_t address) { return static_cast<uint16_t>((address >> 16) & 0xFF); }

// The read and CPU statuses take only read cycles and the write status only writes; any other
// status takes both directions.
bool status_accepts(uint8_t status, bool read) {
  switch (status) {
    case STATUS_READ:
    case STATUS_CPU: return read;
    case STATUS_WRITE: return !read;
    default: return true;
  }
}

bool unit_accepts(const CoverageUnitRecord& u, unsigned fc) {
  if (u.references == 0 || u.function_code == FREE_UNIT) return false;
  // Under the CPU status the event's own function code plays no part: only CPU space cycles count.
  if (g_coverage.status == STATUS_CPU) return fc == CPU_SPACE;
  // The matcher takes a symbol, so a temporary one carries the unit's function code.
  SymbolEntry probe;
  probe.function_code = u.function_code;
  return function_code_matches(probe, static_cast<uint8_t>(fc)) != 0;
}

// The table walks send their writes in lists (board_list_write).
void program_status_table(uint8_t status) {
  BoardWriteList list;
  for (int i = 0; i < STATUS_ENTRIES; ++i) {
    board_list_write(list, STATUS_INDEX, static_cast<uint8_t>(i));
    board_list_write(list, STATUS_VALUE, status_accepts(status, (i & READ_BIT) != 0) ? 1 : 0);
  }
  board_list_send(list);
}

void clear_status_table() {
  BoardWriteList list;
  for (int i = 0; i < STATUS_ENTRIES; ++i) {
    board_list_write(list, STATUS_INDEX, static_cast<uint8_t>(i));
    board_list_write(list, STATUS_VALUE, 0);
  }
  board_list_send(list);
}

// Every entry of the unit map: the units whose page and function code take
// cycles of that function code and page (all 0 when `clear`).
void program_unit_map(bool clear) {
  BoardWriteList list;
  for (int fc = 0; fc < MAP_FUNCTION_CODES; ++fc) {
    for (int page = 0; page < MAP_PAGES; ++page) {
      uint8_t mask = 0;
      for (int k = 0; !clear && k < COVERAGE_UNITS; ++k) {
        const CoverageUnitRecord& u = g_coverage.unit[k];
        // Units can share an entry: if units 0 and 2 watch the same page and both accept this
        // function code, the mask is 0x05. Since every entry is rewritten, those of units freed
        // earlier disappear here too.
        if (u.page == page && unit_accepts(u, static_cast<unsigned>(fc))) mask |= UNIT_BIT[k];
      }
      board_list_write(list, MAP_FC, static_cast<uint8_t>(fc));
      board_list_write(list, MAP_PAGE, static_cast<uint8_t>(page));
      board_list_write(list, MAP_ENTRY, mask);
    }
  }
  board_list_send(list);
}

// The watched fields are left alone on purpose; choose_unit uses them to give a returning event
// its old unit.
void free_unit(CoverageUnitRecord& u) {
  u.references = 0;
  u.function_code = FREE_UNIT;
  u.page = 0;
}

void free_all_units() {
  for (CoverageUnitRecord& u : g_coverage.unit) free_unit(u);
  g_coverage.in_use = 0;
}

bool watched_for(const CoverageUnitRecord& u, uint16_t page, uint8_t function_code) {
  return u.watched && u.watched_page == page && u.watched_function_code == function_code;
}

// The unit for the event: one in use with its page and function code, else
// a free one that last watched them, else the first free one; -1 when there
// is none.
int choose_unit(const SymbolEntry& e) {
  const uint16_t page = page_of(e.start_address);
  for (int k = 0; k < COVERAGE_UNITS; ++k) {
    const CoverageUnitRecord& u = g_coverage.unit[k];
    if (u.references > 0 && u.page == page && u.function_code == e.function_code) return k;
  }
  for (int k = 0; k < COVERAGE_UNITS; ++k) {
    const CoverageUnitRecord& u = g_coverage.unit[k];
    if (u.references == 0 && watched_for(u, page, e.function_code)) return k;
  }
  for (int k = 0; k < COVERAGE_UNITS; ++k)
    if (g_coverage.unit[k].references == 0) return k;
  return -1;
}

// Clears unit k's bits of the coverage memory, keeping the other units'
// (inside programming mode; every unit selected, so a read shows all four).
void clear_unit_bits(int k) {
  board_set_bits(CONTROL, UNIT_SELECT, 0);
  for (uint32_t a = 0; a < COVERAGE_PAGE_SIZE; a += 2) {
    board_write(ADDRESS_HIGH, static_cast<uint8_t>(a >> 8));
    board_write(ADDRESS_LOW, static_cast<uint8_t>(a & 0xFE));
    const uint8_t bits = board_read(MEMORY_READ);
    // The write covers all four bits at once, so the others are put back as read: 0x0B for unit 1
    // becomes 0x09. Words without this unit's bit need no write.
    if (bits & UNIT_BIT[k]) board_write(MEMORY_WRITE, static_cast<uint8_t>(bits & ~UNIT_BIT[k] & 0x0F));
  }
  board_set_bits(CONTROL, UNIT_SELECT, SELECT_NONE);
}

// A free unit taken for the event's page and function code.
void take_unit(int k, const SymbolEntry& e) {
  CoverageUnitRecord& u = g_coverage.unit[k];
  u.function_code = e.function_code;
  u.page = page_of(e.start_address);
  // This has to come before the watched fields are overwritten, because they tell whose flags the
  // memory holds. Flags of the same page and function code are kept.
  if (u.watched && !watched_for(u, u.page, u.function_code)) clear_unit_bits(k);
  u.watched = true;
  u.watched_page = u.page;
  u.watched_function_code = u.function_code;
  // The map is built from the records, so the reference count, page, function code and common
  // status must be set by now; a unit with no references would be left out.
  program_unit_map(false);
}

int16_t refuse(SymbolEntry& e, int16_t code) {
  e.coverage_unit = NO_COVERAGE_UNIT;
  return format_error(code, symbol_display_name(&e));
}

}  // namespace

bool has_coverage_unit(const SymbolEntry& e) { return e.coverage_unit < COVERAGE_UNITS; }

// An event that already holds a unit must be released first, or it would be counted twice. All
// refusals come before programming mode is entered, so they leave the board and the unit records
// unchanged.
int16_t allocate_coverage_unit(SymbolEntry& e) {
  if (e.dont_care != 0) return refuse(e, ERR_COVERAGE_DONT_CARE);
  // Pages are compared on bits 16-23 only, so the limit on the end address is needed as well:
  // 01010000 would otherwise pass for page 01. A range from 01FFF0 to 020010 is refused because it
  // spans pages 01 and 02.
  if (page_of(e.start_address) != page_of(e.end_address) || e.end_address < e.start_address ||
      e.end_address > 0x00FFFFFF)
    return refuse(e, ERR_COVERAGE_RANGE);
  if (g_coverage.in_use > 0 && e.status != g_coverage.status) return refuse(e, ERR_COVERAGE_BUSY);
  const int k = choose_unit(e);
  if (k < 0) return refuse(e, ERR_COVERAGE_FULL);
  enter_programming();
  // With no event tied, the status is free to change; later events must match it because the
  // status table serves all units.
  if (g_coverage.in_use == 0) {
    g_coverage.status = e.status;
    program_status_table(e.status);
  }
  CoverageUnitRecord& u = g_coverage.unit[k];
  // Only the first event on a unit takes it; one that joins a unit in use finds the map already
  // right.
  if (u.references++ == 0) take_unit(k, e);
  ++g_coverage.in_use;
  leave_programming();
  e.coverage_unit = static_cast<uint8_t>(k);
  return 1;
}

// Goes by the stored unit index, not the address, so it also works after the event has moved. The
// checks for zero keep the counts from wrapping.
void release_coverage_unit(SymbolEntry& e) {
  if (has_coverage_unit(e)) {
    CoverageUnitRecord& u = g_coverage.unit[e.coverage_unit];
    if (u.references > 0 && --u.references == 0) free_unit(u);
    if (g_coverage.in_use > 0) --g_coverage.in_use;
  }
  e.coverage_unit = NO_COVERAGE_UNIT;
}

int16_t program_coverage_unit(SymbolEntry& e) {
  // Releasing first lets the only tied event change its status, as in_use drops to 0 before the
  // status is compared.
  release_coverage_unit(e);
  return allocate_coverage_unit(e);
}

void reset_coverage() {
  enter_programming();
  program_unit_map(true);
  clear_status_table();
  leave_programming();
  g_coverage = CoverageState{};
  // Comes after the programming bracket above, since it enters and leaves that mode itself. Units
  // whose watched mark was just reset are not cleared when taken, so the memory has to start out
  // empty.
  clear_coverage_memory();
}

void reset_coverage_units() {
  enter_programming();
  // With every status entry 0 no cycle is accepted, so the unit map can stay as it is.
  clear_status_table();
  leave_programming();
  free_all_units();
  // Events must lose their old index, or releasing one later would lower the count of a unit that
  // by then belongs to others.
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
    if (has_coverage_unit(*e)) e->coverage_unit = COVERAGE_REQUESTED;
}

void clear_coverage_memory() {
  board_set_bits(CONTROL, PROGRAMMING, PROGRAMMING);
  BoardWriteList list;
  for (int high = 0; high < 256; ++high) {
    for (int low = 0; low < 256; low += 2) {
      board_list_write(list, ADDRESS_HIGH, static_cast<uint8_t>(high));
      board_list_write(list, ADDRESS_LOW, static_cast<uint8_t>(low));
      board_list_write(list, MEMORY_WRITE, 0);
    }
  }
  board_list_send(list);
  leave_programming();
}

// Flags past the end of the page are not written, and for a unit number out of range none are, so
// the caller should preset them. The result counts addresses, not words: one accessed word read at
// both its bytes adds 2.
uint32_t read_coverage(int unit, uint32_t first, uint32_t count, uint8_t* flags) {
  if (unit < 0 || unit >= COVERAGE_UNITS) return 0;
  board_set_bits(CONTROL, PROGRAMMING | UNIT_SELECT, PROGRAMMING | (UNIT_SELECT_CODE[unit] & UNIT_SELECT));
  uint32_t accessed = 0;
  for (uint32_t i = 0; i < count && first + i < COVERAGE_PAGE_SIZE; ++i) {
    const uint32_t a = first + i;
    board_write(ADDRESS_HIGH, static_cast<uint8_t>(a >> 8));
    board_write(ADDRESS_LOW, static_cast<uint8_t>(a & 0xFE));
    flags[i] = (board_read(MEMORY_READ) & UNIT_BIT[unit]) != 0 ? 1 : 0;
    accessed += flags[i];
  }
  leave_programming();
  return accessed;
}
