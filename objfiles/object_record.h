// The parsed form of one line of an object file, shared by the three record
// formats (Motorola S-records, Intel hex, the debugger's own DUMP lines), by
// their readers (LOAD, VERIFY) and by their writers (SAVE).
#pragma once
#include <array>
#include <cstdint>

// Load formats, per command (the ids of the /INTEL /MOTOROLA /DUMP qualifiers).
enum LoadFormat : uint16_t {
  FORMAT_INTEL = 1,
  FORMAT_MOTOROLA = 2,
  FORMAT_DUMP = 8,
};

enum RecordKind : uint8_t {
  RECORD_IGNORED = 0,   // count, unknown or malformed line: nothing to do
  RECORD_HEADER,        // S0 (read: ignored; written: first line of SAVE)
  RECORD_DATA,          // bytes at an address
  RECORD_START,         // a start address
  RECORD_END,           // end record; `has_address` tells whether it carries one
  RECORD_END_OF_INPUT,  // stored once after the last line of a file
  RECORD_BAD_CHECKSUM,  // a well-formed line whose checksum does not match
  RECORD_ILLEGAL,       // a line of the format no record can hold (a DUMP line of over 255 bytes)
};

constexpr int RECORD_DATA_MAX = 255;
// Highest address of the target's 24-bit address space.
constexpr uint32_t TARGET_ADDRESS_LIMIT = 0x00FFFFFF;

struct ObjectRecord {
  RecordKind kind = RECORD_IGNORED;
  uint16_t count = 0;  // data bytes, 0 .. 255
  std::array<uint8_t, RECORD_DATA_MAX> data{};
  uint32_t address = 0;
  bool has_address = false;  // for RECORD_END
  // Intel extended segment addressing and DUMP "segment:offset" addresses:
  // the debugger loads only flat addresses, so these are refused when stored.
  bool segmented = false;
  uint32_t segment = 0;
  // Hexadecimal address digits minus 3, at least 1 (S1/Intel 1, S2 3, S3 5).
  uint8_t width_code = 1;
};

// The value of every character as a hexadecimal digit (either case), or -1.
struct HexDigitTable {
  int8_t value[256];
  constexpr HexDigitTable() : value{} {
    for (int c = 0; c < 256; ++c) {
      value[c] = -1;
      if (c >= '0' && c <= '9') value[c] = static_cast<int8_t>(c - '0');
      if (c >= 'A' && c <= 'F') value[c] = static_cast<int8_t>(c - 'A' + 10);
      if (c >= 'a' && c <= 'f') value[c] = static_cast<int8_t>(c - 'a' + 10);
    }
  }
};
inline constexpr HexDigitTable hex_digits{};

// The value of a hexadecimal digit (either case), or -1.
inline int hex_digit_value(char c) { return hex_digits.value[static_cast<unsigned char>(c)]; }

// The byte two hexadecimal digits at `text` spell, or -1 when one of them
// is no digit (the terminator included).
inline int hex_byte_value(const char* text) {
  const int high = hex_digit_value(text[0]);
  const int low = hex_digit_value(text[1]);
  return (high | low) < 0 ? -1 : (high << 4 | low);
}

// Reads `digits` hexadecimal digits at `text`; false (and `value` untouched)
// when one of them is not a hexadecimal digit or the text ends first.
bool read_hex_field(const char* text, int digits, uint32_t& value);

// The address width code of SAVE: the hexadecimal digits `end_address`
// needs, minus 3, between 1 and 5.
uint8_t address_width_code(uint32_t end_address);
