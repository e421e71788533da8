// TRIGGER                  list the events with trigger set
// TRIGGER name [= ON|OFF]  set (the default) or clear trigger on every event of that name
#include <cstring>

#include "events/event_commands.h"
#include "events/event_keywords.h"
#include "events/event_listing.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "shell/errors.h"

int16_t trigger_command(int16_t count, char** words) {
  const int16_t rest = static_cast<int16_t>(count - 1);
  if (rest == 0) return list_events_with(FILTER_TRIGGER);
  bool on = true;
  if (rest == 3 && std::strcmp(words[2], "=") == 0) {
    uint8_t value = 0;
    if (!read_keyword(words[3], on_off_keywords, value)) return report_error(ERR_NO_PARAMETER, words[3]);
    on = value != 0;
  } else if (rest != 1) {
    return report_error(ERR_SYNTAX);
  }
  const EventList events = events_named(words[1]);
  if (events.empty()) return report_error(ERR_NO_SYMBOL, words[1]);
  int16_t result = 1;
  for (const EventHandle& h : events) {
    SymbolEntry* e = event_of(h);
    if (!e) continue;
    const int16_t ok = on ? event_set_use(*e, CHANNEL_TRIGGER) : event_clear_use(*e, CHANNEL_TRIGGER);
    if (!ok) result = report_error(0);
  }
  return result;
}
