// The expressions of the command language: the conditions of IF and WHILE,
// the count of REPEAT and the assignments of LET.
//
// An expression has one to three operands joined by operators, and there is
// no precedence: x op1 y op2 z is x op1 (y op2 z), so 1 - 2 - 3 is 2. An
// assignment takes a whole expression on its right, so @1 = 10 - 4 - 3
// stores 10 - (4 - 3) = 9. Operands are numbers (decimal digits, hex digits
// with "H", @n, #STS, #ICEERR, or an address expression read by the value
// parser: symbols, radix-16 numbers, MW(...), REG(...) and sums of them) or
// strings ("quoted", !n, !n[k], SYM(address), !BSYM). See expression.cpp for
// the evaluation rules of each kind.
//
// Parsing and evaluating return 1, or 0 with a control error code: 3
// (CTRL_UNKNOWN_ITEM, a malformed expression, a bad variable, a division by
// zero) or 4 (CTRL_NEST_OVERFLOW, a string of 80 characters or more). When
// the value parser refused an address expression its target error is left
// pending (formatted, not shown) and `value_error` is set: the command shows
// it before the control error (expression_report.h). Nothing here prints.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int EXPRESSION_OPERANDS_MAX = 4;  // three, and a fourth behind an assignment
constexpr size_t OPERAND_TEXT_MAX = 79;     // unquoted operands and quoted texts alike

enum ExpressionOperator : int16_t {
  OP_NONE = 0,
  OP_ASSIGN = 28,
  OP_ADD = 50,
  OP_SUBTRACT = 51,
  OP_MULTIPLY = 52,
  OP_DIVIDE = 53,
  OP_AND = 54,
  OP_OR = 55,
  OP_XOR = 56,
  OP_EQUAL = 70,
  OP_GREATER_EQUAL = 71,
  OP_LESS_EQUAL = 72,
  OP_NOT_EQUAL = 73,
  OP_LESS = 74,
  OP_GREATER = 75,
};

enum OperandKind : int16_t { OPERAND_INVALID = 0, OPERAND_NUMBER = 1, OPERAND_STRING = 2 };

struct Operand {
  std::string text;  // as written; a quoted text without its quotes; an address expression as "%lxH"
  int16_t kind = OPERAND_INVALID;
  bool quoted = false;
};

struct Expression {
  int16_t count = 0;                                      // operands, 1 to 4
  std::array<int16_t, EXPRESSION_OPERANDS_MAX - 1> op{};  // op[i] stands between operand i and i + 1
  std::array<Operand, EXPRESSION_OPERANDS_MAX> operand;
  bool value_error = false;  // the value parser refused an operand: its error is pending
};

// What the evaluator needs from the rest of the debugger. Each member is
// filled in by install_language_commands(); while one is null the
// evaluator does the neutral thing written beside it.
struct ExpressionHooks {
  // The value parser on an address expression (radix 16): 1 with the value,
  // or 0 with its target error formatted. Null: every address expression is
  // an unknown item.
  int16_t (*address_value)(const char* text, uint32_t& value) = nullptr;
  // !BSYM: the name of the event that caused the last break. Null: empty.
  std::string (*event_name)() = nullptr;
  // SYM(address): "module.name" of the symbol at the address, or empty.
  // Null: empty.
  std::string (*symbol_at)(uint32_t address) = nullptr;
};
extern ExpressionHooks expression_hooks;

// Splits and classifies an expression (address expressions are evaluated
// here, as they are classified).
int16_t parse_expression(const char* text, Expression& expression, int16_t& error);
// The value of a parsed expression; an assignment stores its result.
int16_t expression_value(Expression& expression, int32_t& value, int16_t& error);
// Both, in one call.
int16_t evaluate_expression_text(const char* text, Expression& expression, int32_t& value, int16_t& error);
