// libFuzzer target: any bytes as the text of an expression, parsed and
// evaluated the way IF, WHILE, REPEAT and LET do, with a few variables set
// first. Address expressions go to the value parser as the program hands
// them over (parse_long, radix 16, a few symbols known); the first byte
// says whether a board answers its MW(...) and REG(...) (target_stand_in.h),
// the rest is the text. Traps when
//   - a failure reports a code other than 3 (unknown item) or 4 (over-long
//     string);
//   - the value parser formats an error and the expression does not fail
//     with 3 and value_error set, or value_error is set without an error
//     formatted; an error's code or arguments are not as shell/errors.h
//     lists them;
//   - a parsed expression has no operand or more than three, except the
//     four of an assignment whose right side is a whole expression;
//   - a quoted operand holds more than 79 characters;
//   - any string variable ends up with more than 79 characters;
//   - a variable changes although the expression failed or is no
//     assignment;
//   - evaluating the same comparison twice gives two values.
// Sources: language/expression.cpp language/variables.cpp
// Sources: shell/values.cpp shell/keywords.cpp shell/tokenizer.cpp shell/state.cpp shell/qualifiers.cpp
// Sources: tests/fuzz/support/error_record.cpp tests/fuzz/support/target_stand_in.cpp
#include <cstdint>
#include <cstring>
#include <string>

#include "language/expression.h"
#include "language/variables.h"
#include "shell/address.h"
#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/state.h"
#include "shell/values.h"
#include "tests/fuzz/support/error_record.h"
#include "tests/fuzz/support/target_stand_in.h"

// The fuzzer links the evaluator, the variables and the value parser
// without the shell: no batch file runs and no error has been shown.
SourceStack sources;
bool error_shown() { return false; }

namespace {

// As language_commands.cpp hands address expressions over.
int16_t address_value(const char* text, uint32_t& value) { return parse_long(text, value); }

int16_t lookup(const char* name, uint32_t& address, uint8_t& space) {
  static const struct {
    const char* name;
    uint32_t address;
  } known[] = {
      {"crt0.program_done", 0x0440}, {"sort.sorted_ok", 0x04F8}, {"sort.passes", 0x04FA}, {"START", 0x1000}};
  for (const auto& k : known) {
    if (std::strcmp(name, k.name) == 0) {
      address = k.address;
      space = SPACE_ANY;
      return 1;
    }
  }
  return 0;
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
  if (size == 0 || size > 600) return 0;
  target_stand_in.present = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();  // the commands hand over a C string
  value_symbol_lookup = lookup;
  expression_hooks.address_value = address_value;
  expression_hooks.event_name = event;
  expression_hooks.symbol_at = symbol;
  reset_variables();
  sources.current = 1;
  set_number_variable(1, 1, 5);
  set_number_variable(GLOBAL_BANK, 2, -1);
  set_string_variable(1, 1, std::string(79, 'x'));
  set_string_variable(1, 2, "A\\nB");
  const auto before = variable_banks;

  clear_error_record();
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
  if ((error_record.count > 0) != e.value_error) __builtin_trap();
  if (e.value_error && (evaluated || error != CTRL_UNKNOWN_ITEM)) __builtin_trap();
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
