// EVENT [name] field = value [value] field = value ...
// EVENT [name]                                        (the prompt dialogue)
//
// Defines an event or changes the events of a name. The assignments come in
// groups of three words (field = value) or four (field = value value, for
// ADDRESS and DATA): a group has four words when exactly four remain or when
// its fifth word is not "=". Every group is read before anything changes,
// so a bad group leaves every event as it was.
#include <cstring>

#include "events/event_commands.h"
#include "events/event_define.h"
#include "events/event_dialogue.h"
#include "events/event_fields.h"
#include "events/event_select.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"

namespace {

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// The fields given by the groups from words[first], into `values`.
int16_t read_assignments(int16_t count, char** words, int16_t first, SymbolEntry& values, uint16_t& given) {
  given = 0;
  for (int16_t i = first; i < count;) {
    const int16_t remaining = static_cast<int16_t>(count - i);
    if (remaining < 3) return format_error(ERR_SYNTAX);
    const int16_t group = (remaining == 4 || (remaining >= 5 && !is_equals(words[i + 4]))) ? 4 : 3;
    if (!is_equals(words[i + 1])) return format_error(ERR_SYNTAX);
    const auto field = static_cast<EventField>(lookup_keyword(words[i], event_field_keywords));
    if (field == FIELD_NONE) return format_error(ERR_SYNTAX);
    if (group == 4 && field != FIELD_ADDRESS && field != FIELD_DATA) return format_error(ERR_SYNTAX);
    if (!parse_field_value(field, static_cast<int16_t>(group - 2), words + i + 2, values, given)) return 0;
    i = static_cast<int16_t>(i + group);
  }
  return 1;
}

int16_t define_with_fields(const char* name, const SymbolEntry& values, uint16_t given) {
  SymbolEntry definition;
  copy_given_fields(values, given, definition);
  if (!define_new_event(definition, name)) return report_error(0);
  return 1;
}

int16_t change_named_events(const EventList& events, const SymbolEntry& values, uint16_t given) {
  int16_t result = 1;
  for (const EventHandle& h : events) {
    if (!update_event(h, values, given)) result = report_error(0);
  }
  return result;
}

}  // namespace

int16_t event_command(int16_t count, char** words) {
  if (count == 1) return event_dialogue(nullptr);
  if (count == 2) return event_dialogue(words[1]);
  // "EVENT name field = ..." has the name first; "EVENT field = ..." none.
  const bool named = !is_equals(words[2]);
  const int16_t groups_from = named ? 2 : 1;
  SymbolEntry values;
  uint16_t given = 0;
  if (!read_assignments(count, words, groups_from, values, given)) return report_error(0);
  if (!named) return define_with_fields("", values, given);
  const char* name = words[1];
  EventList events = events_named(name);
  if (!events.empty()) return change_named_events(events, values, given);
  if (!check_symbol_name(name)) return report_error(0);
  return define_with_fields(name, values, given);
}
