// HISTORY's settings: assignments, the dialogue, /SHOW and /SIZE.
#include "trace/history_settings.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"
#include "trace/trace_buffer.h"
#include "trace/trace_hooks.h"

// Start and End have no field in HistorySettings; they travel only through these hooks. Both hooks
// used here are tested before the call: without set_history_event the two events are refused, and
// without show_history_events /SHOW goes straight to the settings.
TraceEventHooks trace_event_hooks;

namespace {

// Keys must stay at 0 or above, because a negative lookup result means that no keyword matched.
enum HistoryKeyword : int16_t {
  KEY_START = 0,
  KEY_END = 1,
  KEY_AUTOSTART = 2,
  KEY_POST = 3,
  KEY_LENGTH = 4,
  KEY_MULTI = 5,
  KEY_FREEZE = 6,
  KEY_BREAK = 7,
};

const KeywordEntry history_keywords[] = {
    {"START", 1, KEY_START},   {"END", 1, KEY_END},       {"AUTOSTART", 1, KEY_AUTOSTART},
    {"POST", 4, KEY_POST},     {"LENGTH", 1, KEY_LENGTH}, {"MULTI", 1, KEY_MULTI},
    {"FREEZE", 1, KEY_FREEZE}, {"BREAK", 1, KEY_BREAK},   {nullptr, 0, -1},
};

const KeywordEntry history_on_off[] = {{"ON", 2, 1}, {"OFF", 2, 0}, {nullptr, 0, -1}};

// Post has no prompt; among these forms only an assignment can change it.
constexpr int DIALOGUE_PROMPTS = 7;

const char* on_off(bool on) { return on ? "ON" : "OFF"; }

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// ON or OFF; error -5 with the word otherwise.
int16_t parse_on_off(const char* word, bool& on) {
  // OFF yields 0, so only a negative value is a failure. On failure `on` keeps what the caller put
  // there.
  const int16_t value = lookup_keyword(word, history_on_off);
  if (value < 0) return format_error(ERR_NO_PARAMETER, word);
  on = value == 1;
  return 1;
}

// A length of 1-8191 frames; error -5 with the word otherwise.
int16_t parse_length(const char* word, uint16_t& length) {
  uint32_t value = 0;
  // The range is checked on the 32-bit value, before the cast: 65636 would otherwise shrink to 100
  // and pass as a length.
  if (!parse_decimal(word, value) || value < 1 || value > TRACE_POINTS)
    return format_error(ERR_NO_PARAMETER, word);
  length = static_cast<uint16_t>(value);
  return 1;
}

// Start and End need the event subsystem; without it they are refused.
int16_t events_available() {
  if (trace_event_hooks.set_history_event) return 1;
  host_message("History start and end events", "are not available yet.");
  return 0;
}

// An event name for Start or End: some entry must match it.
int16_t check_event_name(const char* name) {
  if (!find_symbol(name)) return format_error(ERR_NO_EVENT);
  return 1;
}

// One checked Start or End assignment, waiting until the whole command has proved right. The name
// is borrowed from the command words, so it must not outlive them.
struct EventChange {
  const char* name = nullptr;
  uint8_t use = HISTORY_START_USE;
  bool on = true;
};

// Start, End and Length are no switches and give nullptr. history_assignments dereferences the
// result untested, so a new ON/OFF keyword needs a case here as well as a table entry.
bool* switch_of(HistorySettings& s, int16_t key) {
  switch (key) {
    case KEY_AUTOSTART: return &s.autostart;
    case KEY_POST: return &s.post;
    case KEY_MULTI: return &s.multi;
    case KEY_FREEZE: return &s.freeze;
    case KEY_BREAK: return &s.brk;
    default: return nullptr;
  }
}

// --- The dialogue -----------------------------------------------------------

std::string prompt_text(int step) {
  // Read afresh for each prompt, so a prompt that is repeated or returned to shows the value just
  // set.
  const HistorySettings s = read_history_settings();
  std::array<char, 40> text{};
  switch (step) {
    case 0: return "Start Event        = ";
    case 1: return "End   Event        = ";
    case 2: std::snprintf(text.data(), text.size(), "Auto Start  : %-4s = ", on_off(s.autostart)); break;
    case 3:
      if (s.length_on)
        std::snprintf(text.data(), text.size(), "Length      : %-4d = ", s.length);
      else
        std::snprintf(text.data(), text.size(), "Length      : $    = ");
      break;
    case 4: std::snprintf(text.data(), text.size(), "Multi       : %-4s = ", on_off(s.multi)); break;
    case 5: std::snprintf(text.data(), text.size(), "Freeze      : %-4s = ", on_off(s.freeze)); break;
    default: std::snprintf(text.data(), text.size(), "Break       : %-4s = ", on_off(s.brk)); break;
  }
  return text.data();
}

// Start or End: an event name and ON or OFF. 0 with the error reported.
int16_t answer_event(const CommandWords& answer, uint8_t use) {
  if (answer.count > 2) return report_error(ERR_SYNTAX);
  // Tested before the name is looked up, so without the hook the user gets one message, whatever
  // the name.
  if (!events_available()) return 0;
  const char* name = answer.words[0];
  if (!check_event_name(name)) return report_error(0);
  bool on = true;
  if (answer.count == 2 && !parse_on_off(answer.words[1], on)) return report_error(0);
  // Unlike an assignment, an answer takes effect at once; a later error or an early end of the
  // dialogue does not undo it.
  trace_event_hooks.set_history_event(name, use, on);
  return 1;
}

int16_t answer_length(const char* word) {
  if (std::strcmp(word, "$") == 0) {
    // set_length stores its second argument even when switching off, so the old value is passed
    // back in. After 100 and then $, ON can bring back 100.
    set_length(false, length_value());
    return 1;
  }
  // A number matches neither keyword, gives a negative result and falls through to parse_length
  // below.
  const int16_t switched = lookup_keyword(word, history_on_off);
  if (switched == 1) {
    // ON brings back the length last given; there must be one.
    if (length_value() == 0) return report_error(ERR_NO_PARAMETER, word);
    set_length(true, length_value());
    return 1;
  }
  if (switched == 0) {
    set_length(false, length_value());
    return 1;
  }
  uint16_t length = 0;
  if (!parse_length(word, length)) return report_error(0);
  set_length(true, length);
  return 1;
}

int16_t answer_switch(int step, const char* word) {
  bool on = false;
  if (!parse_on_off(word, on)) return report_error(0);
  // The step numbers are those of prompt_text; the default is step 6, Break. Inserting a prompt
  // means renumbering here, in prompt_text and in take_answer.
  switch (step) {
    case 2: set_autostart(on); break;
    case 4: set_multi(on); break;
    case 5: set_freeze(on); break;
    default: set_history_break(on); break;
  }
  return 1;
}

// The answer to prompt `step`; 1 when it was taken (an empty answer keeps
// the setting), 0 when the same prompt must come again.
int16_t take_answer(int step, const CommandWords& answer) {
  // This test must come first, since the answer functions use words[0] without checking the count.
  if (answer.count == 0) return 1;
  if (step == 0) return answer_event(answer, HISTORY_START_USE);
  if (step == 1) return answer_event(answer, HISTORY_END_USE);
  if (answer.count > 1) return report_error(ERR_SYNTAX);
  if (step == 3) return answer_length(answer.words[0]);
  return answer_switch(step, answer.words[0]);
}

}  // namespace

