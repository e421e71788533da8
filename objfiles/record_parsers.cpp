// S-records, Intel hex and DUMP lines into ObjectRecords.
#include "objfiles/record_parsers.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The length of the text without its line end.
size_t body_length(const char* text) {
  size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > 0 && text[n - 1] == '\r') --n;
  return n;
}

#if defined(__SSE2__)
// Eight data bytes from the sixteen digits at `text` into `out`, their sum
// added to `sum`. False when one of the sixteen is no hexadecimal digit
// (either case), as hex_digit_value decides.
bool read_eight_bytes(const char* text, uint8_t* out, uint32_t& sum) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // A digit is at most 9 above "0"; a letter, once made lower case, at most
  // 5 above "a" (both compared unsigned, so what lies below wraps high).
  const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  if (_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) != 0xFFFF) return false;
  const __m128i value = _mm_or_si128(_mm_and_si128(is_digit, digit),
                                     _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  // Each 16-bit lane holds a pair: its high digit in the low byte.
  const __m128i high = _mm_and_si128(value, _mm_set1_epi16(0x00FF));
  const __m128i low = _mm_srli_epi16(value, 8);
  const __m128i bytes = _mm_packus_epi16(_mm_or_si128(_mm_slli_epi16(high, 4), low), _mm_setzero_si128());
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(bytes, _mm_setzero_si128())));
  return true;
}
#endif

// Reads `count` data bytes and then the checksum byte from `text`, which
// must hold exactly that many digit pairs. Adds every data byte to `sum`.
// Eight bytes at a time where the processor allows (the length check has
// made sure the text holds them), the rest one by one.
bool read_data_and_checksum(const char* text, size_t length, uint16_t count, ObjectRecord& record,
                            uint32_t& sum, uint32_t& checksum) {
  if (length != 2u * count + 2u) return false;
  uint16_t i = 0;
  uint32_t added = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i = static_cast<uint16_t>(i + 8))
    if (!read_eight_bytes(text + 2 * i, record.data.data() + i, added)) return false;
#endif
  // A digit that is not one is -1: OR-ed over all bytes it shows at the end.
  int invalid = 0;
  for (; i < count; ++i) {
    const int byte = hex_byte_value(text + 2 * i);
    invalid |= byte;
    record.data[i] = static_cast<uint8_t>(byte);
    added += static_cast<uint8_t>(byte);
  }
  if (invalid < 0) return false;
  sum += added;
  return read_hex_field(text + 2u * count, 2, checksum);
}

void reset(ObjectRecord& record) {
  record.kind = RECORD_IGNORED;
  record.count = 0;
  record.address = 0;
  record.has_address = false;
  record.segmented = false;
  record.segment = 0;
  record.width_code = 1;
}

// Address digits of an S-record type, 0 for the types without a known layout.
int motorola_address_digits(char type) {
  switch (type) {
    case '0':
    case '1':
    case '5':
    case '9': return 4;
    case '2':
    case '8': return 6;
    case '3':
    case '7': return 8;
    default: return 0;
  }
}

bool is_dump_blank(char c) { return c == ' ' || c == '\t'; }

// The 16-bit value of two data bytes, high byte first.
uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

}  // namespace

void parse_motorola_record(const char* line, ObjectRecord& record) {
  reset(record);
  if (line[0] != 'S') return;
  const char type = line[1];
  const int digits = motorola_address_digits(type);
  if (digits == 0) return;  // S4, S6 and anything that is not a digit
  uint32_t count = 0;
  uint32_t address = 0;
  if (!read_hex_field(line + 2, 2, count) || !read_hex_field(line + 4, digits, address)) return;
  const uint32_t address_bytes = static_cast<uint32_t>(digits / 2);
  if (count < address_bytes + 1) return;
  const uint16_t data_count = static_cast<uint16_t>(count - address_bytes - 1);
  const char* rest = line + 4 + digits;
  uint32_t sum = count;
  for (uint32_t a = address; a != 0; a >>= 8) sum += a & 0xFF;
  uint32_t checksum = 0;
  if (!read_data_and_checksum(rest, body_length(rest), data_count, record, sum, checksum)) {
    record.count = 0;
    return;
  }
  if ((~sum & 0xFF) != checksum) {
    record.kind = RECORD_BAD_CHECKSUM;
    record.count = 0;
    return;
  }
  record.address = address;
  record.width_code = static_cast<uint8_t>(digits - 3);
  switch (type) {
    case '1':
    case '2':
    case '3':
      record.kind = RECORD_DATA;
      record.count = data_count;
      break;
    case '7':
    case '8':
    case '9':
      record.kind = RECORD_END;
      record.has_address = true;
      break;
    default:  // S0 header, S5 count
      record.kind = RECORD_IGNORED;
      break;
  }
}

