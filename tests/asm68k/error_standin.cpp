// Test-only stand-in for the error recording of the shell, for the symbol
// table linked into asm68k_symbol_tests without the rest of the debugger.
#include <string>

#include "shell/errors.h"

namespace {
std::string last;
}

int16_t format_error(int16_t code) {
  last = "error " + std::to_string(code);
  return 0;
}
int16_t format_error(int16_t code, const char*) { return format_error(code); }
int16_t format_error(int16_t code, const char*, const char*) { return format_error(code); }
int16_t format_error_address(int16_t code, uint32_t) { return format_error(code); }
int16_t format_error_address(int16_t code, uint32_t, uint16_t) { return format_error(code); }
