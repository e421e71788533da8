// BREAK                                        list the events with break set
// BREAK name [= ON|OFF]                        break on every symbol of that name
// BREAK address [status] [count] [= ON|OFF]    an anonymous event at the address
// BREAK /RANGE start end|+length [status] [count] [= ON|OFF]
// BREAK /MULTI first last [= ON|OFF]           every event from first to last
//
// ON is the default. A word that names no symbol is taken as an address.
// An anonymous event whose break cannot be set is deleted again and its
// number given back.
#include <cstring>

#include "events/event_commands.h"
#include "events/event_fields.h"
#include "events/event_listing.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "shell/errors.h"
#include "shell/qualifiers.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

namespace {

enum BreakQualifier : int16_t { BREAK_QUALIFIER_NONE = 0, BREAK_MULTI = 1, BREAK_RANGE = 2 };
const KeywordEntry break_qualifiers[] = {
    {"MULTI", 1, BREAK_MULTI}, {"RANGE", 1, BREAK_RANGE}, {nullptr, 0, BREAK_QUALIFIER_NONE}};

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// An "= ON|OFF" at the end of the words: `used` gets the count of the words
// before it and `on` the setting (ON without one). -5 for another keyword.
int16_t read_setting_tail(int16_t count, char** words, int16_t& used, bool& on) {
  used = count;
  on = true;
  if (count >= 2 && is_equals(words[count - 2])) {
    uint8_t value = 0;
    if (!parse_keyword_value(words[count - 1], on_off_keywords, value)) return 0;
    on = value != 0;
    used = static_cast<int16_t>(count - 2);
  }
  for (int16_t i = 0; i < used; ++i)
    if (is_equals(words[i])) return format_error(ERR_SYNTAX);
  return 1;
}

int16_t set_break(SymbolEntry& e, bool on) {
  return on ? event_set_use(e, CHANNEL_BREAK) : event_clear_use(e, CHANNEL_BREAK);
}

// Sets or clears break on every event of the list, reporting each failure.
int16_t set_break_on(const EventList& events, bool on) {
  int16_t result = 1;
  for (const EventHandle& h : events) {
    SymbolEntry* e = event_of(h);
    if (e && !set_break(*e, on)) result = report_error(0);
  }
  return result;
}

// The optional status and pass count after the address words.
int16_t read_status_and_count(int16_t count, char** words, int16_t from, SymbolEntry& e) {
  int16_t i = from;
  if (i < count && read_keyword(words[i], status_keywords, e.status)) ++i;
  if (i < count) {
    if (!parse_pass_count(words[i], e.pass_count)) return 0;
    ++i;
  }
  if (i < count) return format_error(ERR_SYNTAX);
  return 1;
}

// A new anonymous event with break set; when the break cannot be set the
// event goes again and the number counter gets its number back.
int16_t add_anonymous_break(const SymbolEntry& definition) {
  SymbolEntry fields = definition;
  for (int8_t& use : fields.channel_uses) use = CHANNEL_FREE;
  fields.break_use = 0;
  SymbolEntry* e = insert_symbol(fields, "");
  if (!e) return report_error(ERR_TABLE_FULL);
  if (event_set_use(*e, CHANNEL_BREAK)) return 1;
  const EventHandle h = handle_of(e);
  const uint16_t number = e->number;
  if (event_of(h)) delete_symbol();
  set_symbol_number(number);
  return report_error(0);
}

int16_t break_named(int16_t count, char** words) {
  bool on = true;
  if (count == 3) {
    uint8_t value = 0;
    if (!parse_keyword_value(words[2], on_off_keywords, value)) return report_error(0);
    on = value != 0;
  } else if (count != 1) {
    return report_error(ERR_SYNTAX);
  }
  return set_break_on(events_named(words[0]), on);
}

int16_t break_address(int16_t count, char** words) {
  int16_t used = 0;
  bool on = true;
  if (!read_setting_tail(count, words, used, on)) return report_error(0);
  if (used < 1) return report_error(ERR_SYNTAX);
  SymbolEntry definition;
  uint16_t given = 0;
  if (!parse_event_address(1, words, definition, given)) return report_error(0);
  if (!read_status_and_count(used, words, 1, definition)) return report_error(0);
  if (on) return add_anonymous_break(definition);
  EventList events = events_at(definition.start_address);
  if (events.empty()) return report_error(ERR_NO_EVENT);
  return set_break_on(events, false);
}

int16_t break_range(int16_t count, char** words) {
  int16_t used = 0;
  bool on = true;
  if (!read_setting_tail(count, words, used, on)) return report_error(0);
  if (used < 2) return report_error(ERR_SYNTAX);
  SymbolEntry definition;
  uint16_t given = 0;
  if (!parse_event_address(2, words, definition, given)) return report_error(0);
  if (!read_status_and_count(used, words, 2, definition)) return report_error(0);
  if (on) return add_anonymous_break(definition);
  EventList events = events_at(definition.start_address);
  if (events.empty()) return report_error(ERR_NO_EVENT);
  std::erase_if(events, [&definition](const EventHandle& h) {
    const SymbolEntry* e = event_of(h);
    return !e || e->end_address != definition.end_address;
  });
  return set_break_on(events, false);
}

int16_t break_multi(int16_t count, char** words) {
  bool on = true;
  if (count == 4) {
    if (!is_equals(words[2])) return report_error(ERR_SYNTAX);
    uint8_t value = 0;
    if (!parse_keyword_value(words[3], on_off_keywords, value)) return report_error(0);
    on = value != 0;
  } else if (count != 2) {
    return report_error(ERR_SYNTAX);
  }
  EventList events;
  if (!select_events(2, words, true, events)) return report_error(0);
  return set_break_on(events, on);
}

}  // namespace

int16_t break_command(int16_t count, char** words) {
  QualifierIds qualifiers;
  const int16_t next = read_qualifiers(count, words, 1, break_qualifiers, qualifiers);
  if (next == 0) return report_error(0);
  const int16_t rest = static_cast<int16_t>(count - next);
  char** args = words + next;
  if (rest == 0) return qualifiers.count == 0 ? list_events_with(FILTER_BREAK) : report_error(ERR_SYNTAX);
  const bool multi = qualifiers.has(BREAK_MULTI);
  const bool range = qualifiers.has(BREAK_RANGE);
  if (multi && range) return report_error(ERR_SYNTAX);
  if (multi) return break_multi(rest, args);
  if (range) return break_range(rest, args);
  if ((rest == 1 || is_equals(args[1])) && find_symbol(args[0])) return break_named(rest, args);
  return break_address(rest, args);
}
