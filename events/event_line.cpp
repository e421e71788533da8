// The event file line: one table of fields, read and written.
#include "events/event_line.h"

#include <cstdio>
#include <cstring>

#include "events/event_keywords.h"
#include "shell/errors.h"

namespace {

// One field of the line. The writer puts `separator`, then the field's text
// padded to `width` (to the right when `right`); the reader hands the
// field's word to `read`, which returns EVENT_LINE_OK, EVENT_LINE_SKIPPED,
// or EVENT_LINE_BAD (its word is then named in error -5).
struct EventLineField {
  const char* separator;
  // A minimum: longer text is written in full. 0 means no padding.
  int width;
  bool right;
  // `full_name` is used by the name column only; the entry does not supply it.
  std::string (*text)(const SymbolEntry& e, const char* full_name);
  // Stores its value in `event` or `name` directly, so after a bad line both may be partly filled
  // and must not be used.
  EventLineResult (*read)(const char* word, SymbolEntry& e, std::string& name);
};

EventLineResult ok_if(bool ok) { return ok ? EVENT_LINE_OK : EVENT_LINE_BAD; }

std::string number_text(const SymbolEntry& e, const char*) { return std::to_string(e.number); }
// The number in the file is passed over: the symbol table gives an event its number, or keeps the
// one of the event being replaced.
EventLineResult read_number(const char*, SymbolEntry&, std::string&) { return EVENT_LINE_OK; }

std::string name_text(const SymbolEntry&, const char* full_name) { return full_name; }
EventLineResult read_name(const char* word, SymbolEntry&, std::string& name) {
  const char c = word[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // A word that cannot begin a name, such as "123", makes the whole line a skipped one and not an
  // error. "_" is accepted, so anonymous events ("__" and a number) can be read back.
  if (!letter && c != '#' && c != '$' && c != '.' && c != '_') return EVENT_LINE_SKIPPED;
  name = word;
  return EVENT_LINE_OK;
}

std::string function_code_field(const SymbolEntry& e, const char*) {
  return function_code_text(e.function_code);
}
// The blank in names like "S " is gone by now, because words are split at blanks; the table lookup
// has to match the bare letter.
EventLineResult read_function_code(const char* word, SymbolEntry& e, std::string&) {
  return ok_if(read_keyword(word, function_code_keywords, e.function_code));
}

std::string address_field(const SymbolEntry& e, const char*) { return address_range_text(e); }
EventLineResult read_address(const char* word, SymbolEntry& e, std::string&) {
  // Any "X" will do here, without the leading digit that is_masked_address_word() asks for. The
  // file may hold "XXXXXX", which reads as start 0 with don't-care digits 0x3F. No expressions
  // occur in this column, so there is nothing to confuse it with.
  if (std::strpbrk(word, "Xx")) {
    uint32_t start = 0;
    uint8_t dont_care = 0;
    if (!read_masked_address(word, start, dont_care) || dont_care == 0) return EVENT_LINE_BAD;
    e.start_address = e.end_address = start;
    e.dont_care = dont_care;
    return EVENT_LINE_OK;
  }
  // A range is one word, as in "001000,001FFF": the digits before the comma are the start, those
  // after it the end. Without a comma the whole word is both.
  const char* comma = std::strchr(word, ',');
  const size_t first_length = comma ? static_cast<size_t>(comma - word) : std::strlen(word);
  uint32_t start = 0, end = 0;
  if (!read_hex(word, first_length, 6, start)) return EVENT_LINE_BAD;
  end = start;
  if (comma && !read_hex(comma + 1, std::strlen(comma + 1), 6, end)) return EVENT_LINE_BAD;
  e.start_address = start;
  // An end below the start is not an error in this column; the event then covers the start address
  // alone.
  e.end_address = end < start ? start : end;
  e.dont_care = 0;
  return EVENT_LINE_OK;
}

std::string status_field(const SymbolEntry& e, const char*) { return status_text(e.status); }
EventLineResult read_status(const char* word, SymbolEntry& e, std::string&) {
  return ok_if(read_keyword(word, status_keywords, e.status));
}

std::string size_field(const SymbolEntry& e, const char*) { return size_text(e.size); }
EventLineResult read_size(const char* word, SymbolEntry& e, std::string&) {
  return ok_if(read_keyword(word, size_keywords, e.size));
}

std::string data_field(const SymbolEntry& e, const char*) { return data_range_text(e); }
EventLineResult read_data(const char* word, SymbolEntry& e, std::string&) {
  if (is_any_data_word(word)) {
    // The same full range that parse_event_data() stores, so events typed and events loaded
    // compare alike.
    e.data_low = 0;
    e.data_high = 0xFFFF;
    return EVENT_LINE_OK;
  }
  const char* comma = std::strchr(word, ',');
  const size_t first_length = comma ? static_cast<size_t>(comma - word) : std::strlen(word);
  uint32_t low = 0, high = 0;
  if (!read_hex(word, first_length, 4, low)) return EVENT_LINE_BAD;
  high = low;
  if (comma && !read_hex(comma + 1, std::strlen(comma + 1), 4, high)) return EVENT_LINE_BAD;
  // Unlike the address bounds, reversed data bounds make the line malformed.
  if (high < low) return EVENT_LINE_BAD;
  e.data_low = static_cast<uint16_t>(low);
  e.data_high = static_cast<uint16_t>(high);
  return EVENT_LINE_OK;
}

// Written in hexadecimal without leading zeros; the column pads it to the right, so a count of 26
// appears as "  1A". Unlike in the prompts, a count of 1 is written as "1", since read_pass()
// takes digits only.
std::string pass_field(const SymbolEntry& e, const char*) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(e.pass_count));
  return text;
}
EventLineResult read_pass(const char* word, SymbolEntry& e, std::string&) {
  uint32_t count = 0;
  // Four hexadecimal digits cannot exceed 65535, so the count fits its field; 0 is refused as it
  // is in the command.
  if (!read_hex(word, std::strlen(word), 4, count) || count == 0) return EVENT_LINE_BAD;
  e.pass_count = static_cast<uint16_t>(count);
  return EVENT_LINE_OK;
}

