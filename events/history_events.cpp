/*
 * Sets or clears a history use on every event that shares a name, and lists the events the history
 * filter keeps. Handles that no longer resolve are skipped.
 */
#include "events/history_events.h"

#include "events/event_listing.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "shell/errors.h"
#include "shell/state.h"
#include "trace/trace_hooks.h"

int16_t set_history_event(const char* name, uint8_t use, bool on) {
  const ChannelUse channel_use = use == HISTORY_START_USE ? CHANNEL_HISTORY_START : CHANNEL_HISTORY_END;
  for (const EventHandle& h : events_named(name)) {
    SymbolEntry* e = event_of(h);
    if (!e) continue;
    if (on) {
      if (!event_set_use(*e, channel_use)) {
        report_error(0);
        // A failure alone does not end the loop; events changed before an abort stay changed.
        if (shell.abort_flag) return 0;
      }
    } else if (event_has_use(*e, channel_use)) {
      event_clear_use(*e, channel_use);
    }
  }
  return 1;
}

int16_t show_history_events() {
  EventList events;
  select_events(0, nullptr, false, events);
  apply_filter(events, FILTER_HISTORY);
  return list_events(events) ? 1 : 0;
}
