// The register tables of the REGISTER command and the register displays:
// the keyword table (names and their abbreviations), the attribute list in
// editing order (size and reset value of each register), and the order and
// prefixes of the displays.
#pragma once
#include <cstdint>

#include "shell/keywords.h"

constexpr int16_t REGISTER_RESET_ID = -1;

// Name, minimum abbreviation and register id; RESET has id -1, no match 0.
// There is no entry for N: it is changed through SR or CCR.
extern const KeywordEntry register_keywords[];

// Size codes of the attribute list.
enum RegisterSize : int8_t {
  SIZE_LONG = 4,
  SIZE_WORD = 2,
  SIZE_BYTE = 1,
  SIZE_BIT = -2,         // one bit, 0 or 1
  SIZE_THREE_BITS = -1,  // the interrupt mask, 0 to 7
};

enum ResetKind : uint8_t {
  RESET_VALUE,        // write the reset value
  RESET_SKIP,         // not written by an entry of its own
  RESET_FROM_MEMORY,  // the long at SP:<reset value> (the reset vectors)
};

struct RegisterAttribute {
  int16_t id;  // -1 ends the list
  int8_t size_code;
  ResetKind reset_kind;
  uint32_t reset_value;
};

extern const RegisterAttribute register_attributes[];
// Entries before the end entry.
extern const int REGISTER_ATTRIBUTE_COUNT;

// Index of a register id in the attribute list, or -1.
int register_attribute_index(int16_t id);
// The register's first name in the keyword table ("A7", "SSP", ...).
const char* register_name(int16_t id);
// The largest value a register holds: the width of its size code, and three
// bits for SFC and DFC (a function code). A larger value is refused, not cut.
uint32_t register_value_limit(const RegisterAttribute& attribute);
// VBR, SFC and DFC exist only on a 68010.
bool register_is_68010_only(int16_t id);

// The 19 registers of the displays with the text that stands before each.
struct DisplayedRegister {
  uint8_t id;
  const char* prefix;
};
constexpr int DISPLAYED_REGISTERS = 19;
extern const DisplayedRegister displayed_registers[DISPLAYED_REGISTERS];
extern const DisplayedRegister displayed_68010_registers[3];
