// The extended format of number and address descriptors: printf-like
// conversions with extra flags for the assembler's notation ("$" hexadecimal
// prefix, "@" octal prefix or leading zero, and signed hexadecimal through the
// blank and "+" flags).
#pragma once
#include <cstdint>
#include <string>

#include "asm68k/asm_text.h"

// Formats `value` with `format`; text outside the conversion is copied.
std::string format_extended(const char* format, uint32_t value);
// The same into a bounded text (replacing what it held).
void format_extended(const char* format, uint32_t value, AsmText& out);
