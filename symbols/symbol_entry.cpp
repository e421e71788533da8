/*
 * Copies symbol records and builds the starting record for a loaded program symbol; the copy
 * constructor goes through the assignment below, so both follow the same rules.
 */
#include "symbols/symbol_entry.h"

#include <cstring>

SymbolEntry& SymbolEntry::operator=(const SymbolEntry& other) {
  if (this == &other) return *this;
  number = other.number;
  module = other.module;
  start_address = other.start_address;
  end_address = other.end_address;
  dont_care = other.dont_care;
  function_code = other.function_code;
  status = other.status;
  size = other.size;
  data_low = other.data_low;
  data_high = other.data_high;
  pass_count = other.pass_count;
  external = other.external;
  sequential = other.sequential;
  break_use = other.break_use;
  history = other.history;
  performance = other.performance;
  trigger = other.trigger;
  coverage_unit = other.coverage_unit;
  std::memcpy(channel_uses, other.channel_uses, sizeof channel_uses);
  next = other.next;
  page = other.page;
  next_page = other.next_page;
  linked_start = other.linked_start;
  index_link = other.index_link;
  std::memcpy(name_text, other.name_text, sizeof name_text);
  // Copying the pointer instead would tie this record to the other one's buffer, which may be gone
  // first.
  name = name_text;
  return *this;
}

SymbolEntry program_symbol_template(uint32_t value) {
  SymbolEntry e;
  e.start_address = value;
  e.end_address = value;
  // The default 0x3F would mark all six address digits as don't-care.
  e.dont_care = 0;
  return e;
}
