// Keyword tables and value texts of the event attributes.
#include "events/event_keywords.h"

#include <cstdio>
#include <cstring>

// The field names of EVENT. FADDRESSS is written with three S; a typed word
// only has to abbreviate it.
const KeywordEntry event_field_keywords[] = {{"ADDRESS", 1, FIELD_ADDRESS},
                                             {"STATUS", 1, FIELD_STATUS},
                                             {"DATA", 1, FIELD_DATA},
                                             {"COUNT", 1, FIELD_COUNT},
                                             {"CNT", 1, FIELD_COUNT},
                                             {"EXTERNAL", 1, FIELD_EXTERNAL},
                                             {"SEQUENTIAL", 2, FIELD_SEQUENTIAL},
                                             {"FADDRESSS", 1, FIELD_FADDRESS},
                                             {"SIZE", 2, FIELD_SIZE},
                                             {nullptr, 0, FIELD_NONE}};

// Single letters carry a trailing blank so that they fill a two-column field.
const KeywordEntry function_code_keywords[] = {{"--", 1, 0},  {"ANY", 1, 0}, {"SP", 2, 6},    {"SD", 2, 5},
                                               {"UP", 2, 2},  {"UD", 2, 1},  {"S ", 1, 10},   {"U ", 1, 11},
                                               {"P ", 1, 12}, {"D ", 1, 13}, {nullptr, 0, -1}};

// Several names share a code. The order matters, because keyword_text() takes the first match:
// STATUS_ANY is shown as "--", while ANY and OFF are only accepted as input.
const KeywordEntry status_keywords[] = {
    {"--", 1, STATUS_ANY},  {"ANY", 1, STATUS_ANY},  {"OFF", 3, STATUS_ANY}, {"M ", 1, STATUS_MEMORY},
    {"MR", 2, STATUS_READ}, {"MW", 2, STATUS_WRITE}, {"IA", 1, STATUS_CPU},  {nullptr, 0, -1}};

// "----" stands before "ANY" so that it is the text shown for SIZE_ANY; it also fills the four
// columns of BYTE and WORD.
const KeywordEntry size_keywords[] = {{"----", 1, SIZE_ANY},
                                      {"ANY", 1, SIZE_ANY},
                                      {"BYTE", 1, SIZE_BYTE},
                                      {"WORD", 1, SIZE_WORD},
                                      {nullptr, 0, -1}};

const KeywordEntry external_keywords[] = {
    {"--", 1, EXTERNAL_OFF}, {"OFF", 1, EXTERNAL_OFF}, {"HI", 1, EXTERNAL_HI}, {"LO", 1, EXTERNAL_LO},
    {"PE", 1, EXTERNAL_PE},  {"NE", 1, EXTERNAL_NE},   {nullptr, 0, -1}};

// The ids are the sequence base plus the step less one: "#3" is SEQUENCE_HASH + 2 = 3 and "$3" is
// SEQUENCE_DOLLAR + 2 = 13.
const KeywordEntry sequential_keywords[] = {{"--", 1, 0},  {"OFF", 1, 0}, {"#1", 2, 1},    {"#2", 2, 2},
                                            {"#3", 2, 3},  {"#4", 2, 4},  {"$1", 2, 11},   {"$2", 2, 12},
                                            {"$3", 2, 13}, {"$4", 2, 14}, {nullptr, 0, -1}};

const KeywordEntry on_off_keywords[] = {{"ON", 2, 1}, {"OFF", 2, 0}, {nullptr, 0, -1}};