void parse_intel_record(const char* line, ObjectRecord& record, IntelSegmentState& state) {
  reset(record);
  if (line[0] != ':') return;
  uint32_t length = 0;
  uint32_t address = 0;
  uint32_t type = 0;
  if (!read_hex_field(line + 1, 2, length) || !read_hex_field(line + 3, 4, address) ||
      !read_hex_field(line + 7, 2, type))
    return;
  const char* rest = line + 9;
  uint32_t sum = length + (address >> 8) + (address & 0xFF) + type;
  uint32_t checksum = 0;
  const uint16_t count = static_cast<uint16_t>(length);
  if (!read_data_and_checksum(rest, body_length(rest), count, record, sum, checksum)) return;
  if (((sum + checksum) & 0xFF) != 0) {
    record.kind = RECORD_BAD_CHECKSUM;
    return;
  }
  record.width_code = 1;
  switch (type) {
    case 0x00:
      record.kind = RECORD_DATA;
      record.count = count;
      record.segmented = state.segmented;
      record.segment = state.segment;
      record.address = state.segmented ? address : state.upper + address;
      break;
    case 0x01:
      // After an addressing or start record the 16-bit field alone is no
      // start address, so the end record then carries none.
      record.kind = RECORD_END;
      record.has_address = !state.extended;
      record.address = address;
      state = IntelSegmentState{};
      break;
    case 0x02:
    case 0x04:
      if (count != 2) return;
      state.extended = true;
      state.segmented = type == 0x02;
      state.segment = state.segmented ? word_at(record.data.data()) : 0;
      state.upper = state.segmented ? 0 : static_cast<uint32_t>(word_at(record.data.data())) << 16;
      break;
    case 0x03:
      // CS and IP: the start address is CS x 16 + IP.
      if (count != 4) return;
      state.extended = true;
      record.kind = RECORD_START;
      record.address = (static_cast<uint32_t>(word_at(record.data.data())) << 4) + word_at(&record.data[2]);
      break;
    case 0x05:
      if (count != 4) return;
      state.extended = true;
      record.kind = RECORD_START;
      record.address = static_cast<uint32_t>(word_at(record.data.data())) << 16 | word_at(&record.data[2]);
      break;
    default: break;
  }
}

void parse_dump_record(const char* line, ObjectRecord& record) {
  reset(record);
  const char* p = line;
  uint32_t address = 0;
  int digits = 0;
  while (digits < 8 && hex_digit_value(*p) >= 0) {
    address = (address << 4) | static_cast<uint32_t>(hex_digit_value(*p++));
    ++digits;
  }
  if (digits == 0) return;
  bool segmented = false;
  uint32_t segment = 0;
  if (*p == ':' && hex_digit_value(p[1]) >= 0) {
    segmented = true;
    segment = address;
    ++p;
    address = 0;
    digits = 0;
    while (digits < 8 && hex_digit_value(*p) >= 0) {
      address = (address << 4) | static_cast<uint32_t>(hex_digit_value(*p++));
      ++digits;
    }
  }
  if (!is_dump_blank(*p)) return;  // any other character inside the address
  ++p;
  uint16_t count = 0;
  while (*p && *p != '\n') {
    const int high = hex_digit_value(p[0]);
    if (high < 0) {
      ++p;
      continue;
    }
    const int low = hex_digit_value(p[1]);
    if (low < 0) break;  // a single digit ends the data
    if (count == RECORD_DATA_MAX) {
      // A byte more than a record holds: refused rather than dropped.
      record.kind = RECORD_ILLEGAL;
      return;
    }
    record.data[count++] = static_cast<uint8_t>((high << 4) | low);
    p += 2;
  }
  if (count == 0) return;
  record.kind = RECORD_DATA;
  record.count = count;
  record.address = address;
  record.segmented = segmented;
  record.segment = segment;
  record.width_code = static_cast<uint8_t>(digits > 4 ? digits - 3 : 1);
}

bool starts_record(uint16_t format, const char* line) {
  switch (format) {
    case FORMAT_INTEL: return line[0] == ':';
    case FORMAT_MOTOROLA: return line[0] == 'S';
    case FORMAT_DUMP: return hex_digit_value(line[0]) >= 0;
    default: return false;
  }
}

void parse_record(uint16_t format, const char* line, ObjectRecord& record, IntelSegmentState& state) {
  switch (format) {
    case FORMAT_INTEL: parse_intel_record(line, record, state); break;
    case FORMAT_DUMP: parse_dump_record(line, record); break;
    default: parse_motorola_record(line, record); break;
  }
}
