// The value syntax of the event fields.
#include "events/event_fields.h"

#include <cstring>
#include <string>

#include "shell/errors.h"
#include "shell/values.h"

namespace {

// The highest address, 24 bits or six hexadecimal digits.
constexpr uint32_t ADDRESS_MASK = 0x00FFFFFF;

// Reads `masked` but names the whole `word` in the error, so a prefixed address is reported as it
// was typed. "12X4" gives start and end 0x1204 and don't-care digits 0x02. A masked address is
// never a range, hence the equal bounds.
int16_t set_masked(const char* masked, const char* word, SymbolEntry& e) {
  uint32_t start = 0;
  uint8_t dont_care = 0;
  if (!read_masked_address(masked, start, dont_care)) return format_error(ERR_NO_PARAMETER, word);
  e.start_address = start;
  e.end_address = start;
  e.dont_care = dont_care;
  return 1;
}

// "PREFIX:rest" with a masked rest: the prefix gives the function code.
int16_t parse_prefixed_mask(const char* word, SymbolEntry& e, uint16_t& given) {
  // The caller has already found a colon in the word, so this is not null.
  const char* colon = std::strchr(word, ':');
  // The address parser is used for the prefix alone: "SP:12X4" is tried as "SP:0", and the part
  // with the "X" goes to set_masked().
  const std::string probe = std::string(word, static_cast<size_t>(colon - word)) + ":0";
  uint32_t ignored = 0;
  uint8_t space = 0;
  if (!parse_address(probe.c_str(), ignored, space)) return format_error(ERR_NO_PARAMETER, word);
  // The function code is set only after the mask has been read, so a bad word leaves the entry as
  // it was.
  if (!set_masked(colon + 1, word, e)) return 0;
  e.function_code = space;
  given |= field_bit(FIELD_FADDRESS);
  return 1;
}

// Finds the last address of a range from its second word, which is either "+length" or an address
// of its own. The end is inclusive: start 0x1000 with a length of 0x100 ends at 0x10FF.
int16_t parse_range_end(const char* start_word, const char* end_word, uint32_t start, uint32_t& end) {
  if (end_word[0] == '+') {
    uint32_t length = 0;
    if (!parse_long(end_word + 1, length)) return 0;
    // The length may reach the top of the address space but not pass it: from 0xFFFFF0 at most
    // 0x10 is accepted, giving the end 0xFFFFFF. Zero is refused because the end would fall before
    // the start.
    if (length == 0 || length > ADDRESS_MASK + 1 - start) return format_error(ERR_NO_PARAMETER, end_word);
    end = start + length - 1;
    return 1;
  }
  // A space prefix on the end word is read but has no effect; the function code comes from the
  // first word.
  uint8_t ignored = 0;
  if (!parse_address(end_word, end, ignored)) return 0;
  if (end < start) return format_error(ERR_GREATER, start_word, end_word);
  return 1;
}

}  // namespace

int16_t parse_event_address(int16_t count, char* const* words, SymbolEntry& e, uint16_t& given) {
  if (count < 1 || count > 2) return format_error(ERR_SYNTAX);
  const char* first = words[0];
  const char* colon = std::strchr(first, ':');
  // A word like "SP:12X4" does not begin with a digit, so the mask test has to be repeated on the
  // part after the colon.
  const bool prefixed_mask = colon && is_masked_address_word(colon + 1);
  if (is_masked_address_word(first) || prefixed_mask) {
    if (count != 1) return format_error(ERR_SYNTAX);
    return prefixed_mask ? parse_prefixed_mask(first, e, given) : set_masked(first, first, e);
  }
  uint32_t start = 0;
  uint8_t space = 0;
  if (!parse_address(first, start, space)) return 0;
  uint32_t end = start;
  // Nothing is stored before both words have been read, so an error leaves the entry with its
  // former address.
  if (count == 2 && !parse_range_end(first, words[1], start, end)) return 0;
  e.start_address = start;
  e.end_address = end;
  // The entry may hold an earlier masked address; its don't-care digits must not survive a plain
  // one.
  e.dont_care = 0;
  // Without a space the function code and its bit stay untouched, so a code set separately is
  // kept.
  if (space != 0) {
    e.function_code = space;
    given |= field_bit(FIELD_FADDRESS);
  }
  return 1;
}

