// libFuzzer target for event files: any bytes read line by line the way LOAD
// reads an event file (read_object_line, every "&" line through
// parse_event_line), then the events read written the way ESAVE writes
// them (the header before the first line and before every further 22,
// format_event_line for each) and that file read back the same way. Traps
// when one of these invariants breaks:
//   - a line that is not read either is skipped without an error or names
//     its fault: a malformed line has formatted exactly one error, -4 (a
//     missing or extra field) or -5 naming a word of the line; an error's
//     code or arguments are not as shell/errors.h lists them;
//   - what is read is a sound event: a name that begins with a letter or one
//     of # $ . _, a 24-bit start, an end not below it, at most six
//     don't-care digits, a pass count of at least 1, a data range whose low
//     bound is not above its high bound, and attribute codes the keyword
//     tables have texts for;
//   - what ESAVE writes for it is one line of exactly the fifteen fields
//     and one line end, which reads back to the same name and the same
//     value of every attribute, and writing that again gives the very same
//     line;
//   - the written file, header lines and all, reads back as the same events
//     in the same order, with no error and no line skipped but the headers.
// Sources: events/event_line.cpp events/event_keywords.cpp shell/keywords.cpp
// Sources: objfiles/object_lines.cpp tests/fuzz/support/error_record.cpp
// Libraries: kevsymbols
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "events/event_keywords.h"
#include "events/event_line.h"
#include "objfiles/object_lines.h"
#include "shell/errors.h"
#include "tests/fuzz/support/error_record.h"
#include "tests/fuzz/support/object_text.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_sound(const SymbolEntry& e, const std::string& name) {
  const char c = name.empty() ? '\0' : name[0];
  check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '$' || c == '.' || c == '_');
  check(e.start_address <= 0xFFFFFF && e.end_address >= e.start_address && e.end_address <= 0xFFFFFF);
  check(e.dont_care <= 0x3F);
  check(e.pass_count >= 1);
  check(e.data_low <= e.data_high);
  check(std::strcmp(function_code_text(e.function_code), "??") != 0);
  check(std::strcmp(status_text(e.status), "??") != 0);
  check(std::strcmp(size_text(e.size), "??") != 0);
  check(std::strcmp(external_text(e.external), "??") != 0);
  check(std::strcmp(sequential_text(e.sequential), "??") != 0);
  check(e.history <= USE_END && e.performance <= USE_END && e.break_use <= 1 && e.trigger <= 1);
  check(e.coverage_unit == NO_COVERAGE_UNIT || e.coverage_unit == COVERAGE_REQUESTED);
}

// Every attribute an event file line carries.
bool same_attributes(const SymbolEntry& a, const SymbolEntry& b) {
  return a.start_address == b.start_address && a.end_address == b.end_address && a.dont_care == b.dont_care &&
         a.function_code == b.function_code && a.status == b.status && a.size == b.size &&
         a.data_low == b.data_low && a.data_high == b.data_high && a.pass_count == b.pass_count &&
         a.external == b.external && a.sequential == b.sequential && a.break_use == b.break_use &&
         a.history == b.history && a.performance == b.performance && a.trigger == b.trigger &&
         a.coverage_unit == b.coverage_unit;
}

int field_count(const std::string& line) {
  int fields = 0;
  bool in_word = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank && !in_word) ++fields;
    in_word = !blank;
  }
  return fields;
}

struct ReadEvent {
  SymbolEntry event;
  std::string name;
  std::string written;  // its line as ESAVE writes it
};

// One line as LOAD hands it to the event subsystem; the event, when one is
// read, goes to `events`. Returns the parser's answer.
EventLineResult read_line(const char* line, std::vector<ReadEvent>& events) {
  SymbolEntry e;
  std::string name;
  clear_error_record();
  const EventLineResult result = parse_event_line(line, e, name);
  check(result == EVENT_LINE_BAD || result == EVENT_LINE_OK || result == EVENT_LINE_SKIPPED);
  if (result == EVENT_LINE_BAD) {
    check(error_record.count == 1);
    check(error_record.code == ERR_SYNTAX || error_record.code == ERR_NO_PARAMETER);
    if (error_record.code == ERR_NO_PARAMETER)
      check(!error_record.names.empty() && std::strstr(line, error_record.names.c_str()) != nullptr);
    return result;
  }
  check(error_record.count == 0);
  if (result == EVENT_LINE_SKIPPED) return result;
  check_sound(e, name);

  ReadEvent read;
  read.written = format_event_line(e, name.c_str());
  const std::string& written = read.written;
  check(field_count(written) == 15);
  check(written[0] == '&' && written.back() == '\n' && written.find('\n') == written.size() - 1);
  SymbolEntry back;
  std::string back_name;
  check(parse_event_line(written.c_str(), back, back_name) == EVENT_LINE_OK && error_record.count == 0);
  check(back_name == name);
  check(same_attributes(back, e));
  check(format_event_line(back, back_name.c_str()) == written);
  read.event = e;
  read.name = name;
  events.push_back(read);
  return result;
}

// Reads `text` as LOAD reads an event file: line by line, the "&" lines
// going to the parser. `skipped` counts the other lines and the skipped
// ones.
std::vector<ReadEvent> read_file(const std::string& text, int& skipped, int& bad) {
  std::vector<ReadEvent> events;
  skipped = bad = 0;
  std::string copy = text;
  FILE* file = fmemopen(copy.data(), copy.size(), "r");
  if (!file) return events;
  ObjectLine line;
  while (fuzz::next_object_line(file, line)) {
    if (line.c_str()[0] != '&') {
      ++skipped;
      continue;
    }
    switch (read_line(line.c_str(), events)) {
      case EVENT_LINE_OK: break;
      case EVENT_LINE_SKIPPED: ++skipped; break;
      default: ++bad; break;
    }
  }
  std::fclose(file);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int skipped = 0, bad = 0;
  const std::vector<ReadEvent> events =
      read_file(std::string(reinterpret_cast<const char*>(data), size), skipped, bad);

  std::string file;
  for (size_t i = 0; i < events.size(); ++i) {
    if (i % EVENT_FILE_PAGE_LINES == 0) file += event_file_header();
    file += events[i].written;
  }
  const std::vector<ReadEvent> again = read_file(file, skipped, bad);
  check(bad == 0);
  check(skipped == static_cast<int>((events.size() + EVENT_FILE_PAGE_LINES - 1) / EVENT_FILE_PAGE_LINES));
  check(again.size() == events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    check(again[i].name == events[i].name && again[i].written == events[i].written);
    check(same_attributes(again[i].event, events[i].event));
  }
  return 0;
}
