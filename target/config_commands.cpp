// The board configuration commands: CLOCK, EMSELECT, PIN, IDENTIFICATION and
// their one-line "$$" forms, and $$IODIRECT for raw port access.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/port_backend.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/target_access.h"

namespace {

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// ---- CLOCK ----

const KeywordEntry clock_modes[] = {{"0", 1, 0}, {"1", 1, 1}, {"2", 1, 2}, {"3", 1, 3}, {nullptr, 0, -1}};

// Checks run from the cheapest to the board state, and set_clock is reached only when all pass, so
// a refused request leaves the clock as it was. Both the typed argument and the menu answer of
// CLOCK end up here.
int16_t set_clock_mode(const char* word) {
  int16_t mode = lookup_keyword(word, clock_modes);
  if (mode < 0) return report_error(ERR_NO_PARAMETER, word);
  // Mode 0 is the external clock, which needs a powered target; the internal modes 1 to 3 skip
  // this test.
  if (mode == 0 && !target_powered()) return report_error(ERR_NO_TARGET_POWER);
  if (is_running()) return report_error(ERR_RUNNING);
  set_clock(static_cast<uint8_t>(mode));
  put_text("** CPU Reset\n");
  return 1;
}

// ---- EMSELECT ----

struct OptionText {
  // The key that ties a row to option(), and the value option_words returns for that letter.
  char letter;
  const char* text;
};

const OptionText option_texts[] = {
    {'A', "A (Assert AS into monitor)"},
    {'B', "B (Assert R/W into monitor)"},
    {'C', "C (Assert DS into emulatiom memory write cycle)"},
    {'D', "D (Assert DS into emulation memory read cycle)"},
    {'E', "E (Output data bus into emulation memory read cycle)"},
    {'F', "F (Sample BERR into emulation memory access)"},
    {'G', "G (Sample DTACK into emulation memory access)"},
    {'H', "H (Generate fault break into emulation)"},
    {'I', "I (Generate auto wait into all memory access)"},
    {'J', "J (Generate timeout into all memory access)"},
    {'K', "K (Number of auto wait clock [1-7])"},
    {'L', "L (Number of timeout clock [8,128,2K,4K,8K,16K,32K])"},
};

// Must differ from the letter codes it shares a table with, which run from 'A' = 65 to 'L' = 76.
constexpr int16_t OPTION_ALL = 100;
// The value of each row is the option letter itself, so a lookup result can be compared with
// OptionText::letter or cast to char without another table. The null row ends the table, and
// callers take a negative result as no match.
const KeywordEntry option_words[] = {{"A", 1, 'A'},          {"B", 1, 'B'},   {"C", 1, 'C'}, {"D", 1, 'D'},
                                     {"E", 1, 'E'},          {"F", 1, 'F'},   {"G", 1, 'G'}, {"H", 1, 'H'},
                                     {"I", 1, 'I'},          {"J", 1, 'J'},   {"K", 1, 'K'}, {"L", 1, 'L'},
                                     {"ALL", 2, OPTION_ALL}, {nullptr, 0, -1}};

const KeywordEntry enable_words[] = {{"ENABLE", 1, 1}, {"DISABLE", 1, 0}, {nullptr, 0, -1}};

// The values are the timeout codes stored by set_option for L, not clock counts: "2K" gives 2.
const KeywordEntry timeout_words[] = {{"8", 1, 0},  {"128", 3, 1}, {"2K", 2, 2},  {"4K", 2, 3},
                                      {"8K", 2, 4}, {"16K", 3, 5}, {"32K", 3, 6}, {nullptr, 0, -1}};
// Indexed by the code from timeout_words, so both tables must keep the same order: code 4 is "8K"
// in each. show_option shows a code above 6 as the last name, which keeps the index inside the
// seven entries.
const char* const timeout_names[] = {"8", "128", "2K", "4K", "8K", "16K", "32K"};

// Passes on the result of put_text, so that a loop over several options can stop at the first line
// for which it returns 0.
int16_t show_option(const OptionText& o) {
  char line[128];
  uint8_t value = option(o.letter);
  if (o.letter == 'K')
    std::snprintf(line, sizeof line, "%-52s = %dclock\n", o.text, value);
  else if (o.letter == 'L')
    std::snprintf(line, sizeof line, "%-52s = %sclock\n", o.text, timeout_names[value < 7 ? value : 6]);
  else
    std::snprintf(line, sizeof line, "%-52s = %-7s\n", o.text, value ? "Enable" : "Disable");
  return put_text(line);
}

int16_t show_all_options() {
  for (const OptionText& o : option_texts)
    if (!show_option(o)) break;
  return 1;
}

// The value of an option from its word; -1 when the word does not fit it.
int16_t option_value(char letter, const char* word) {
  if (letter == 'K') {
    uint32_t clocks = 0;
    // The range is tested on the full 32-bit number before it is narrowed; 65537 cast first would
    // become 1 and be accepted.
    if (!parse_decimal(word, clocks) || clocks < 1 || clocks > 7) return -1;
    return static_cast<int16_t>(clocks);
  }
  if (letter == 'L') return lookup_keyword(word, timeout_words);
  return lookup_keyword(word, enable_words);
}

// ---- PIN ----

constexpr int16_t PIN_ALL = 100;
// Apart from PIN_ALL, which lies above the highest pin number 10, the values are BoardPin numbers:
// L2 is PIN_L1 + 1 = 5. L7 and NMI name the same pin.
const KeywordEntry pin_words[] = {{"ALL", 1, PIN_ALL},   {"RESET", 1, PIN_RESET}, {"BERR", 2, PIN_BERR},
                                  {"HALT", 1, PIN_HALT}, {"BR", 2, PIN_BR},       {"L1", 2, PIN_L1},
                                  {"L2", 2, PIN_L1 + 1}, {"L3", 2, PIN_L1 + 2},   {"L4", 2, PIN_L1 + 3},
                                  {"L5", 2, PIN_L1 + 4}, {"L6", 2, PIN_L1 + 5},   {"L7", 2, PIN_L7},
                                  {"NMI", 3, PIN_L7},    {nullptr, 0, -1}};

// The value is the "disabled" flag that set_pin_disabled takes, so DISABLE is 1 here, the reverse
// of enable_words.
const KeywordEntry pin_values[] = {{"DISABLE", 1, 1}, {"ENABLE", 1, 0}, {nullptr, 0, -1}};

// The display order, and the order ALL sets them in.
const int16_t pin_show_order[] = {PIN_BR,     PIN_HALT,   PIN_BERR,   PIN_RESET,  PIN_L7, PIN_L1 + 5,
                                  PIN_L1 + 4, PIN_L1 + 3, PIN_L1 + 2, PIN_L1 + 1, PIN_L1};
// Like pin_show_order this holds each of the 11 pins once; a pin missing here would be skipped
// silently by PIN ALL.
const int16_t pin_set_order[] = {PIN_RESET,  PIN_BERR,   PIN_BR,     PIN_HALT,   PIN_L1, PIN_L1 + 1,
                                 PIN_L1 + 2, PIN_L1 + 3, PIN_L1 + 4, PIN_L1 + 5, PIN_L7};

// The names stand in BoardPin order and the index is used unchecked, so pin must be 0 to 10.
// PIN_ALL has to be handled before this call, as pin_command does.
const char* pin_name(int16_t pin) {
  static const char* const names[PIN_COUNT] = {"BERR*", "RESET*", "HALT*", "BR*", "L1", "L2",
                                               "L3",    "L4",     "L5",    "L6",  "L7"};
  return names[pin];
}

// The four signal pins, numbered 0 to 3, are shown by level and the interrupt pins above them as
// active or not, though both come from pin_active.
int16_t show_pin(int16_t pin) {
  const char* state;
  if (pin <= PIN_BR)
    state = pin_active(pin) ? "High" : "Low";
  else
    state = pin_active(pin) ? "Active" : " --";
  char line[64];
  std::snprintf(line, sizeof line, "%-6s = %-6s (%-7s)\n", pin_name(pin), state,
                pin_disabled(pin) ? "Disable" : "Enable");
  return put_text(line);
}

}  // namespace