HistorySettings read_history_settings() {
  HistorySettings s;
  s.autostart = autostart();
  s.post = post();
  s.length_on = length_set();
  s.length = length_value();
  s.multi = multi();
  s.freeze = freeze();
  s.brk = history_break();
  return s;
}

// The length goes through even when it is off, so that set_length keeps the remembered value.
void write_history_settings(const HistorySettings& s) {
  set_autostart(s.autostart);
  set_post(s.post);
  set_length(s.length_on, s.length);
  set_multi(s.multi);
  set_freeze(s.freeze);
  set_history_break(s.brk);
}

int16_t history_assignments(int16_t count, char** words) {
  // All groups work on this copy, and an error returns before anything is written. If a key comes
  // twice, the later value wins.
  HistorySettings copy = read_history_settings();
  // A group takes at least three words, so a third of the word limit is room enough for every
  // event change.
  std::array<EventChange, MAX_COMMAND_WORDS / 3 + 1> changes{};
  size_t change_count = 0;
  for (int16_t i = 0; i < count;) {
    const int16_t left = static_cast<int16_t>(count - i);
    if (left < 3 || !is_equals(words[i + 1])) return report_error(ERR_SYNTAX);
    // A group has three words, or four when an event is followed by ON or OFF. The "=" of the next
    // group decides: in Length = 100 Freeze = ON, word 4 is "=", so the first group has three
    // words. In Start = X OFF Length = 5, word 4 is Length, so it has four. With exactly four
    // words left, they form one group.
    const bool four = left == 4 || (left >= 5 && !is_equals(words[i + 4]));
    const int16_t key = lookup_keyword(words[i], history_keywords);
    if (key < 0) return report_error(ERR_SYNTAX);
    const bool event_key = key == KEY_START || key == KEY_END;
    if (four && !event_key) return report_error(ERR_SYNTAX);
    const char* value = words[i + 2];
    if (event_key) {
      if (!events_available()) return 0;
      if (!check_event_name(value)) return report_error(0);
      EventChange change;
      change.name = value;
      change.use = key == KEY_START ? HISTORY_START_USE : HISTORY_END_USE;
      if (four && !parse_on_off(words[i + 3], change.on)) return report_error(0);
      if (change_count < changes.size()) changes[change_count++] = change;
    } else if (key == KEY_LENGTH) {
      if (std::strcmp(value, "$") == 0) {
        // Only the switch changes; copy.length keeps the last length for a later ON in the
        // dialogue.
        copy.length_on = false;
      } else {
        if (!parse_length(value, copy.length)) return report_error(0);
        copy.length_on = true;
      }
    } else if (!parse_on_off(value, *switch_of(copy, key))) {
      return report_error(0);
    }
    i = static_cast<int16_t>(i + (four ? 4 : 3));
  }
  // Reached only when every group has passed. The events go out in the order typed, repeated ones
  // included, and then the settings are written together.
  for (size_t c = 0; c < change_count; ++c)
    trace_event_hooks.set_history_event(changes[c].name, changes[c].use, changes[c].on);
  write_history_settings(copy);
  return 1;
}

