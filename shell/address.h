// Target addresses as text: an address space prefix and six hex digits.
#pragma once
#include <cstdint>
#include <string>

// Address space codes: the 68000 function codes and the parse-only codes.
enum AddressSpace : uint8_t {
  SPACE_ANY = 0,
  SPACE_UD = 1,
  SPACE_UP = 2,
  SPACE_SD = 5,
  SPACE_SP = 6,
  SPACE_S = 10,
  SPACE_U = 11,
  SPACE_P = 12,
  SPACE_D = 13,
  SPACE_UNKNOWN = 255,
};

// The prefix of a space code: "UD:", "UP:", "SD:", "SP:" for the function
// codes; P and D follow the target CPU's supervisor bit; others have none.
const char* address_space_prefix(uint16_t space);
// Writes the prefix and the 24-bit address as "%s%06lX" into out.
void format_address(std::string& out, uint32_t address, uint16_t space);
// The same into a C buffer of `size` bytes (at least 10 for the longest
// text); returns out.
char* format_address(char* out, size_t size, uint32_t address, uint16_t space);
