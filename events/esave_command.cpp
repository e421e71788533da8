// ESAVE [/BREAK|/HISTORY|/PERFORMANCE|/TRIGGER|/SEQUENTIAL ...] file [name | first +count | first last]
//
// Writes event definitions to a text file (".evt" added when the name has no
// extension) that LOAD reads back. The file is made only once something is
// selected, and replaces an existing file only when it was written
// completely.
#include <string>

#include "events/event_commands.h"
#include "events/event_file.h"
#include "events/event_select.h"
#include "objfiles/object_lines.h"
#include "shell/errors.h"

int16_t esave_command(int16_t count, char** words) {
  uint8_t filter = 0;
  int16_t next = 0;
  if (!read_use_filter(count, words, filter, next)) return report_error(0);
  const int16_t rest = static_cast<int16_t>(count - next);
  if (rest < 1 || rest > 3 || words[next][0] == '\0') return report_error(ERR_SYNTAX);
  const std::string name = object_file_name(words[next], ".evt");
  EventList events;
  if (!select_events(static_cast<int16_t>(rest - 1), words + next + 1, true, events)) return report_error(0);
  apply_filter(events, filter);
  if (events.empty()) return report_error(ERR_NO_EVENT);
  if (!write_event_file(name, events)) return report_error(0);
  return 1;
}