namespace {

// "----" and its abbreviations: any data.
const KeywordEntry any_data_keywords[] = {{"----", 1, 1}, {nullptr, 0, -1}};

// Keeps a printed address within six digits, which masked_text() relies on when it places the "X"
// digits.
constexpr uint32_t ADDRESS_MASK = 0x00FFFFFF;

// The hexadecimal value of a digit, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The id 1 is the table's only entry; a word that matches nothing does not give it.
bool is_any_data_word(const char* word) { return lookup_keyword(word, any_data_keywords) == 1; }

const char* keyword_text(const KeywordEntry* table, int16_t value) {
  // The end entry has a null name, so the loop stops before its id -1 could be compared.
  for (const KeywordEntry* k = table; k->name; ++k)
    if (k->id == value) return k->name;
  // The result is never null, so callers can print an unknown code or build a string from it
  // directly.
  return "??";
}

const char* function_code_text(uint8_t code) { return keyword_text(function_code_keywords, code); }
const char* status_text(uint8_t code) { return keyword_text(status_keywords, code); }
const char* size_text(uint8_t code) { return keyword_text(size_keywords, code); }
const char* external_text(uint8_t code) { return keyword_text(external_keywords, code); }
const char* sequential_text(uint8_t code) { return keyword_text(sequential_keywords, code); }

bool is_masked_address_word(const char* word) {
  // The leading digit keeps names with an "X" apart from masks: "MAX" is left to the address
  // parser, and a mask that starts with a letter digit needs a zero in front, as in "0A1X".
  if (word[0] < '0' || word[0] > '9') return false;
  // An "X" inside an expression such as "10+X" belongs to a name and is no don't-care digit.
  if (std::strpbrk(word, "+-(")) return false;
  return std::strpbrk(word, "Xx") != nullptr;
}

// Works digit by digit from the left. In "12X4" the "X" is digit 1 from the right, so the mask is
// 0x02, and the others add up to 0x1204. A word without "X" also reads, with a mask of 0; a caller
// that insists on a mask has to check for that.
bool read_masked_address(const char* word, uint32_t& start, uint8_t& dont_care) {
  const size_t n = std::strlen(word);
  // Six digits make up a 24-bit address and use bits 0 to 5 of the mask.
  if (n == 0 || n > 6) return false;
  uint32_t value = 0;
  uint8_t mask = 0;
  for (size_t i = 0; i < n; ++i) {
    const int digit = static_cast<int>(n - 1 - i);  // 0 = lowest
    const char c = word[i];
    if (c == 'X' || c == 'x') {
      // The digit itself stays 0 in the value, so equal masks always give equal start addresses.
      mask = static_cast<uint8_t>(mask | (1u << digit));
      continue;
    }
    const int v = hex_value(c);
    if (v < 0) return false;
    value |= static_cast<uint32_t>(v) << (4 * digit);
  }
  // The results are stored only when the whole word was good; on failure the caller's variables
  // are untouched.
  start = value;
  dont_care = mask;
  return true;
}

// Takes a length and not a terminated string, so that the part of a "low,high" word before the
// comma can be read in place. `max_digits` must not exceed 8, or the upper digits would be shifted
// out of the 32 bits.
bool read_hex(const char* text, size_t length, size_t max_digits, uint32_t& value) {
  if (length == 0 || length > max_digits) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < length; ++i) {
    const int d = hex_value(text[i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  value = v;
  return true;
}

bool read_keyword(const char* word, const KeywordEntry* table, uint8_t& value) {
  const int16_t id = lookup_keyword(word, table);
  // The end entry's id is -1, so a negative id means that no keyword matched; `value` then keeps
  // what it had.
  if (id < 0) return false;
  value = static_cast<uint8_t>(id);
  return true;
}

// Looks at the bounds alone, so a range typed as 0 to FFFF is the same as any data and is shown as
// "----".
bool data_is_any(const SymbolEntry& e) { return e.data_low == 0 && e.data_high == 0xFFFF; }
bool has_dont_care(const SymbolEntry& e) { return e.dont_care != 0; }

// Prints all six digits, then overwrites the don't-care ones. Digit k counts from the right, so it
// stands at index 5 - k: 0x1204 with mask 0x02 prints "001204", and index 4 turns it into
// "0012X4".
std::string masked_text(const SymbolEntry& e) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06lX", static_cast<unsigned long>(e.start_address & ADDRESS_MASK));
  for (int k = 0; k < 6; ++k)
    if (e.dont_care & (1u << k)) digits[5 - k] = 'X';
  return digits;
}

std::string address_listing_text(const SymbolEntry& e) { return masked_text(e); }

std::string address_range_text(const SymbolEntry& e) {
  // Don't-care digits come first: such an event has equal bounds and would otherwise print as a
  // single plain address.
  if (has_dont_care(e)) return masked_text(e);
  char text[32];
  if (e.start_address == e.end_address)
    std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(e.start_address));
  else
    std::snprintf(text, sizeof text, "%06lX,%06lX", static_cast<unsigned long>(e.start_address),
                  static_cast<unsigned long>(e.end_address));
  return text;
}

// Shows the low bound only, always four columns wide: a byte such as 0x41 is printed as two blanks
// and "41".
std::string data_listing_text(const SymbolEntry& e) {
  if (data_is_any(e)) return "----";
  char text[16];
  if (e.size == SIZE_BYTE)
    std::snprintf(text, sizeof text, "  %02X", static_cast<unsigned>(e.data_low & 0xFF));
  else
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(e.data_low));
  return text;
}

// There is no case for any data here: the full range prints its upper bound, "FFFF".
std::string data_high_listing_text(const SymbolEntry& e) {
  char text[16];
  if (e.size == SIZE_BYTE)
    std::snprintf(text, sizeof text, "  %02X", static_cast<unsigned>(e.data_high & 0xFF));
  else
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(e.data_high));
  return text;
}

// The bounds are joined by a comma without a blank, so that the event file reader gets them as one
// word. Both are written even when they are equal: a word value of 0x12 gives "0012,0012".
std::string data_range_text(const SymbolEntry& e) {
  if (data_is_any(e)) return "----";
  char text[16];
  // Byte bounds in two digits; bounds that do not fit a byte keep all four,
  // so that the text reads back to the same event.
  if (e.size == SIZE_BYTE && e.data_low <= 0xFF && e.data_high <= 0xFF)
    std::snprintf(text, sizeof text, "%02X,%02X", static_cast<unsigned>(e.data_low & 0xFF),
                  static_cast<unsigned>(e.data_high & 0xFF));
  else
    std::snprintf(text, sizeof text, "%04X,%04X", static_cast<unsigned>(e.data_low),
                  static_cast<unsigned>(e.data_high));
  return text;
}

// A count of 1 means every time and is shown as no value at all.
std::string pass_count_text(const SymbolEntry& e) {
  if (e.pass_count == 1) return "----";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(e.pass_count));
  return text;
}

// A code other than start or end, 0 included, shows as "-".
char start_end_mark(uint8_t use) { return use == USE_START ? 'S' : use == USE_END ? 'E' : '-'; }
