// ESHOW [/BREAK|/HISTORY|/PERFORMANCE|/TRIGGER|/SEQUENTIAL ...] [name | first +count | first last]
//
// Lists events: all of them, those of a name (or at an address), or a range
// in address order; with qualifiers only those that have one of the named
// uses. Finding nothing lists nothing and is no error.
#include "events/eshow_format.h"
#include "events/event_commands.h"
#include "events/event_listing.h"
#include "events/event_program.h"
#include "shell/console.h"
#include "shell/errors.h"

bool list_events(const EventList& events) {
  int listed = 0;
  for (const EventHandle& h : events) {
    const SymbolEntry* e = event_of(h);
    if (!e) continue;
    if (listed % LISTING_PAGE_EVENTS == 0 && !put_text(eshow_header())) return false;
    const uint16_t passes = eshow_needs_pass_counter(*e) ? pass_count_so_far(*e) : 0;
    if (!put_text(eshow_lines(*e, passes).c_str())) return false;
    ++listed;
  }
  return true;
}

int16_t list_events_with(uint8_t filter) {
  EventList events = events_named("*");
  apply_filter(events, filter);
  list_events(events);
  return 1;
}

int16_t eshow_command(int16_t count, char** words) {
  uint8_t filter = 0;
  int16_t next = 0;
  if (!read_use_filter(count, words, filter, next)) return report_error(0);
  const int16_t rest = static_cast<int16_t>(count - next);
  if (rest > 2) return report_error(ERR_SYNTAX);
  EventList events;
  if (!select_events(rest, words + next, false, events)) return report_error(0);
  apply_filter(events, filter);
  list_events(events);
  return 1;
}
