// The calculator of the Calculation command: an expression syntax of its
// own, evaluated with signed 32-bit arithmetic, and the four-radix display.
//
// Syntax (blanks are ignored except inside character constants):
//   operand      number | character constant | symbol name
//   number       decimal digits, or digits with a radix suffix: B binary,
//                O or Q octal, H hexadecimal, D decimal (any case); a text
//                that starts with a digit but is no number (wrong digits for
//                its radix, or too large for 32 bits) is a symbol name
//   character    'c' or 'cc' of printable characters ('' inside stands for
//                one quote): the code, or first * 256 + second
//   operators    by level, tighter first, same level left to right:
//                2 unary + -  (only at the start or right after "(")
//                3 * / .MOD. >> <<     4 + -     5 ~ (prefix)
//                6 &                   7 | ^
//   "~" may stand wherever an operand may; its operand is everything that
//   binds tighter than it (so ~1+2 is ~(1+2)).
// Arithmetic wraps modulo 2^32. "/" and .MOD. are signed and refuse a zero
// divisor; >> is unsigned; both shifts take the low 8 bits of the right
// operand, and a shift by 32 or more gives 0.
//
// Nothing here prints; calculation_host_command shows the result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t CALCULATOR_TEXT_MAX = 511;  // the command line's limit

enum CalcStatus : int16_t {
  CALC_OK = 1,
  CALC_EMPTY = 0,         // no text
  CALC_SYNTAX = -1,       // parentheses, operator places, an open quote, too long
  CALC_OPERAND = -2,      // unreadable operand: unknown symbol, bad character constant
  CALC_DIVIDE_ZERO = -3,  // "/" or .MOD. by zero
};

// The value of a symbol name: 1 and *value, or 0 when there is no such
// symbol. Null: no symbol is known.
using CalcSymbolLookup = int16_t (*)(const char* name, uint32_t* value);

// Evaluates `text`; CALC_OK with *result, or the reason it failed.
CalcStatus calculate(const char* text, CalcSymbolLookup lookup, uint32_t* result);

// "Hex = ...", "Dec = unsigned(signed)", "Oct = ..." and "Bin = " with the
// 32 bits in 8 comma-separated groups of 4, each line ending in "\n".
std::string calculation_lines(uint32_t value);
