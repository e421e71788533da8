/*
 * Reads fixed-width hexadecimal fields and sizes addresses for the object record formats.
 */
#include "objfiles/object_record.h"

bool read_hex_field(const char* text, int digits, uint32_t& value) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hex_digit_value(text[i]);  // stops at the terminator too: it is no digit
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  value = v;
  return true;
}

uint8_t address_width_code(uint32_t end_address) {
  // 0xFFFF fits four digits and gives 1; 0x10000 needs five and gives 2.
  if (end_address < 0x10000) return 1;
  if (end_address < 0x100000) return 2;
  if (end_address < 0x1000000) return 3;
  if (end_address < 0x10000000) return 4;
  return 5;
}