std::string external_field(const SymbolEntry& e, const char*) { return external_text(e.external); }
EventLineResult read_external(const char* word, SymbolEntry& e, std::string&) {
  return ok_if(read_keyword(word, external_keywords, e.external));
}

std::string sequential_field(const SymbolEntry& e, const char*) { return sequential_text(e.sequential); }
EventLineResult read_sequential(const char* word, SymbolEntry& e, std::string&) {
  return ok_if(read_keyword(word, sequential_keywords, e.sequential));
}

// The flag columns: one character each.
EventLineResult read_flag(const char* word, bool& set) {
  // Any word but "*" leaves the flag off, and any but "-" is also an error, so "**" is malformed.
  if (std::strcmp(word, "*") == 0) {
    set = true;
    return EVENT_LINE_OK;
  }
  set = false;
  return ok_if(std::strcmp(word, "-") == 0);
}
EventLineResult read_start_end(const char* word, uint8_t& use) {
  // The column holds exactly one character; the length test keeps words like "START" from passing
  // on their first letter.
  if (std::strlen(word) != 1) return EVENT_LINE_BAD;
  switch (word[0]) {
    case 'S':
    case 's': use = USE_START; return EVENT_LINE_OK;
    case 'E':
    case 'e': use = USE_END; return EVENT_LINE_OK;
    case '-': use = 0; return EVENT_LINE_OK;
    default: return EVENT_LINE_BAD;
  }
}

std::string break_field(const SymbolEntry& e, const char*) { return e.break_use ? "*" : "-"; }
EventLineResult read_break(const char* word, SymbolEntry& e, std::string&) {
  bool set = false;
  const EventLineResult r = read_flag(word, set);
  e.break_use = set ? 1 : 0;
  return r;
}

// The mark left by read_coverage() counts as well, so a request that has not been tied to a unit
// is still written as "*".
std::string coverage_field(const SymbolEntry& e, const char*) {
  return e.coverage_unit != NO_COVERAGE_UNIT ? "*" : "-";
}
EventLineResult read_coverage(const char* word, SymbolEntry& e, std::string&) {
  bool set = false;
  const EventLineResult r = read_flag(word, set);
  // The file tells only that coverage was wanted, not which unit; the entry is marked as requested
  // until a unit is tied to it.
  e.coverage_unit = set ? COVERAGE_REQUESTED : NO_COVERAGE_UNIT;
  return r;
}

std::string history_field(const SymbolEntry& e, const char*) {
  // One character, so the string is built from a count and a char.
  return std::string(1, start_end_mark(e.history));
}
EventLineResult read_history(const char* word, SymbolEntry& e, std::string&) {
  return read_start_end(word, e.history);
}

std::string performance_field(const SymbolEntry& e, const char*) {
  return std::string(1, start_end_mark(e.performance));
}
EventLineResult read_performance(const char* word, SymbolEntry& e, std::string&) {
  return read_start_end(word, e.performance);
}

std::string trigger_field(const SymbolEntry& e, const char*) { return e.trigger ? "*" : "-"; }
EventLineResult read_trigger(const char* word, SymbolEntry& e, std::string&) {
  bool set = false;
  const EventLineResult r = read_flag(word, set);
  e.trigger = set ? 1 : 0;
  return r;
}

