// The EVENT prompt dialogue.
#include "events/event_dialogue.h"

#include <cstdio>
#include <string>

#include "events/event_define.h"
#include "events/event_fields.h"
#include "events/event_select.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"

namespace {

// The event being edited: a new one (named, or anonymous when `name` is
// empty) or a copy of an existing one.
struct Dialogue {
  // Every answer is written into this copy, so the symbol table stays as it was until finish()
  // runs.
  SymbolEntry work;
  std::string name;
  bool existing = false;
  // Has a meaning only while `existing` is true; a free name given later at the symbol prompt
  // leaves it in place, unused.
  EventHandle handle{nullptr, 0};
};

// These texts come from the dialogue's own copy, so going back to a prompt with "^" shows the
// value answered there, not the one in the table.
std::string symbol_value(const Dialogue& d) { return d.name; }
std::string faddress_value(const Dialogue& d) { return function_code_text(d.work.function_code); }
std::string address_value(const Dialogue& d) { return address_range_text(d.work); }
std::string status_value(const Dialogue& d) { return status_text(d.work.status); }
std::string size_value(const Dialogue& d) { return size_text(d.work.size); }
std::string data_value(const Dialogue& d) { return data_range_text(d.work); }
std::string pass_value(const Dialogue& d) { return pass_count_text(d.work); }
std::string external_value(const Dialogue& d) { return external_text(d.work.external); }
std::string sequential_value(const Dialogue& d) { return sequential_text(d.work.sequential); }

struct Prompt {
  const char* label;
  EventField field;  // FIELD_NONE: the symbol
  int16_t max_words;
  std::string (*value)(const Dialogue& d);
};

// In the order they are asked.
const Prompt prompts[] = {
    {"Symbol      : ", FIELD_NONE, 1, symbol_value},
    {"Faddress    : ", FIELD_FADDRESS, 1, faddress_value},
    {"Address     : ", FIELD_ADDRESS, 2, address_value},
    {"Status      : ", FIELD_STATUS, 1, status_value},
    {"Size        : ", FIELD_SIZE, 1, size_value},
    {"Data        : ", FIELD_DATA, 2, data_value},
    {"Passcount   : ", FIELD_COUNT, 1, pass_value},
    {"External    : ", FIELD_EXTERNAL, 1, external_value},
    {"Sequential  : ", FIELD_SEQUENTIAL, 1, sequential_value},
};
constexpr int PROMPT_COUNT = sizeof prompts / sizeof prompts[0];
// The first prompt after the symbol, where the dialogue begins when the command line has already
// given the name.
constexpr int FIRST_FIELD_PROMPT = 1;

void start_from(Dialogue& d, SymbolEntry* existing, const char* name) {
  d.name = name;
  d.existing = existing != nullptr;
  if (existing) {
    // A full copy, so every prompt opens with the event's present value and unanswered fields go
    // back unchanged.
    d.work = *existing;
    d.handle = handle_of(existing);
  }
}

// A symbol answer: an event of that name is edited from now on (a copy of
// it); a free name names the new event.
int16_t answer_symbol(Dialogue& d, const char* word) {
  if (SymbolEntry* e = find_symbol(word)) {
    start_from(d, e, word);
    return 1;
  }
  if (!check_symbol_name(word)) return 0;
  // `work` is not reset: values already in it become the starting values of the new event.
  d.name = word;
  d.existing = false;
  return 1;
}

int16_t answer(Dialogue& d, const Prompt& p, const CommandWords& words) {
  if (words.count > p.max_words) return format_error(ERR_SYNTAX);
  if (p.field == FIELD_NONE) return answer_symbol(d, words.words[0]);
  // Which fields were answered does not matter here, because finish() hands over all of them; the
  // mask only satisfies the parser.
  uint16_t given = 0;
  return parse_field_value(p.field, words.count, words.words.data(), d.work, given);
}

// The next prompt after an answer ending in `mark`.
int next_prompt(int current, int first, char mark) {
  switch (mark) {
    case ',': return current;
    // With a name on the command line `first` is 1, so "^" at Faddress stays there and cannot
    // reach the symbol prompt.
    case '^': return current > first ? current - 1 : current;
    case '.':
    // PROMPT_COUNT is past the last index, which ends the loop in event_dialogue() and leads to
    // finish().
    case '/': return PROMPT_COUNT;
    default: return current + 1;
  }
}

int16_t finish(const Dialogue& d) {
  if (d.existing) return update_event(d.handle, d.work, ALL_EVENT_FIELDS) ? 1 : report_error(0);
  SymbolEntry definition;
  // Copies the EVENT fields into a fresh entry: `work` may be a copy of another event, whose uses
  // and number must not pass to the new one.
  copy_given_fields(d.work, ALL_EVENT_FIELDS, definition);
  return define_new_event(definition, d.name.c_str()) ? 1 : report_error(0);
}

}  // namespace

int16_t event_dialogue(const char* name) {
  Dialogue d;
  int first = 0;
  if (name) {
    SymbolEntry* existing = find_symbol(name);
    if (!existing && !check_symbol_name(name)) return report_error(ERR_NO_PARAMETER, name);
    start_from(d, existing, name);
    if (!put_textf("Symbol      : %s\n", name)) return 1;
    first = FIRST_FIELD_PROMPT;
  }
  for (int current = first; current < PROMPT_COUNT;) {
    const Prompt& p = prompts[current];
    char text[96];
    // The width 13 fits the longest address text, a range such as "001000,001FFF", so the equals
    // signs line up.
    std::snprintf(text, sizeof text, "%s%-13s = ", p.label, p.value(d).c_str());
    show_prompt(text);
    CommandWords words;
    char mark = 0;
    if (!read_parameter_line(words, mark)) return 1;  // the input ended: nothing changes
    // An empty answer keeps the value and only its mark counts. A rejected answer is reported and
    // the same prompt comes again, whatever its mark was, with `work` unchanged.
    if (words.count > 0 && !answer(d, p, words)) {
      report_error(0);
      continue;
    }
    current = next_prompt(current, first, mark);
  }
  return finish(d);
}