int16_t history_dialogue() {
  int step = 0;
  while (step < DIALOGUE_PROMPTS) {
    show_prompt(prompt_text(step).c_str());
    CommandWords answer;
    char mark = 0;
    // When no line can be read the dialogue ends, and the answers already taken stay in force.
    if (!read_parameter_line(answer, mark)) return 1;
    // A refused answer skips the mark as well: even with "." the same prompt comes again.
    if (!take_answer(step, answer)) continue;
    // The mark moves on only after the answer is taken: "," repeats the prompt, "^" goes back one
    // but not before the first, "." and "/" end, and anything else goes to the next.
    switch (mark) {
      case ',': break;
      case '^':
        if (step > 0) --step;
        break;
      case '.':
      case '/': return 1;
      default: ++step; break;
    }
  }
  return 1;
}

int16_t history_show() {
  // A hook that returns false ends the listing, as does a put_text that fails further down; the
  // result is 1 either way.
  if (trace_event_hooks.show_history_events && !trace_event_hooks.show_history_events()) return 1;
  const HistorySettings s = read_history_settings();
  std::array<char, 32> length{};
  if (s.length_on)
    std::snprintf(length.data(), length.size(), "Length      : %-4d\n", s.length);
  else
    std::snprintf(length.data(), length.size(), "Length      : $\n");
  std::array<char, 32> line{};
  std::snprintf(line.data(), line.size(), "Auto Start  : %s\n", on_off(s.autostart));
  if (!put_text(line.data()) || !put_text(length.data())) return 1;
  std::snprintf(line.data(), line.size(), "Multi       : %s\n", on_off(s.multi));
  if (!put_text(line.data())) return 1;
  std::snprintf(line.data(), line.size(), "Freeze      : %s\n", on_off(s.freeze));
  if (!put_text(line.data())) return 1;
  std::snprintf(line.data(), line.size(), "Break       : %s\n", on_off(s.brk));
  put_text(line.data());
  return 1;
}

int16_t history_size() {
  // trace_size only hands out what trace_open worked out, so the open must come first. The close
  // comes before the printing, so the trace is not held during output.
  trace_open();
  uint16_t count = 0;
  const bool full = trace_size(count);
  trace_close();
  if (full) {
    put_text("Storage Size = Full\n");
  } else {
    std::array<char, 32> line{};
    std::snprintf(line.data(), line.size(), "Storage Size = %04d\n", count);
    put_text(line.data());
  }
  return 1;
}
