// The coverage units of the board: four units, each watching one 64 KB page
// in one function-code selection and keeping one bit per 16-bit word of
// that page, set when the word is accessed with the coverage status. Events
// are tied to units: events of the same page and function code share one,
// and every unit records cycles of the one status the first event gave.
//
// Nothing here prints: failures format their error with the event's name
// (-66 to -69) and return 0.
#pragma once
#include <array>
#include <cstdint>

#include "symbols/symbol_entry.h"

namespace coverage_ports {
constexpr uint16_t STATUS_INDEX = 0x1A0;  // W: status table index
constexpr uint16_t MEMORY_READ = 0x1A0;   // R: coverage memory byte at the address; bit k = unit k
constexpr uint16_t STATUS_VALUE = 0x1A1;  // W: status table entry
constexpr uint16_t ADDRESS_LOW = 0x1A2;   // W: coverage memory address bits 0-7 (bit 0 written 0)
constexpr uint16_t ADDRESS_HIGH = 0x1A3;  // W: bits 8-15
constexpr uint16_t MAP_PAGE = 0x1A4;      // W: unit map index: page
constexpr uint16_t MAP_FC = 0x1A5;        // W: unit map index: function code
constexpr uint16_t CONTROL = 0x1A6;       // W (shadow): bit 7 programming, low 4 bits unit select
constexpr uint16_t MEMORY_WRITE = 0x1A7;  // W: coverage memory data (0 clears)
constexpr uint16_t MAP_ENTRY = 0x1A8;     // W: unit map entry (unit mask)
}  // namespace coverage_ports

constexpr int COVERAGE_UNITS = 4;
constexpr uint8_t FREE_UNIT = 255;  // function code of a free unit
constexpr uint32_t COVERAGE_PAGE_SIZE = 0x10000;

struct CoverageUnitRecord {
  uint16_t references = 0;  // events tied to the unit; 0 = free
  uint8_t function_code = FREE_UNIT;
  uint16_t page = 0;  // address bits 16-23 of its events
  // What the unit watched when it was last taken (kept while it is free):
  // its bits of the coverage memory belong to that page and function code.
  bool watched = false;
  uint8_t watched_function_code = 0;
  uint16_t watched_page = 0;
};

struct CoverageState {
  std::array<CoverageUnitRecord, COVERAGE_UNITS> unit{};
  uint16_t in_use = 0;  // events tied to any unit
  uint8_t status = 0;   // the status every unit records: the first tied event's
};
extern CoverageState g_coverage;

// Ties the event to a unit: one of the same page and function code, else a
// free one (one that last watched that page and function code if there is
// such a unit, so that its record is kept; otherwise the first, whose bits
// of the coverage memory are cleared when they were recorded for another
// page or function code). Returns 1 with e.coverage_unit set, or 0 with -68 (don't-care
// digits), -66 (start and end in different pages), -67 (another status than
// the units record) or -69 (no unit left) formatted; the event then has none.
int16_t allocate_coverage_unit(SymbolEntry& e);

// Unties the event (nothing when it has no unit); a unit left without
// events becomes free. The unit map keeps its entries until the next
// allocation.
void release_coverage_unit(SymbolEntry& e);

// The service of event programming (EVENT, the end of a LOAD): a unit the
// event holds is released, then one is allocated for it afresh (it may have
// moved to another page or changed its status).
int16_t program_coverage_unit(SymbolEntry& e);

// Board initialisation: unit map, status table and coverage memory cleared,
// every unit free.
void reset_coverage();
// EDELETE * and the end of a LOAD: the status table cleared and every unit
// free; events that held a unit are marked as asking for one, so that
// programming them again ties them afresh.
void reset_coverage_units();
// /CLEAR: every bit of the coverage memory cleared; units and events stay.
void clear_coverage_memory();

// Reads the flags of `count` addresses from `first` (address bits 0-15;
// first + count at most 0x10000) of the unit: flags[i] = 1 when address
// first + i was accessed (both bytes of a word share a flag). Returns the
// number of accessed addresses.
uint32_t read_coverage(int unit, uint32_t first, uint32_t count, uint8_t* flags);

// Whether the event is tied to a unit (a unit index, not a request).
bool has_coverage_unit(const SymbolEntry& e);
