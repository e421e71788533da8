// LET expression: an assignment to a number or string variable, such as
// LET @1 = @1 + 1, LET !2 = !1 + "X" or LET !1[0] = 65.
#include "language/expression_report.h"
#include "language/language_commands.h"
#include "shell/errors.h"

int16_t let_host_command(const char* text) {
  Expression expression;
  if (!parse_or_report(text, expression)) return 0;
  if (expression.count < 2 || expression.op[0] != OP_ASSIGN) {
    control_error(CTRL_UNKNOWN_ITEM);
    return 0;
  }
  int32_t value = 0;
  return value_or_report(expression, value) ? 1 : 0;
}
