// libFuzzer target: any bytes as one line of an event file, read the way
// LOAD reads "&" lines. Traps when one of these invariants breaks:
//   - a line that is not read either is skipped or names its fault: a
//     malformed line has formatted exactly one error;
//   - what is read is a sound event: a name that begins with a letter or one
//     of # $ . _, a 24-bit start, an end not below it, at most six
//     don't-care digits, a pass count of at least 1, a data range whose low
//     bound is not above its high bound, and attribute codes the keyword
//     tables have texts for;
//   - what ESAVE writes for it reads back, and writing that again gives the
//     very same line (the writer and the reader agree on every field);
//   - a written line holds exactly the fifteen fields and one line end.
// Sources: events/event_line.cpp events/event_keywords.cpp shell/keywords.cpp
// Libraries: kevsymbols
#include <cstdint>
#include <cstring>
#include <string>

#include "events/event_keywords.h"
#include "events/event_line.h"
#include "shell/errors.h"

namespace {
int errors_formatted = 0;
}  // namespace

// The fuzzer links the event line layer alone; errors are only counted.
int16_t format_error(int16_t) { return ++errors_formatted, 0; }
int16_t format_error(int16_t, const char*) { return ++errors_formatted, 0; }
int16_t format_error(int16_t, const char*, const char*) { return ++errors_formatted, 0; }
int16_t format_error_address(int16_t, uint32_t) { return ++errors_formatted, 0; }
int16_t format_error_address(int16_t, uint32_t, uint16_t) { return ++errors_formatted, 0; }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One line as LOAD hands it over: no line end, no NUL, at most 511 characters.
  std::string line(reinterpret_cast<const char*>(data), size < 511 ? size : 511);
  line = line.substr(0, line.find_first_of(std::string("\n\0", 2)));
  SymbolEntry e;
  std::string name;
  errors_formatted = 0;
  const EventLineResult result = parse_event_line(line.c_str(), e, name);
  if (result == EVENT_LINE_BAD) check(errors_formatted == 1);
  if (result != EVENT_LINE_BAD) check(errors_formatted == 0);
  if (result != EVENT_LINE_OK) return 0;
  check_sound(e, name);

  const std::string written = format_event_line(e, name.c_str());
  check(field_count(written) == 15);
  check(written.back() == '\n' && written.find('\n') == written.size() - 1);
  SymbolEntry back;
  std::string back_name;
  check(parse_event_line(written.c_str(), back, back_name) == EVENT_LINE_OK);
  check(back_name == name);
  check(format_event_line(back, back_name.c_str()) == written);
  return 0;
}
