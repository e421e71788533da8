// Expressions as the commands use them: evaluated, and on failure shown
// (the value parser's "EMU : " message when it refused an operand, then the
// "CTRL : ... error." line).
#pragma once
#include <cstdint>

#include "language/expression.h"

// Evaluates; false after showing the failure.
bool evaluate_or_report(const char* text, int32_t& value);
// Parses; false after showing the failure.
bool parse_or_report(const char* text, Expression& expression);
// The value of a parsed expression; false after showing the failure.
bool value_or_report(Expression& expression, int32_t& value);
// Shows a failure of parse_expression or expression_value.
void report_expression_error(const Expression& expression, int16_t error);
