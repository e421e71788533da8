/*
 * Turns the error codes of parsing and evaluation into shown messages, leaving callers a plain
 * true or false.
 */
#include "language/expression_report.h"

#include "shell/errors.h"

void report_expression_error(const Expression& expression, int16_t error) {
  // Evaluating a parsed expression again does not clear value_error, so the flag alone does not
  // prove a message is still waiting.
  if (expression.value_error && error_pending()) report_error(0);
  control_error(error);
}

bool parse_or_report(const char* text, Expression& expression) {
  int16_t error = 0;
  if (parse_expression(text, expression, error)) return true;
  report_expression_error(expression, error);
  return false;
}

bool value_or_report(Expression& expression, int32_t& value) {
  int16_t error = 0;
  if (expression_value(expression, value, error)) return true;
  report_expression_error(expression, error);
  return false;
}

bool evaluate_or_report(const char* text, int32_t& value) {
  Expression expression;
  // A failed parse ends here, so its failure is shown once and no partial expression is evaluated.
  return parse_or_report(text, expression) && value_or_report(expression, value);
}
