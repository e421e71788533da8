// Point range and frame filter of HISTORY /MACHINE, /DISASSEMBLE and /VIEW.
#include "trace/trace_filter.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_match.h"

namespace {

enum FilterField : int16_t {
  FIELD_FADDRESS = 0,
  FIELD_ADDRESS = 1,
  FIELD_STATUS = 2,
  FIELD_DATA = 3,
  FIELD_EVENT = 4,
  FIELD_SIZE = 5,
};

// The ids must stay non-negative, because the callers take a negative lookup result as no match.
const KeywordEntry filter_fields[] = {
    {"FADDRESS", 1, FIELD_FADDRESS},
    {"ADDRESS", 1, FIELD_ADDRESS},
    {"STATUS", 1, FIELD_STATUS},
    {"DATA", 1, FIELD_DATA},
    {"EVENT", 1, FIELD_EVENT},
    {"SIZE", 2, FIELD_SIZE},
    {nullptr, 0, -1},
};

// The value tables of the EVENT fields the filter shares.
const KeywordEntry filter_function_codes[] = {
    {"--", 1, 0},  {"ANY", 1, 0}, {"SP", 2, 6},  {"SD", 2, 5},  {"UP", 2, 2},     {"UD", 2, 1},
    {"S ", 1, 10}, {"U ", 1, 11}, {"P ", 1, 12}, {"D ", 1, 13}, {nullptr, 0, -1},
};

// Bus status codes.
constexpr uint8_t STATUS_ANY = 0;
constexpr uint8_t STATUS_MEMORY = 3;
constexpr uint8_t STATUS_READ = 4;
constexpr uint8_t STATUS_WRITE = 5;
constexpr uint8_t STATUS_CPU_SPACE = 9;

// The three spellings of STATUS_ANY lift a status condition set by an earlier group, since
// status_passes lets every frame through for it.
const KeywordEntry filter_statuses[] = {
    {"--", 1, STATUS_ANY},  {"ANY", 1, STATUS_ANY},  {"OFF", 3, STATUS_ANY},      {"M ", 1, STATUS_MEMORY},
    {"MR", 2, STATUS_READ}, {"MW", 2, STATUS_WRITE}, {"IA", 1, STATUS_CPU_SPACE}, {nullptr, 0, -1},
};

constexpr uint8_t SIZE_BYTE = 1;
constexpr uint8_t SIZE_WORD = 2;
const KeywordEntry filter_sizes[] = {
    {"----", 1, 0}, {"ANY", 1, 0}, {"BYTE", 1, SIZE_BYTE}, {"WORD", 1, SIZE_WORD}, {nullptr, 0, -1},
};

// OFF only drops the condition; it does not select the frames without the event mark.
const KeywordEntry filter_on_off[] = {{"ON", 2, 1}, {"OFF", 2, 0}, {nullptr, 0, -1}};

constexpr uint8_t CPU_SPACE = 7;

bool is_equals(const char* word) { return std::strcmp(word, "=") == 0; }

// The range is checked on the 32-bit value, before narrowing: 65537 would otherwise become point
// 1.
int16_t parse_point(const char* word, uint16_t& point) {
  uint32_t value = 0;
  if (!parse_decimal(word, value) || value < 1 || value > TRACE_POINTS)
    return format_error(ERR_NO_PARAMETER, word);
  point = static_cast<uint16_t>(value);
  return 1;
}

// An EVENT masked address: a leading digit and an "X", no "+", "-" or "(".
bool is_masked_address(const char* word) {
  // A word that starts with a letter, such as a name containing an X, is left to parse_address.
  if (!is_digit(word[0])) return false;
  if (std::strpbrk(word, "+-(")) return false;
  return std::strpbrk(word, "Xx") != nullptr;
}

// Builds the address digit by digit, with one dont_care bit per hex digit, bit 0 for the lowest.
// An X leaves 0 in the address: "12X4" gives address 0x1204 and dont_care 2. Six digits at most,
// which is 24 address bits.
int16_t parse_masked_address(const char* word, SymbolEntry& f) {
  const size_t length = std::strlen(word);
  if (length > 6) return format_error(ERR_NO_PARAMETER, word);
  uint32_t address = 0;
  uint8_t dont_care = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = to_upper(word[i]);
    const unsigned digit = static_cast<unsigned>(length - 1 - i);  // 0 = lowest
    address <<= 4;
    if (c == 'X') {
      dont_care = static_cast<uint8_t>(dont_care | (1u << digit));
    } else if (is_hex_digit(c)) {
      address |= static_cast<uint32_t>(is_digit(c) ? c - '0' : c - 'A' + 10);
    } else {
      return format_error(ERR_NO_PARAMETER, word);
    }
  }
  f.start_address = address;
  f.end_address = address;
  f.dont_care = dont_care;
  return 1;
}

