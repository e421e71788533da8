// Temporary break events.
#include "events/temp_breaks.h"

#include "events/event_program.h"
#include "events/event_select.h"
#include "shell/errors.h"
#include "symbols/symbol_table.h"

void delete_made_event(const EventHandle& h) {
  SymbolEntry* e = event_of(h);
  if (!e) return;
  free_event(*e);
  // Read now, because e must not be used once the symbol is deleted.
  const uint16_t number = e->number;
  if (event_of(h)) delete_symbol();
  // If the event had number 7 and the counter is at 8, it goes back to 7; at 9 a newer event holds
  // 8 and the counter stays.
  if (static_cast<uint16_t>(number + 1) == symbol_number_counter()) set_symbol_number(number);
}

bool create_temp_break(const std::string& name, uint32_t address, uint8_t space) {
  SymbolEntry definition;
  // Addresses are 24 bits wide; start and end are equal, so the event covers one address.
  definition.start_address = address & 0xFFFFFF;
  definition.end_address = definition.start_address;
  definition.dont_care = 0;
  definition.function_code = space;
  SymbolEntry* e = insert_symbol(definition, name.c_str());
  if (!e) {
    format_error(ERR_TABLE_FULL);
    return false;
  }
  if (event_set_use(*e, CHANNEL_BREAK)) return true;
  delete_made_event(handle_of(e));
  return false;
}

void delete_temp_break(const std::string& name) {
  const EventList events = events_named(name.c_str());
  if (!events.empty()) delete_made_event(events.back());
}
