// libFuzzer target: any bytes as the text of a Calculation command. Traps
// when one of these invariants breaks:
//   - calculate answers with one of its CalcStatus values and changes the
//     result only when it answers CALC_OK;
//   - a text that evaluates gives the same value again, and so do the same
//     text in parentheses and the text with "+0" behind it (when both still
//     fit in a command line): grouping and precedence are consistent;
//   - the text with a blank behind every character outside character
//     constants gives the same answer (blanks there do not count);
//   - the display of a value is four lines: "Hex = ", "Dec = ", "Oct = ",
//     "Bin = " and 8 groups of 4 binary digits.
// Sources: language/calculator.cpp
#include <cstdint>
#include <cstring>
#include <string>

#include "language/calculator.h"

namespace {

// Two known symbols; every other name is unknown.
int16_t lookup(const char* name, uint32_t* value) {
  if (std::strcmp(name, "S") == 0) return *value = 5, 1;
  if (std::strcmp(name, "M.LOOP") == 0) return *value = 0xFFFFFFF0u, 1;
  return 0;
}

void check_display(uint32_t value) {
  const std::string text = calculation_lines(value);
  const char* heads[] = {"Hex = ", "Dec = ", "Oct = ", "Bin = "};
  size_t pos = 0;
  for (const char* head : heads) {
    if (text.compare(pos, std::strlen(head), head) != 0) __builtin_trap();
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) __builtin_trap();
    if (head[0] == 'B' && end - pos != 6 + 8 * 4 + 7) __builtin_trap();
    pos = end + 1;
  }
  if (pos != text.size()) __builtin_trap();
}

// Puts a blank behind every character outside character constants.
std::string spread(const std::string& text) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '\'') {
        out += "''";
        ++i;
        continue;
      }
      quoted = !quoted;
    }
    out += c;
    if (!quoted) out += ' ';
  }
  return out;
}

const uint32_t UNTOUCHED = 0x5A5A5A5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * CALCULATOR_TEXT_MAX) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));

  uint32_t value = UNTOUCHED;
  const CalcStatus status = calculate(text.c_str(), lookup, &value);
  if (status != CALC_OK && status != CALC_EMPTY && status != CALC_SYNTAX && status != CALC_OPERAND &&
      status != CALC_DIVIDE_ZERO) {
    __builtin_trap();
  }
  if (status != CALC_OK && value != UNTOUCHED) __builtin_trap();
  if (status == CALC_OK) {
    check_display(value);
    uint32_t again = 0;
    if (calculate(text.c_str(), lookup, &again) != CALC_OK || again != value) __builtin_trap();
    if (text.size() + 2 <= CALCULATOR_TEXT_MAX) {
      uint32_t grouped = 0;
      if (calculate(("(" + text + ")").c_str(), lookup, &grouped) != CALC_OK || grouped != value) {
        __builtin_trap();
      }
      uint32_t plus_zero = 0;
      if (calculate((text + "+0").c_str(), lookup, &plus_zero) != CALC_OK || plus_zero != value) {
        __builtin_trap();
      }
    }
  }
  uint32_t spread_value = UNTOUCHED;
  const CalcStatus spread_status = calculate(spread(text).c_str(), lookup, &spread_value);
  if (spread_status != status || (status == CALC_OK && spread_value != value)) __builtin_trap();
  return 0;
}