int16_t parse_event_data(int16_t count, char* const* words, SymbolEntry& e) {
  if (count < 1 || count > 2) return format_error(ERR_SYNTAX);
  if (count == 1 && is_any_data_word(words[0])) {
    // Any data is stored as the full range, which is the form data_is_any() looks for.
    e.data_low = 0;
    e.data_high = 0xFFFF;
    return 1;
  }
  uint16_t low = 0;
  if (!parse_word(words[0], low)) return 0;
  // One value becomes a range of one: both bounds are equal.
  uint16_t high = low;
  if (count == 2) {
    if (!parse_word(words[1], high)) return 0;
    if (high < low) return format_error(ERR_GREATER, words[0], words[1]);
  }
  e.data_low = low;
  e.data_high = high;
  return 1;
}

int16_t parse_pass_count(const char* word, uint16_t& count) {
  // Read into 32 bits first, so that 65536 is refused below and not cut to 0.
  uint32_t n = 0;
  if (!parse_decimal(word, n)) return 0;
  if (n == 0 || n > 0xFFFF) return format_error(ERR_NO_PARAMETER, word);
  count = static_cast<uint16_t>(n);
  return 1;
}

int16_t parse_keyword_value(const char* word, const KeywordEntry* table, uint8_t& value) {
  if (!read_keyword(word, table, value)) return format_error(ERR_NO_PARAMETER, word);
  return 1;
}
// Shared by the prompts and by callers that build a mask of given fields. The word count is
// checked before the switch, so the cases that use words[0] can rely on it being there.
int16_t parse_field_value(EventField field, int16_t count, char* const* words, SymbolEntry& e,
                          uint16_t& given) {
  const bool two_allowed = field == FIELD_ADDRESS || field == FIELD_DATA;
  if (count < 1 || count > (two_allowed ? 2 : 1)) return format_error(ERR_SYNTAX);
  int16_t ok = 0;
  switch (field) {
    case FIELD_ADDRESS: ok = parse_event_address(count, words, e, given); break;
    case FIELD_DATA: ok = parse_event_data(count, words, e); break;
    case FIELD_COUNT: ok = parse_pass_count(words[0], e.pass_count); break;
    case FIELD_STATUS: ok = parse_keyword_value(words[0], status_keywords, e.status); break;
    case FIELD_SIZE: ok = parse_keyword_value(words[0], size_keywords, e.size); break;
    case FIELD_EXTERNAL: ok = parse_keyword_value(words[0], external_keywords, e.external); break;
    case FIELD_SEQUENTIAL: ok = parse_keyword_value(words[0], sequential_keywords, e.sequential); break;
    case FIELD_FADDRESS: ok = parse_keyword_value(words[0], function_code_keywords, e.function_code); break;
    // Reached by FIELD_NONE and FIELD_LIMIT, which have no value to read.
    default: return format_error(ERR_SYNTAX);
  }
  // The bit is set only for a value that was read; a prefixed address has by then marked
  // FIELD_FADDRESS as well.
  if (ok) given |= field_bit(field);
  return ok;
}

// Fields whose bit is clear keep their value in `to`. The number and the uses (break, history,
// trigger and so on) have no bit and are never copied.
void copy_given_fields(const SymbolEntry& from, uint16_t given, SymbolEntry& to) {
  if (given & field_bit(FIELD_ADDRESS)) {
    to.start_address = from.start_address;
    to.end_address = from.end_address;
    to.dont_care = from.dont_care;
  }
  if (given & field_bit(FIELD_DATA)) {
    to.data_low = from.data_low;
    to.data_high = from.data_high;
  }
  if (given & field_bit(FIELD_COUNT)) to.pass_count = from.pass_count;
  if (given & field_bit(FIELD_STATUS)) to.status = from.status;
  if (given & field_bit(FIELD_SIZE)) to.size = from.size;
  if (given & field_bit(FIELD_EXTERNAL)) to.external = from.external;
  if (given & field_bit(FIELD_SEQUENTIAL)) to.sequential = from.sequential;
  if (given & field_bit(FIELD_FADDRESS)) to.function_code = from.function_code;
}