// Takes a masked address, a single address, or a range whose end is an address or "+length". A
// masked address cannot have a second word. The bounds are inclusive and kept to 24 bits.
int16_t parse_address_field(const char* low, const char* high, SymbolEntry& f) {
  if (!high && is_masked_address(low)) return parse_masked_address(low, f);
  uint32_t start = 0;
  uint8_t space = 0;
  if (!parse_address(low, start, space)) return 0;
  start &= 0xFFFFFF;
  uint32_t end = start;
  if (high) {
    if (high[0] == '+') {
      uint32_t length = 0;
      if (!high[1] || !parse_long(high + 1, length)) return format_error(ERR_NO_PARAMETER, high);
      // Zero would put the end before the start, and the upper limit keeps the end within 24 bits:
      // from 0xFFFFF0 the longest length is 0x10, ending at 0xFFFFFF.
      if (length == 0 || length > 0x1000000u - start) return format_error(ERR_NO_PARAMETER, high);
      end = start + length - 1;
    } else {
      uint8_t end_space = 0;
      // The space given with the end address is read but not used; only that of the start counts.
      if (!parse_address(high, end, end_space)) return 0;
      end &= 0xFFFFFF;
      if (end < start) return format_error(ERR_GREATER, low, high);
    }
  }
  f.start_address = start;
  f.end_address = end;
  f.dont_care = 0;
  // An address without a space keeps the function code of an earlier FADDRESS group; one with a
  // space replaces it.
  if (space != 0) f.function_code = space;
  return 1;
}

// A single value becomes a range with equal bounds, and "----" alone restores the full range.
int16_t parse_data_field(const char* low, const char* high, SymbolEntry& f) {
  if (!high && std::strcmp(low, "----") == 0) {
    f.data_low = 0;
    f.data_high = 0xFFFF;
    return 1;
  }
  uint16_t a = 0;
  if (!parse_word(low, a)) return 0;
  uint16_t b = a;
  if (high && !parse_word(high, b)) return 0;
  if (b < a) return format_error(ERR_GREATER, low, high);
  f.data_low = a;
  f.data_high = b;
  return 1;
}

int16_t keyword_value(const char* word, const KeywordEntry* table, uint8_t& value) {
  const int16_t id = lookup_keyword(word, table);
  if (id < 0) return format_error(ERR_NO_PARAMETER, word);
  value = static_cast<uint8_t>(id);
  return 1;
}

// Each group writes into the same filter, so a repeated field takes its last value. Only ADDRESS
// and DATA look at `high`; parse_frame_filter has already refused a second value for the others.
int16_t parse_field(int16_t field, const char* low, const char* high, FrameFilter& filter) {
  SymbolEntry& f = filter.fields;
  uint8_t value = 0;
  switch (field) {
    case FIELD_FADDRESS:
      if (!keyword_value(low, filter_function_codes, value)) return 0;
      f.function_code = value;
      return 1;
    case FIELD_ADDRESS: return parse_address_field(low, high, f);
    case FIELD_STATUS:
      if (!keyword_value(low, filter_statuses, value)) return 0;
      f.status = value;
      return 1;
    case FIELD_DATA: return parse_data_field(low, high, f);
    case FIELD_EVENT:
      if (!keyword_value(low, filter_on_off, value)) return 0;
      filter.event_mark = value != 0;
      return 1;
    default:
      if (!keyword_value(low, filter_sizes, value)) return 0;
      f.size = value;
      return 1;
  }
}

