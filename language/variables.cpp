/*
 * Stores the number and string variables in banks, one per source level and one global, and
 * converts between the two kinds. The text and number accessors first turn a reference such as @1
 * or !!2 into a VariableRef, then go through the checked getters and setters, converting with
 * number_as_text or number_from_text when the kinds differ. A plain reference depends on
 * sources.current at the moment it is parsed, so the same text names another variable on another
 * level.
 */
#include "language/variables.h"

#include <cstdio>

#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/state.h"

std::array<VariableBank, VARIABLE_BANKS> variable_banks;

static_assert(GLOBAL_BANK == GLOBAL_VARIABLE_BANK, "the global bank follows the per-level rows");
static_assert(MAX_SOURCE_LEVEL < GLOBAL_BANK, "every source level has a bank of its own");

namespace {

// Gives string_variable something lasting to return by reference when the bank or index is
// invalid.
const std::string empty_text;

bool valid(int16_t bank, int index) {
  return bank >= 0 && bank < VARIABLE_BANKS && index >= 0 && index < VARIABLES_PER_BANK;
}

bool is_decimal(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int16_t current_variable_bank() { return sources.current; }

// A single mark selects the current level's bank and a doubled one the global bank. ref and length
// are left alone when the bare syntax or index check fails.
int16_t parse_variable_ref(const char* text, VariableRef& ref, size_t* length) {
  if (!text) return 0;
  const char mark = text[0];
  if (mark != '@' && mark != '!') return 0;
  size_t i = 1;
  VariableRef r;
  r.kind = mark == '@' ? VARIABLE_NUMBER : VARIABLE_STRING;
  r.bank = current_variable_bank();
  if (text[i] == mark) {
    r.bank = GLOBAL_BANK;
    ++i;
  }
  if (!is_decimal(text[i])) return 0;
  int n = 0;
  while (is_decimal(text[i])) {
    n = n * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of digits is refused before n can overflow.
    if (n >= VARIABLES_PER_BANK) return 0;
    ++i;
  }
  // Without length the reference must fill the whole text. With it, trailing text is allowed:
  // "@1+2" gives length 2, and the caller goes on at the plus sign.
  if (!length && text[i] != '\0') return 0;
  if (length) *length = i;
  r.index = n;
  ref = r;
  return 1;
}

int32_t number_variable(int16_t bank, int index) {
  return valid(bank, index) ? variable_banks[static_cast<size_t>(bank)].number[static_cast<size_t>(index)]
                            : 0;
}

void set_number_variable(int16_t bank, int index, int32_t value) {
  if (valid(bank, index))
    variable_banks[static_cast<size_t>(bank)].number[static_cast<size_t>(index)] = value;
}

const std::string& string_variable(int16_t bank, int index) {
  return valid(bank, index) ? variable_banks[static_cast<size_t>(bank)].text[static_cast<size_t>(index)]
                            : empty_text;
}

int16_t set_string_variable(int16_t bank, int index, const std::string& text) {
  if (!valid(bank, index) || text.size() > STRING_VARIABLE_MAX) return 0;
  variable_banks[static_cast<size_t>(bank)].text[static_cast<size_t>(index)] = text;
  return 1;
}

// A number variable is read as hex text, so @1 holding 10 gives "0000000AH".
int16_t read_variable_text(const char* reference, std::string& text) {
  VariableRef ref;
  if (!parse_variable_ref(reference, ref)) return 0;
  text = ref.kind == VARIABLE_STRING ? string_variable(ref.bank, ref.index)
                                     : number_as_text(number_variable(ref.bank, ref.index));
  return 1;
}

int16_t write_variable_text(const char* reference, const std::string& text) {
  VariableRef ref;
  if (!parse_variable_ref(reference, ref)) return 0;
  if (ref.kind == VARIABLE_STRING) return set_string_variable(ref.bank, ref.index, text);
  int32_t value = 0;
  if (!number_from_text(text, value)) return 0;
  set_number_variable(ref.bank, ref.index, value);
  return 1;
}

int16_t read_variable_number(const char* reference, int32_t& value) {
  VariableRef ref;
  if (!parse_variable_ref(reference, ref)) return 0;
  if (ref.kind == VARIABLE_NUMBER) {
    value = number_variable(ref.bank, ref.index);
    return 1;
  }
  // A string variable counts as a number only if its whole text converts; otherwise the result is
  // 0 and value is unchanged.
  return number_from_text(string_variable(ref.bank, ref.index), value);
}

int16_t write_variable_number(const char* reference, int32_t value) {
  VariableRef ref;
  if (!parse_variable_ref(reference, ref)) return 0;
  if (ref.kind == VARIABLE_STRING) return set_string_variable(ref.bank, ref.index, number_as_text(value));
  set_number_variable(ref.bank, ref.index, value);
  return 1;
}

// A leading $ or a trailing H selects hex: "10" is 10, while "$10" and "10H" are both 16. "1F"
// fails because F is no decimal digit. Empty text succeeds with 0, and value is written only on
// success.
int16_t number_from_text(const std::string& source, int32_t& value) {
  std::string text = source;
  // This removes a backslash followed by the letter n, two ordinary characters, not a line feed.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\n") == 0) text.resize(text.size() - 2);
  size_t begin = 0;
  size_t end = text.size();
  bool hex = false;
  if (!text.empty() && text[0] == '$') {
    hex = true;
    begin = 1;
  }
  if (end > begin && (text[end - 1] == 'H' || text[end - 1] == 'h')) {
    hex = true;
    --end;
  }
  uint32_t v = 0;
  for (size_t i = begin; i < end; ++i) {
    if (hex) {
      int d = hex_digit(text[i]);
      if (d < 0) return 0;
      // Unsigned arithmetic wraps, so only the low 32 bits remain: "1FFFFFFFFH" ends as FFFFFFFF,
      // which is stored as -1.
      v = v * 16u + static_cast<uint32_t>(d);
    } else {
      if (!is_decimal(text[i])) return 0;
      v = v * 10u + static_cast<uint32_t>(text[i] - '0');
    }
  }
  value = static_cast<int32_t>(v);
  return 1;
}

std::string number_as_text(int32_t value) {
  char text[16];
  // Going through uint32_t first keeps negative values at eight digits where long has 64 bits: -1
  // gives "FFFFFFFFH", which number_from_text turns back into -1.
  std::snprintf(text, sizeof text, "%08lXH", static_cast<unsigned long>(static_cast<uint32_t>(value)));
  return text;
}

int16_t status_value() { return shell.status_value; }
void set_status_value(int16_t value) { shell.status_value = value; }
int16_t iceerr_value() { return error_shown() ? 1 : 0; }

void reset_variables() { variable_banks = {}; }
