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
#include "shell/file_names.h"

int16_t esave_command(int16_t count, char** words) {
  uint8_t filter = 0;
  int16_t next = 0;
  // Qualifiers stand before the file name; a quoted word is always the name.
  if (!read_use_filter(qualifier_words_end(count, words), words, filter, next)) return report_error(0);
  if (next >= count || words[next][0] == '\0') return report_error(ERR_SYNTAX);
  std::string file;
  const int16_t after_name = read_file_name(count, words, next, file);
  const int16_t rest = static_cast<int16_t>(count - after_name);
  if (rest > 2) return report_error(ERR_SYNTAX);
  const std::string name = object_file_name(file.c_str(), ".evt");
  EventList events;
  if (!select_events(rest, words + after_name, true, events)) return report_error(0);
  apply_filter(events, filter);
  if (events.empty()) return report_error(ERR_NO_EVENT);
  if (!write_event_file(name, events)) return report_error(0);
  return 1;
}