// "&%-4d %-24s %s %s  %s %s %s %4X  %2s  %2s %c %c %c %c %c\n"
const EventLineField line_fields[] = {
    {"&", 4, false, number_text, read_number},
    {" ", 24, false, name_text, read_name},
    {" ", 0, false, function_code_field, read_function_code},
    {" ", 0, false, address_field, read_address},
    {"  ", 0, false, status_field, read_status},
    {" ", 0, false, size_field, read_size},
    {" ", 0, false, data_field, read_data},
    {" ", 4, true, pass_field, read_pass},
    {"  ", 2, true, external_field, read_external},
    {"  ", 2, true, sequential_field, read_sequential},
    {" ", 0, false, break_field, read_break},
    {" ", 0, false, coverage_field, read_coverage},
    {" ", 0, false, history_field, read_history},
    {" ", 0, false, performance_field, read_performance},
    {" ", 0, false, trigger_field, read_trigger},
};
// Reader and writer both walk this one table, so adding or moving a column changes both at once,
// and older files then no longer fit.
constexpr size_t LINE_FIELD_COUNT = sizeof line_fields / sizeof line_fields[0];

// Longest word kept (a full name is at most 63 characters).
constexpr size_t WORD_MAX = 128;

// The carriage return is included, so lines ending in CR LF read like those ending in LF alone.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next blank-separated word of `p` into `word` (at most its size - 1
// characters are kept; a longer word is cut and reads as malformed); false
// when the line has no more words.
bool next_word(const char*& p, char (&word)[WORD_MAX], bool& cut) {
  while (*p && is_separator(*p)) ++p;
  // Only blanks were left; `word` and `cut` keep their former contents.
  if (!*p) return false;
  size_t n = 0;
  cut = false;
  while (*p && !is_separator(*p)) {
    // One place is kept for the terminator, so up to 127 characters are stored. The rest of a
    // longer word is still consumed; otherwise it would be taken for the next column.
    if (n + 1 < sizeof word)
      word[n++] = *p;
    else
      cut = true;
    ++p;
  }
  word[n] = '\0';
  return true;
}

}  // namespace

// Begins with a blank and not with "&", so parse_event_line() passes over it when the file is
// loaded.
const char* event_file_header() {
  return " No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n";
}

// Hands one word to each column of line_fields in turn and stops at the first that is not good.
// Errors are formatted here and not in the column readers; a skipped line formats none.
EventLineResult parse_event_line(const char* line, SymbolEntry& event, std::string& name) {
  // The results are cleared before anything else, so nothing from an earlier line can carry over.
  event = SymbolEntry{};
  name.clear();
  if (!line || line[0] != '&') return EVENT_LINE_SKIPPED;
  // The "&" is not stepped over: it belongs to the first word, "&12", whose contents read_number()
  // ignores. With a blank after the "&", the number would land in the name column and the line
  // would be skipped.
  const char* p = line;
  char word[WORD_MAX];
  for (size_t i = 0; i < LINE_FIELD_COUNT; ++i) {
    bool cut = false;
    // Too few columns are a syntax error; a column cannot be left out, which is why unset values
    // are written as dashes.
    if (!next_word(p, word, cut)) {
      format_error(ERR_SYNTAX);
      return EVENT_LINE_BAD;
    }
    // A word that was cut is never given to its reader, which could take the shortened text for a
    // valid value.
    const EventLineResult r = cut ? EVENT_LINE_BAD : line_fields[i].read(word, event, name);
    if (r == EVENT_LINE_SKIPPED) return r;
    if (r == EVENT_LINE_BAD) {
      format_error(ERR_NO_PARAMETER, word);
      return r;
    }
  }
  bool cut = false;
  // Words after the last column are refused as well, so a line must have exactly as many as the
  // table.
  if (next_word(p, word, cut)) {
    format_error(ERR_SYNTAX);
    return EVENT_LINE_BAD;
  }
  return EVENT_LINE_OK;
}

// The counterpart of parse_event_line(): each column is its separator, then its text padded to the
// width.
std::string format_event_line(const SymbolEntry& event, const char* full_name) {
  std::string line;
  for (const EventLineField& f : line_fields) {
    line += f.separator;
    std::string text = f.text(event, full_name);
    const size_t width = static_cast<size_t>(f.width);
    // Text wider than its column pushes the rest of the line to the right. That does no harm to
    // the reader, which goes by blanks and not by positions.
    if (text.size() < width) {
      if (f.right)
        text.insert(0, width - text.size(), ' ');
      else
        text.append(width - text.size(), ' ');
    }
    line += text;
  }
  line += '\n';
  return line;
}