int16_t clock_command(int16_t count, char** words) {
  // The count includes the command word, so 2 means one argument, found in words[1].
  if (count > 2) return report_error(ERR_SYNTAX);
  if (count == 2) return set_clock_mode(words[1]);
  char line[32];
  // CLKSEL is a two-bit field, so its code is 0 to 3 and picks one of the four named rows, not the
  // null row that ends the table.
  std::snprintf(line, sizeof line, "Clock Mode is %1s\n", clock_modes[clock_mode()].name);
  static const char* const menu[] = {"0. External (TTL)\n", "1. Internal (10MHz)\n", "2. Internal (5MHz)\n",
                                     "3. Internal (2.5MHz)\n", "Select (0-3) ? "};
  if (!put_text(line)) return 1;
  for (const char* text : menu)
    if (!put_text(text)) return 1;
  CommandWords answer;
  char mark = 0;
  // An input that fails or is empty leaves the clock unchanged and is not an error.
  if (!read_parameter_line(answer, mark) || answer.count == 0) return 1;
  if (answer.count != 1) return report_error(ERR_SYNTAX);
  return set_clock_mode(answer.words[0]);
}

int16_t clock_raw_command(int16_t, char**) {
  char line[8];
  std::snprintf(line, sizeof line, "%1s\n", clock_modes[clock_mode()].name);
  put_text(line);
  return 1;
}

