// The records of the symbol table: one SymbolEntry per program symbol,
// source-line symbol (name "#" and a line number) or event, and one
// ModuleEntry per module that currently owns at least one entry.
#pragma once
#include <cstdint>

// Longest symbol part and longest module name the table keeps. Longer names
// are cut to this many characters, on insertion and on lookup alike, so a
// long name still finds the entry it created.
constexpr int SYMBOL_NAME_MAX = 31;
constexpr int MODULE_NAME_MAX = 31;

// The module every symbol belongs to when it came without one; it is left
// out of display names.
constexpr const char* NO_MODULE_NAME = "$$";

// Channel uses an event can hold in one of the four event channels.
enum ChannelUse : int8_t {
  CHANNEL_FREE = 0,
  CHANNEL_BREAK = -1,
  CHANNEL_HISTORY_START = -2,
  CHANNEL_HISTORY_END = -3,
  CHANNEL_PERFORMANCE_START = -4,
  CHANNEL_PERFORMANCE_END = -5,
  CHANNEL_TRIGGER = -6,
  CHANNEL_SEQUENCE_ONLY = -7,
};

constexpr uint8_t NO_COVERAGE_UNIT = 255;

struct ModuleEntry {
  char* name = nullptr;          // the table's own copy of the module name
  uint32_t reference_count = 0;  // entries of this module in the table
  ModuleEntry* next = nullptr;   // next module in creation order
  // Kept by the table: the hash of the name (for the name index), and
  // whether the module pattern of search number `tested_search` matched it.
  uint32_t name_hash = 0;
  uint32_t tested_search = 0;
  bool search_match = false;
};

struct SymbolEntry {
  // --- The template: callers fill these in and pass them to insert_symbol.
  uint16_t number = 0;  // given by the table, which alone changes it (its index keeps a copy)
  ModuleEntry* module = nullptr;
  const char* name = name_text;
  uint32_t start_address = 0;
  uint32_t end_address = 0x00FFFFFF;
  uint8_t dont_care = 0x3F;   // bit k: hexadecimal address digit k is "X"
  uint8_t function_code = 0;  // address space code
  uint8_t status = 0;         // event bus status
  uint8_t size = 0;           // event access size
  uint16_t data_low = 0;
  uint16_t data_high = 0xFFFF;
  uint16_t pass_count = 1;
  uint8_t external = 0;
  uint8_t sequential = 0;
  uint8_t break_use = 0;    // 1: the event stops emulation
  uint8_t history = 0;      // 1 start, 2 end of trace recording
  uint8_t performance = 0;  // 1 start, 2 end of a measured interval
  uint8_t trigger = 0;
  uint8_t coverage_unit = NO_COVERAGE_UNIT;
  int8_t channel_uses[4] = {0, 0, 0, 0};

  // --- Owned by the table; insert_symbol ignores whatever a template holds.
  SymbolEntry* next = nullptr;  // next entry of the same bucket, address order
  uint16_t page = 0;            // storage page of this entry (0: host memory)
  uint16_t next_page = 0;       // storage page of `next`
  // The start address the entry was linked at, kept apart from
  // start_address so that the order stays intact even if a caller changes
  // start_address in place; to move an entry, delete and re-insert it.
  uint32_t linked_start = 0;
  // In host memory: the next entry of the same name-index chain. In another
  // storage the index keeps its chains in host memory, and this is the
  // number the table knows the entry by.
  uint32_t index_link = 0;
  char name_text[SYMBOL_NAME_MAX + 1] = {};

  SymbolEntry() = default;
  // A copy is a record of its own: its name points at its own name text.
  SymbolEntry(const SymbolEntry& other) { *this = other; }
  SymbolEntry& operator=(const SymbolEntry& other);
};

// The template of a program symbol loaded from a file: defaults except start
// and end address (both the value) and no don't-care digits.
SymbolEntry program_symbol_template(uint32_t value);
