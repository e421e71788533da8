// PERFORMANCE                   list the performance start and end events
// PERFORMANCE /SHOW             the same
// PERFORMANCE /DISPLAY          the results of the most recent run
// PERFORMANCE [/SET] Start = name [ON|OFF] [End = name [ON|OFF]] ...
//
// An assignment group is three words (Start = name) or four (Start = name
// ON); it has four when exactly four words remain or the word after its
// fourth is not "=". Without ON or OFF the setting is ON. Every group is
// read, and every name checked, before anything changes.
#include <cstring>
#include <string>

#include "events/event_commands.h"
#include "events/event_keywords.h"
#include "events/event_listing.h"
#include "events/event_program.h"
#include "events/event_select.h"
#include "events/performance_unit.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/qualifiers.h"

namespace {

enum PerformanceQualifier : int16_t { PERF_DISPLAY = 1, PERF_SHOW = 2, PERF_SET = 3 };
const KeywordEntry performance_qualifiers[] = {
    {"DISPLAY", 1, PERF_DISPLAY}, {"SHOW", 1, PERF_SHOW}, {"SET", 2, PERF_SET}, {nullptr, 0, 0}};

enum PerformanceEnd : int16_t { PERF_START = 0, PERF_END = 1 };
const KeywordEntry start_end_keywords[] = {{"START", 1, PERF_START}, {"END", 1, PERF_END}, {nullptr, 0, -1}};

// The start or the end setting of the command.
struct EndSetting {
  const char* name = nullptr;  // nullptr: not given
  bool on = true;
};

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// Reads the assignment groups of words[first..count) into the two
// settings. Returns 1, or 0 with -4, -5 or -11 formatted.
int16_t read_assignments(int16_t count, char** words, int16_t first, EndSetting (&settings)[2]) {
  if (first >= count) return format_error(ERR_SYNTAX);
  for (int16_t i = first; i < count;) {
    const int16_t left = static_cast<int16_t>(count - i);
    if (left < 3 || !is_equals(words[i + 1])) return format_error(ERR_SYNTAX);
    const int16_t size = (left == 4 || (left > 4 && !is_equals(words[i + 4]))) ? 4 : 3;
    const int16_t which = lookup_keyword(words[i], start_end_keywords);
    if (which < 0) return format_error(ERR_SYNTAX);
    EndSetting setting{words[i + 2], true};
    if (size == 4) {
      uint8_t value = 0;
      if (!read_keyword(words[i + 3], on_off_keywords, value))
        return format_error(ERR_NO_PARAMETER, words[i + 3]);
      setting.on = value != 0;
    }
    if (events_named(setting.name).empty()) return format_error(ERR_NOT_EVENT, setting.name);
    settings[which] = setting;
    i = static_cast<int16_t>(i + size);
  }
  return 1;
}

// Gives every event of the setting's name the use, or takes it away.
// Returns 0 when one of them failed (each failure reported).
int16_t apply_setting(const EndSetting& setting, ChannelUse use) {
  if (!setting.name) return 1;
  int16_t result = 1;
  for (const EventHandle& h : events_named(setting.name)) {
    SymbolEntry* e = event_of(h);
    if (!e) continue;
    const int16_t ok = setting.on ? event_set_use(*e, use) : event_clear_use(*e, use);
    if (!ok) result = report_error(0);
  }
  return result;
}

void show_results() {
  for (const std::string& line : performance_lines(read_performance_figures()))
    if (!put_text(line.c_str())) return;
}

}  // namespace

int16_t performance_command(int16_t count, char** words) {
  QualifierIds qualifiers;
  const int16_t next = read_qualifiers(count, words, 1, performance_qualifiers, qualifiers);
  if (next == 0) return report_error(0);
  if (qualifiers.count > 1) return report_error(ERR_SYNTAX);
  const int16_t qualifier = qualifiers.count == 1 ? qualifiers.ids[0] : 0;
  if (qualifier == PERF_SHOW || qualifier == PERF_DISPLAY || (qualifier == 0 && next >= count)) {
    if (next < count) return report_error(ERR_SYNTAX);
    if (qualifier == PERF_DISPLAY)
      show_results();
    else
      list_events_with(FILTER_PERFORMANCE);
    return 1;
  }
  EndSetting settings[2];
  if (!read_assignments(count, words, next, settings)) return report_error(0);
  const int16_t started = apply_setting(settings[PERF_START], CHANNEL_PERFORMANCE_START);
  const int16_t ended = apply_setting(settings[PERF_END], CHANNEL_PERFORMANCE_END);
  return started && ended ? 1 : 0;
}