// A read-modify-write cycle counts as a write, so MR leaves it out while M and MW show it. CPU
// space frames pass only for IA or when no status is asked for.
bool status_passes(uint8_t status, const TraceRecord& r) {
  const bool memory = r.function_code != CPU_SPACE;
  switch (status) {
    case STATUS_MEMORY: return memory && r.cycle != TRACE_OTHER;
    case STATUS_READ: return memory && r.cycle == TRACE_READ;
    case STATUS_WRITE: return memory && (r.cycle == TRACE_WRITE || r.cycle == TRACE_RMW);
    case STATUS_CPU_SPACE: return !memory;
    default: return true;
  }
}

}  // namespace

int16_t parse_point_range(int16_t count, char** words, uint16_t stored, PointRange& range, int16_t& next) {
  range.first = stored;
  range.last = 1;
  std::array<const char*, 2> given{nullptr, nullptr};
  int16_t i = 0;
  for (; i < count && i < 2; ++i) {
    // Looking one word ahead keeps a filter keyword from being read as a point: in "5 DATA = 12"
    // the loop stops at DATA with `next` 1.
    if (i + 1 < count && is_equals(words[i + 1])) break;
    if (is_equals(words[i])) break;
    given[static_cast<size_t>(i)] = words[i];
    if (words[i][0] == '\0') continue;
    if (!parse_point(words[i], i == 0 ? range.first : range.last)) return 0;
  }
  next = i;
  // Defaults can fail here too: with 100 frames stored, an empty first word and 200 as the second
  // give 100 < 200. The error then shows the number in place of the missing text.
  if (range.first < range.last) {
    std::array<char, 8> first_text{};
    std::array<char, 8> last_text{};
    std::snprintf(first_text.data(), first_text.size(), "%u", range.first);
    std::snprintf(last_text.data(), last_text.size(), "%u", range.last);
    const char* a = given[0] && given[0][0] ? given[0] : first_text.data();
    const char* b = given[1] && given[1][0] ? given[1] : last_text.data();
    return format_error(ERR_LESS, a, b);
  }
  return 1;
}

int16_t parse_frame_filter(int16_t count, char** words, int16_t first, FrameFilter& filter) {
  for (int16_t i = first; i < count;) {
    const int16_t left = static_cast<int16_t>(count - i);
    if (left < 3 || !is_equals(words[i + 1])) return format_error(ERR_SYNTAX);
    // A group has four words unless its fourth is the keyword of the next group, which the "="
    // behind it shows. "DATA = 10 20 SIZE = BYTE" splits 4 + 3, "DATA = 10 SIZE = BYTE" 3 + 3.
    // With exactly four words left, the last must be a high value, as no group is that short.
    const bool four = left == 4 || (left >= 5 && !is_equals(words[i + 4]));
    const int16_t field = lookup_keyword(words[i], filter_fields);
    if (field < 0) return format_error(ERR_SYNTAX);
    if (four && field != FIELD_ADDRESS && field != FIELD_DATA) return format_error(ERR_SYNTAX);
    if (!parse_field(field, words[i + 2], four ? words[i + 3] : nullptr, filter)) return 0;
    i = static_cast<int16_t>(i + (four ? 4 : 3));
  }
  return 1;
}

// The conditions are combined with AND, and the data bounds are inclusive. Size 0 triggers neither
// size test, so byte and word frames both pass.
bool frame_passes(const FrameFilter& filter, const TraceRecord& r) {
  const SymbolEntry& f = filter.fields;
  if (!address_in_symbol(f, r.address)) return false;
  if (!function_code_matches(f, r.function_code)) return false;
  if (f.size == SIZE_BYTE && !r.byte) return false;
  if (f.size == SIZE_WORD && r.byte) return false;
  if (r.data < f.data_low || r.data > f.data_high) return false;
  if (!status_passes(f.status, r)) return false;
  return !filter.event_mark || trace_event_mark(r);
}
