// libFuzzer target: any bytes as the text of an expression, parsed and
// evaluated the way IF, WHILE, REPEAT and LET do, with a few variables set
// first. Traps when
//   - a failure reports a code other than 3 (unknown item) or 4 (over-long
//     string);
//   - a parsed expression has no operand or more than three, except the
//     four of an assignment whose right side is a whole expression;
//   - a quoted operand holds more than 79 characters;
//   - any string variable ends up with more than 79 characters;
//   - a variable changes although the expression failed or is no
//     assignment;
//   - evaluating the same comparison twice gives two values.
// The value parser is a stand-in that reads hexadecimal digits (a text with
// anything else fails), so no target is needed.
// Sources: language/expression.cpp language/variables.cpp
#include <cstdint>
#include <cstring>
#include <string>

#include "language/expression.h"
#include "language/variables.h"
#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/state.h"

// The fuzzer links the evaluator and the variables alone.
SourceStack sources;
ShellState shell;
bool error_shown() { return false; }

namespace {

int16_t hex_value(const char* text, uint32_t& value) {
  if (!*text) return 0;
  uint32_t v = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      v = v * 16 + static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      v = v * 16 + static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
  }
  value = v;
  return 1;
}

std::string event() { return "MAIN.BRK"; }
std::string symbol(uint32_t address) { return address == 0x400 ? "crt0._start" : ""; }

bool banks_equal(const std::array<VariableBank, VARIABLE_BANKS>& a) {
  for (size_t b = 0; b < a.size(); ++b) {
    if (a[b].number != variable_banks[b].number || a[b].text != variable_banks[b].text) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 600) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the commands hand over a C string
  expression_hooks.address_value = hex_value;
  expression_hooks.event_name = event;
  expression_hooks.symbol_at = symbol;
  reset_variables();
  sources.current = 1;
  set_number_variable(1, 1, 5);
  set_number_variable(GLOBAL_BANK, 2, -1);
  set_string_variable(1, 1, std::string(79, 'x'));
  set_string_variable(1, 2, "A\\nB");
  const auto before = variable_banks;

  Expression e;
  int16_t error = 0;
  int32_t value = 0;
  bool parsed = parse_expression(text.c_str(), e, error) != 0;
  if (!parsed && error != CTRL_UNKNOWN_ITEM && error != CTRL_NEST_OVERFLOW) __builtin_trap();
  bool evaluated = false;
  if (parsed) {
    if (e.count < 1 || e.count > EXPRESSION_OPERANDS_MAX) __builtin_trap();
    if (e.count == EXPRESSION_OPERANDS_MAX && e.op[0] != OP_ASSIGN) __builtin_trap();
    for (int i = 0; i < e.count; ++i) {
      const Operand& o = e.operand[static_cast<size_t>(i)];
      if (o.quoted && o.text.size() > OPERAND_TEXT_MAX) __builtin_trap();
    }
    evaluated = expression_value(e, value, error) != 0;
    if (!evaluated && error != CTRL_UNKNOWN_ITEM && error != CTRL_NEST_OVERFLOW) __builtin_trap();
  }
  for (const VariableBank& bank : variable_banks) {
    for (const std::string& t : bank.text) {
      if (t.size() > STRING_VARIABLE_MAX) __builtin_trap();
    }
  }
  const bool assignment = parsed && e.op[0] == OP_ASSIGN && e.count > 1;
  if ((!evaluated || !assignment) && !banks_equal(before)) __builtin_trap();
  if (evaluated && !assignment) {
    int32_t again = 0;
    if (!expression_value(e, again, error) || again != value) __builtin_trap();
  }
  return 0;
}
