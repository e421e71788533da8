// Reading and writing event files.
#include "events/event_file.h"

#include <cstdio>

#include "events/event_line.h"
#include "events/event_program.h"
#include "platform/files.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

int16_t enter_event_definition(const SymbolEntry& definition, const std::string& name) {
  if (has_wildcard(name.c_str())) return format_error(ERR_WILDCARD);
  if (SymbolEntry* old = find_symbol(name.c_str())) {
    // The channels and the coverage unit are released while the old entry still exists, since both
    // calls work from its contents.
    free_event(*old);
    if (old->coverage_unit != NO_COVERAGE_UNIT && event_coverage_hooks.release_unit)
      event_coverage_hooks.release_unit(*old);
    // reinsert_symbol() is not told which entry to replace, so the old one is selected just
    // before.
    select_symbol(old, old->page);
    // The counter is saved before the reinsertion and put back after it, so that replacing an
    // event uses up no new number.
    const uint16_t counter = symbol_number_counter();
    if (!reinsert_symbol(definition, name.c_str())) return format_error(ERR_TABLE_FULL);
    set_symbol_number(counter);  // the replacement kept the old number
    return 1;
  }
  if (!insert_symbol(definition, name.c_str())) return format_error(ERR_TABLE_FULL);
  return 1;
}

int16_t enter_event_line(const char* line) {
  SymbolEntry definition;
  std::string name;
  switch (parse_event_line(line, definition, name)) {
    case EVENT_LINE_OK: return enter_event_definition(definition, name);
    // Headers and other foreign lines count as success, so they do not stop the reading of a file.
    case EVENT_LINE_SKIPPED: return 1;
    default: return 0;
  }
}

int16_t write_event_file(const std::string& name, const EventList& events) {
  FileReplacement out;
  if (!open_replacement(host_path(name.c_str()).c_str(), "w", out)) return format_error(ERR_FILE_OPEN);
  int written = 0;
  for (const EventHandle& h : events) {
    const SymbolEntry* e = event_of(h);
    // An event that is gone is left out and not counted, so the headers keep their distance.
    if (!e) continue;
    bool ok = true;
    // True at 0, 22, 44 and so on: a header stands before the first line and before each further
    // page. With no events the file stays empty.
    if (written % EVENT_FILE_PAGE_LINES == 0) ok = std::fputs(event_file_header(), out.file) >= 0;
    if (ok) ok = std::fputs(format_event_line(*e, symbol_full_name(e)).c_str(), out.file) >= 0;
    if (!ok) {
      discard_replacement(out);
      return format_error(ERR_FILE_WRITE);
    }
    ++written;
  }
  // A failed flush, close or rename leaves the old file as it was.
  if (!commit_replacement(out)) return format_error(ERR_FILE_CLOSE);
  return 1;
}