int16_t emselect_command(int16_t count, char** words) {
  if (count == 1) return show_all_options();
  int16_t which = lookup_keyword(words[1], option_words);
  if (which < 0) return report_error(ERR_NO_PARAMETER, words[1]);
  if (count == 2) {
    if (which == OPTION_ALL) return show_all_options();
    for (const OptionText& o : option_texts)
      if (o.letter == which) show_option(o);
    return 1;
  }
  if (count != 4 || !is_equals(words[2])) return report_error(ERR_SYNTAX);
  // ALL covers A to J, which share the Enable/Disable words, so 'A' stands for them when the value
  // is parsed. "ALL = 5" is therefore refused, while "K = 5" gives the number 5.
  char letter = which == OPTION_ALL ? 'A' : static_cast<char>(which);
  int16_t value = option_value(letter, words[3]);
  if (value < 0) return report_error(ERR_NO_PARAMETER, words[3]);
  // The value is already checked here, so a bad word is reported even while the program runs, and
  // nothing has been written yet.
  if (is_running()) return report_error(ERR_RUNNING);
  if (which == OPTION_ALL) {
    // Stops at J because K and L hold a number and a timeout code, for which an Enable/Disable
    // value has no meaning.
    for (char c = 'A'; c <= 'J'; ++c) set_option(c, static_cast<uint8_t>(value));
  } else {
    set_option(letter, static_cast<uint8_t>(value));
  }
  put_text("** CPU Reset\n");
  return 1;
}

int16_t emselect_raw_command(int16_t, char**) {
  std::string line;
  // Ten letters in the order A to J, each followed by a space, so the K and L numbers can be
  // appended directly.
  for (char c = 'A'; c <= 'J'; ++c) line += option(c) ? "E " : "D ";
  char tail[16];
  // L is printed as its code plus one, giving 1 to 7 for codes 0 to 6: a timeout of 2K has code 2
  // and appears as 3.
  std::snprintf(tail, sizeof tail, "%d %d\n", option('K'), option('L') + 1);
  line += tail;
  put_text(line.c_str());
  return 1;
}

int16_t pin_command(int16_t count, char** words) {
  if (count == 1) {
    for (int16_t pin : pin_show_order)
      if (!show_pin(pin)) break;
    return 1;
  }
  int16_t pin = lookup_keyword(words[1], pin_words);
  if (pin < 0) return report_error(ERR_NO_PARAMETER, words[1]);
  if (count == 2) {
    if (pin != PIN_ALL) {
      show_pin(pin);
      return 1;
    }
    for (int16_t p : pin_show_order)
      if (!show_pin(p)) break;
    return 1;
  }
  if (count != 4 || !is_equals(words[2])) return report_error(ERR_SYNTAX);
  // One lookup serves a single pin and ALL alike, and a bad word is refused before the first pin
  // is changed.
  int16_t disabled = lookup_keyword(words[3], pin_values);
  if (disabled < 0) return report_error(ERR_NO_PARAMETER, words[3]);
  if (pin == PIN_ALL) {
    for (int16_t p : pin_set_order) set_pin_disabled(p, disabled != 0);
  } else {
    set_pin_disabled(pin, disabled != 0);
  }
  return 1;
}

int16_t pin_raw_command(int16_t, char**) {
  std::string line;
  for (int16_t pin : pin_show_order) line += pin_disabled(pin) ? "D " : "E ";
  // Each pin added two characters, so the line is not empty and its last character is the trailing
  // space, which becomes the newline.
  line.back() = '\n';
  put_text(line.c_str());
  return 1;
}

int16_t identification_command(int16_t count, char** words) {
  if (count == 1) {
    char line[64];
    std::snprintf(line, sizeof line, "KEV for %-10s Software Version %s\n", cpu_is_68010 ? "68010" : "68000",
                  "2.10");
    put_text(line);
    return 1;
  }
  static const KeywordEntry fw[] = {{"FW", 2, 1}, {nullptr, 0, -1}};
  // The result must be exactly 1, so an unknown word and a wrong count end in the same syntax
  // error.
  if (count != 2 || lookup_keyword(words[1], fw) != 1) return report_error(ERR_SYNTAX);
  std::string text;
  if (!firmware_text(text)) return report_error(0);
  text += "\n";
  put_text(text.c_str());
  return 1;
}

int16_t iodirect_command(int16_t count, char** words) {
  if (count != 2 && count != 3) return report_error(ERR_SYNTAX);
  uint16_t port = 0;
  if (!parse_word(words[1], port)) return report_error(0);
  // "%.2X" prints the byte with at least two digits.
  // Only the board's own ports: outside them the isa backend holds no I/O
  // permission, and a stray write could reach any other device of the PC.
  if (port < ports::FIRST || port > ports::LAST) return report_error(ERR_NO_PARAMETER, words[1]);
  char line[48];
  if (count == 2) {
    // Reads the port directly, without updating the status copy that board_last_read returns.
    std::snprintf(line, sizeof line, "Input Data %04X = %.2X\n", port, inp(port));
  } else {
    uint16_t value = 0;
    if (!parse_word(words[2], value)) return report_error(0);
    // The port takes one byte, so only the low half of the word goes out: 0x1FF sends 0xFF. The
    // write does not pass through the board's shadow, so a later board_set_bits on the same
    // register starts from the shadow, not from this value.
    outp(port, static_cast<uint8_t>(value));
    std::snprintf(line, sizeof line, "Output Data %04X = %.2X\n", port, value);
  }
  put_text(line);
  return 1;
}
