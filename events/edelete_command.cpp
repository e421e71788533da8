// EDELETE name | * | first +count | first last
//
// Deletes events: "*" clears the whole symbol table (program symbols too),
// frees every channel and coverage unit and restarts the numbering at 1; a
// name deletes every event of that name (or, when none has it and the word
// begins with a digit, every event at that address); the range forms delete
// events in address order. Each event's channels and coverage unit are
// freed before it goes.
#include "events/event_commands.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

namespace {

bool is_everything(const char* word) {
  const SymbolNameParts parts = split_symbol_name(word);
  return parts.module == "*" && parts.symbol == "*";
}

void delete_event(const EventHandle& h) {
  SymbolEntry* e = event_of(h);
  if (!e) return;
  free_event(*e);
  if (e->coverage_unit != NO_COVERAGE_UNIT && event_coverage_hooks.release_unit)
    event_coverage_hooks.release_unit(*e);
  if (event_of(h)) delete_symbol();
}

}  // namespace

int16_t edelete_command(int16_t count, char** words) {
  const int16_t arguments = static_cast<int16_t>(count - 1);
  if (arguments < 1 || arguments > 2) return report_error(ERR_SYNTAX);
  if (arguments == 1 && is_everything(words[1])) {
    clear_symbol_table();
    reset_event_units();
    set_symbol_number(1);
    return 1;
  }
  EventList events;
  if (!select_events(arguments, words + 1, true, events)) return report_error(0);
  for (const EventHandle& h : events) delete_event(h);
  if (symbol_count() == 0) set_symbol_number(1);
  return 1;
}
