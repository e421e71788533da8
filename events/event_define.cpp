// Defining and changing events.
#include "events/event_define.h"

#include <string>

#include "events/event_fields.h"
#include "events/event_program.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

int16_t define_new_event(const SymbolEntry& definition, const char* name, SymbolEntry** added) {
  SymbolEntry fields = definition;
  for (int8_t& use : fields.channel_uses) use = CHANNEL_FREE;
  SymbolEntry* e = insert_symbol(fields, name);
  if (added) *added = e;
  if (!e) return format_error(ERR_TABLE_FULL);
  return program_event(*e);
}

int16_t update_event(const EventHandle& event, const SymbolEntry& values, uint16_t given) {
  SymbolEntry* e = event_of(event);
  if (!e) return 1;
  free_event(*e);
  SymbolEntry changed = *e;
  copy_given_fields(values, given, changed);
  if (given & field_bit(FIELD_ADDRESS)) {
    const std::string name = symbol_full_name(e);
    select_symbol(event.entry, event.page);
    // The moved entry keeps its number, so the one its insertion took is
    // given back.
    const uint16_t counter = symbol_number_counter();
    if (SymbolEntry* moved = reinsert_symbol(changed, name.c_str())) {
      set_symbol_number(counter);
      return program_event(*moved);
    }
    // It could not be moved: it stays as it was, programmed again.
    if ((e = event_of(event)) != nullptr) program_event(*e);
    return format_error(ERR_TABLE_FULL);
  }
  copy_given_fields(values, given, *e);
  return program_event(*e);
}
