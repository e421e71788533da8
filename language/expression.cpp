// Parsing and evaluation of the command language's expressions.
//
// Operand kinds, decided when the expression is parsed:
//   #STS, #ICEERR                          number (read-only values)
//   SYM(...), !..., "quoted"               string
//   @n, @@n, decimal digits, hex digits+H  number
//   an empty operand                       the number 0 (so "-5" is 0 - 5)
//   anything else                          an address expression: @n inside it
//                                          become "%08lXH", the value parser
//                                          reads it, and it becomes "%lxH"
//
// The evaluation follows the kind of the first operand. Numbers: the right
// side is folded from the right, then combined with the first operand (or
// stored into it by "="). Strings: the right side is a text (a number gives
// "%08lXH"; texts are joined with "+"), which "=" stores into a string
// variable (or one character of it with !n[k]) and the comparisons compare
// with the first operand byte by byte. A string expression with an
// arithmetic first operator is an unknown item.
#include "language/expression.h"

#include <cstdio>
#include <cstring>

#include "language/variables.h"
#include "shell/errors.h"

ExpressionHooks expression_hooks;

namespace {

constexpr size_t JOINED_TEXT_LIMIT = 80;  // a joined text of 80 characters or more does not fit

struct OperatorText {
  const char* text;
  int16_t code;
};

// Longest texts first, so "==" is never read as two assignments.
const OperatorText operator_texts[] = {
    {"==", OP_EQUAL},      {">=", OP_GREATER_EQUAL},
    {"<=", OP_LESS_EQUAL}, {"<>", OP_NOT_EQUAL},
    {"><", OP_NOT_EQUAL},  {"+", OP_ADD},
    {"-", OP_SUBTRACT},    {"*", OP_MULTIPLY},
    {"/", OP_DIVIDE},      {"&", OP_AND},
    {"|", OP_OR},          {"^", OP_XOR},
    {"<", OP_LESS},        {">", OP_GREATER},
    {"=", OP_ASSIGN},      {nullptr, OP_NONE},
};

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_operator_char(char c) { return c != '\0' && std::strchr("+-*/&|^=<>", c) != nullptr; }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_decimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_no_case(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (upper(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool equal_no_case(const std::string& text, const char* word) {
  return text.size() == std::strlen(word) && starts_no_case(text, word);
}

bool is_comparison(int16_t op) { return op >= OP_EQUAL && op <= OP_GREATER; }

int16_t fail(int16_t& error, int16_t code) {
  error = code;
  return 0;
}

size_t match_operator(const char* p, int16_t& code) {
  for (const OperatorText* o = operator_texts; o->text; ++o) {
    size_t n = std::strlen(o->text);
    if (std::strncmp(p, o->text, n) == 0) {
      code = o->code;
      return n;
    }
  }
  return 0;
}

// The text of a quoted operand at p (on its opening quote), a doubled quote
// standing for one. Returns the position behind the closing quote, or null:
// error 3 when it never closes, 4 when the text passes 79 characters.
const char* read_quoted(const char* p, std::string& text, int16_t& error) {
  ++p;
  for (;;) {
    if (*p == '\0') {
      error = CTRL_UNKNOWN_ITEM;
      return nullptr;
    }
    if (*p == '"') {
      if (p[1] != '"') return p + 1;
      ++p;
    }
    text += *p++;
    if (text.size() > OPERAND_TEXT_MAX) {
      error = CTRL_NEST_OVERFLOW;
      return nullptr;
    }
  }
}

// One operand at p: a quoted text, or the run up to a blank or an operator
// character outside parentheses. Returns the position behind it, or null.
const char* read_operand(const char* p, Operand& operand, int16_t& error) {
  operand = Operand{};
  if (*p == '"') {
    operand.quoted = true;
    operand.kind = OPERAND_STRING;
    return read_quoted(p, operand.text, error);
  }
  int depth = 0;
  while (*p != '\0') {
    char c = *p;
    if (depth == 0 && (is_blank_or_tab(c) || is_operator_char(c))) break;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    operand.text += c;
    ++p;
    if (operand.text.size() > OPERAND_TEXT_MAX) {
      error = CTRL_UNKNOWN_ITEM;
      return nullptr;
    }
  }
  return p;
}

bool all_decimal(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!is_decimal(c)) return false;
  }
  return true;
}

// Hex digits (at least one) and a final "H" or "h".
bool hex_with_suffix(const std::string& t) {
  if (t.size() < 2 || upper(t.back()) != 'H') return false;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (!is_hex(t[i])) return false;
  }
  return true;
}

// Every @n and @@n of an address expression replaced by "%08lXH" of its
// value. False when one names no number variable.
bool expand_number_variables(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '@') {
      out += text[i++];
      continue;
    }
    VariableRef ref;
    size_t length = 0;
    if (!parse_variable_ref(text.c_str() + i, ref, &length)) return false;
    out += number_as_text(number_variable(ref.bank, ref.index));
    i += length;
  }
  return true;
}

// Decides the kind of an unquoted operand; an address expression is
// evaluated and rewritten as its value. A text in double quotes (an inner
// operand such as the k of !n[k]) is a string when it closes.
int16_t classify(Operand& o, bool& value_error, int16_t& error) {
  const std::string& t = o.text;
  if (o.quoted) return 1;
  if (!t.empty() && t[0] == '"') {
    if (t.size() < 2 || t.back() != '"') return fail(error, CTRL_UNKNOWN_ITEM);
    std::string inner;
    int16_t quote_error = 0;
    if (!read_quoted(t.c_str(), inner, quote_error)) return fail(error, quote_error);
    o.text = inner;
    o.quoted = true;
    o.kind = OPERAND_STRING;
    return 1;
  }
  if (equal_no_case(t, "#STS") || equal_no_case(t, "#ICEERR")) {
    o.kind = OPERAND_NUMBER;
  } else if (starts_no_case(t, "SYM(") || (!t.empty() && t[0] == '!')) {
    o.kind = OPERAND_STRING;
  } else if (t.empty() || t[0] == '@' || all_decimal(t) || hex_with_suffix(t)) {
    o.kind = OPERAND_NUMBER;
  } else {
    std::string expanded;
    if (!expand_number_variables(t, expanded) || !expression_hooks.address_value) {
      return fail(error, CTRL_UNKNOWN_ITEM);
    }
    uint32_t value = 0;
    if (!expression_hooks.address_value(expanded.c_str(), value)) {
      value_error = true;
      return fail(error, CTRL_UNKNOWN_ITEM);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%lxH", static_cast<unsigned long>(value));
    o.text = text;
    o.kind = OPERAND_NUMBER;
  }
  return 1;
}

int16_t number_value(const Operand& o, int32_t& value, bool& value_error, int16_t& error);
int16_t string_form(const Operand& o, std::string& out, bool& value_error, int16_t& error);

// An inner operand (the k of !n[k], the address of SYM(...)) as a number.
int16_t inner_number(const std::string& text, int32_t& value, bool& value_error, int16_t& error) {
  Operand o;
  o.text = text;
  if (!classify(o, value_error, error)) return 0;
  return number_value(o, value, value_error, error);
}

int16_t literal_number(const std::string& t, int32_t& value, int16_t& error) {
  uint32_t v = 0;
  if (!t.empty() && upper(t.back()) == 'H') {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (!is_hex(t[i])) return fail(error, CTRL_UNKNOWN_ITEM);
      char c = upper(t[i]);
      v = v * 16u + static_cast<uint32_t>(is_decimal(c) ? c - '0' : c - 'A' + 10);
    }
  } else {
    for (char c : t) {
      if (!is_decimal(c)) return fail(error, CTRL_UNKNOWN_ITEM);
      v = v * 10u + static_cast<uint32_t>(c - '0');
    }
  }
  value = static_cast<int32_t>(v);
  return 1;
}

int16_t number_value(const Operand& o, int32_t& value, bool& value_error, int16_t& error) {
  if (o.kind == OPERAND_STRING) {
    std::string text;
    if (!string_form(o, text, value_error, error)) return 0;
    if (!o.quoted && o.text.find('[') != std::string::npos) {
      value = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
      return 1;
    }
    if (!number_from_text(text, value)) return fail(error, CTRL_UNKNOWN_ITEM);
    return 1;
  }
  const std::string& t = o.text;
  if (equal_no_case(t, "#STS")) {
    value = status_value();
    return 1;
  }
  if (equal_no_case(t, "#ICEERR")) {
    value = iceerr_value();
    return 1;
  }
  if (!t.empty() && t[0] == '@') {
    VariableRef ref;
    if (!parse_variable_ref(t.c_str(), ref)) return fail(error, CTRL_UNKNOWN_ITEM);
    value = number_variable(ref.bank, ref.index);
    return 1;
  }
  return literal_number(t, value, error);
}

// !n, !!n, !n[k]: the variable and, behind it, the "[k]" text (or empty).
int16_t string_variable_part(const std::string& t, VariableRef& ref, std::string& index_text, bool& indexed,
                             int16_t& error) {
  size_t length = 0;
  if (!parse_variable_ref(t.c_str(), ref, &length) || ref.kind != VARIABLE_STRING) {
    return fail(error, CTRL_UNKNOWN_ITEM);
  }
  indexed = length < t.size();
  if (!indexed) return 1;
  if (t[length] != '[' || t.back() != ']' || t.size() - length < 2) return fail(error, CTRL_UNKNOWN_ITEM);
  index_text = t.substr(length + 1, t.size() - length - 2);
  return 1;
}

int16_t string_form(const Operand& o, std::string& out, bool& value_error, int16_t& error) {
  if (o.kind == OPERAND_NUMBER) {
    int32_t value = 0;
    if (!number_value(o, value, value_error, error)) return 0;
    out = number_as_text(value);
    return 1;
  }
  const std::string& t = o.text;
  if (o.quoted) {
    out = t;
    return 1;
  }
  if (equal_no_case(t, "!BSYM")) {
    out = expression_hooks.event_name ? expression_hooks.event_name() : std::string();
    return 1;
  }
  if (starts_no_case(t, "SYM(")) {
    if (t.back() != ')' || t.size() < 5) return fail(error, CTRL_UNKNOWN_ITEM);
    int32_t address = 0;
    if (!inner_number(t.substr(4, t.size() - 5), address, value_error, error)) return 0;
    out = expression_hooks.symbol_at ? expression_hooks.symbol_at(static_cast<uint32_t>(address))
                                     : std::string();
    return 1;
  }
  VariableRef ref;
  std::string index_text;
  bool indexed = false;
  if (!string_variable_part(t, ref, index_text, indexed, error)) return 0;
  const std::string& text = string_variable(ref.bank, ref.index);
  if (!indexed) {
    out = text;
    return 1;
  }
  int32_t k = 0;
  if (!inner_number(index_text, k, value_error, error)) return 0;
  out.clear();
  if (k < 0 || static_cast<size_t>(k) >= text.size()) return 1;
  size_t at = static_cast<size_t>(k);
  out = text.substr(at, text[at] == '\\' && at + 1 < text.size() ? 2 : 1);
  return 1;
}

int16_t apply(int16_t op, int32_t a, int32_t b, int32_t& r, int16_t& error) {
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  switch (op) {
    case OP_ADD: r = static_cast<int32_t>(ua + ub); return 1;
    case OP_SUBTRACT: r = static_cast<int32_t>(ua - ub); return 1;
    case OP_MULTIPLY: r = static_cast<int32_t>(ua * ub); return 1;
    case OP_DIVIDE:
      if (b == 0) return fail(error, CTRL_UNKNOWN_ITEM);
      // The one quotient that does not fit wraps, as the other operators do.
      r = (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
      return 1;
    case OP_AND: r = static_cast<int32_t>(ua & ub); return 1;
    case OP_OR: r = static_cast<int32_t>(ua | ub); return 1;
    case OP_XOR: r = static_cast<int32_t>(ua ^ ub); return 1;
    case OP_EQUAL: r = a == b; return 1;
    case OP_GREATER_EQUAL: r = a >= b; return 1;
    case OP_LESS_EQUAL: r = a <= b; return 1;
    case OP_NOT_EQUAL: r = a != b; return 1;
    case OP_LESS: r = a < b; return 1;
    case OP_GREATER: r = a > b; return 1;
    default: return fail(error, CTRL_UNKNOWN_ITEM);  // "=" anywhere but first
  }
}

// The right side as a number: the operands from `from` on, folded from the
// right (y op2 (z op3 w)).
int16_t right_number(Expression& e, int from, int32_t& r, int16_t& error) {
  if (!number_value(e.operand[static_cast<size_t>(e.count - 1)], r, e.value_error, error)) return 0;
  for (int i = e.count - 2; i >= from; --i) {
    int32_t left = 0;
    if (!number_value(e.operand[static_cast<size_t>(i)], left, e.value_error, error)) return 0;
    if (!apply(e.op[static_cast<size_t>(i)], left, r, r, error)) return 0;
  }
  return 1;
}

int16_t numeric_value(Expression& e, int32_t& value, int16_t& error) {
  const Operand& x = e.operand[0];
  if (e.count == 1) return number_value(x, value, e.value_error, error);
  int32_t r = 0;
  if (!right_number(e, 1, r, error)) return 0;
  if (e.op[0] == OP_ASSIGN) {
    VariableRef ref;
    if (x.text.empty() || x.text[0] != '@' || !parse_variable_ref(x.text.c_str(), ref)) {
      return fail(error, CTRL_UNKNOWN_ITEM);
    }
    set_number_variable(ref.bank, ref.index, r);
    value = r;
    return 1;
  }
  int32_t left = 0;
  if (!number_value(x, left, e.value_error, error)) return 0;
  return apply(e.op[0], left, r, value, error);
}

// The right side of a string expression as a text.
int16_t right_text(Expression& e, std::string& r, int16_t& error) {
  bool all_numbers = true;
  for (int i = 1; i < e.count; ++i)
    all_numbers = all_numbers && e.operand[static_cast<size_t>(i)].kind == OPERAND_NUMBER;
  if (e.count > 2 && all_numbers) {
    int32_t value = 0;
    if (!right_number(e, 1, value, error)) return 0;
    r = number_as_text(value);
    return 1;
  }
  r.clear();
  for (int i = 1; i < e.count; ++i) {
    if (i > 1 && e.op[static_cast<size_t>(i - 1)] != OP_ADD) return fail(error, CTRL_UNKNOWN_ITEM);
    std::string part;
    if (!string_form(e.operand[static_cast<size_t>(i)], part, e.value_error, error)) return 0;
    r += part;
    if (r.size() >= JOINED_TEXT_LIMIT) return fail(error, CTRL_NEST_OVERFLOW);
  }
  return 1;
}

int16_t assign_string(Expression& e, const std::string& r, int16_t& error) {
  const Operand& x = e.operand[0];
  if (x.quoted || x.text.empty() || x.text[0] != '!') return fail(error, CTRL_UNKNOWN_ITEM);
  VariableRef ref;
  std::string index_text;
  bool indexed = false;
  if (!string_variable_part(x.text, ref, index_text, indexed, error)) return 0;
  if (!indexed) {
    if (r.size() > STRING_VARIABLE_MAX) return fail(error, CTRL_NEST_OVERFLOW);
    set_string_variable(ref.bank, ref.index, r);
    return 1;
  }
  int32_t k = 0;
  if (!inner_number(index_text, k, e.value_error, error)) return 0;
  std::string text = string_variable(ref.bank, ref.index);
  if (k < 0 || static_cast<size_t>(k) > text.size()) return fail(error, CTRL_UNKNOWN_ITEM);
  char c = 0;
  if (e.operand[1].kind == OPERAND_STRING) {
    if (r.empty()) return fail(error, CTRL_UNKNOWN_ITEM);  // no character to store
    c = r[0];
  } else {
    int32_t number = 0;
    if (!right_number(e, 1, number, error)) return 0;
    c = static_cast<char>(static_cast<uint32_t>(number) & 0xFFu);
  }
  size_t at = static_cast<size_t>(k);
  if (at == text.size()) {
    if (text.size() >= STRING_VARIABLE_MAX) return fail(error, CTRL_NEST_OVERFLOW);
    text += c;
  } else {
    text[at] = c;
  }
  set_string_variable(ref.bank, ref.index, text);
  return 1;
}

int16_t compare_texts(int16_t op, const std::string& a, const std::string& b, int32_t& value,
                      int16_t& error) {
  int c = a.compare(b);  // byte by byte as unsigned characters, a prefix first
  switch (op) {
    case OP_EQUAL: value = c == 0; return 1;
    case OP_NOT_EQUAL: value = c != 0; return 1;
    case OP_LESS: value = c < 0; return 1;
    case OP_GREATER: value = c > 0; return 1;
    case OP_LESS_EQUAL: value = c <= 0; return 1;
    case OP_GREATER_EQUAL: value = c >= 0; return 1;
    default: return fail(error, CTRL_UNKNOWN_ITEM);
  }
}

int16_t text_value(Expression& e, int32_t& value, int16_t& error) {
  if (e.count == 1) return fail(error, CTRL_UNKNOWN_ITEM);
  const int16_t op = e.op[0];
  if (op != OP_ASSIGN && !is_comparison(op)) return fail(error, CTRL_UNKNOWN_ITEM);
  std::string r;
  if (!right_text(e, r, error)) return 0;
  if (op == OP_ASSIGN) {
    if (!assign_string(e, r, error)) return 0;
    value = -1;
    return 1;
  }
  std::string left;
  if (!string_form(e.operand[0], left, e.value_error, error)) return 0;
  return compare_texts(op, left, r, value, error);
}

}  // namespace

int16_t parse_expression(const char* text, Expression& e, int16_t& error) {
  e = Expression{};
  error = 0;
  const char* p = text ? text : "";
  while (is_blank_or_tab(*p)) ++p;
  for (;;) {
    Operand& o = e.operand[static_cast<size_t>(e.count)];
    p = read_operand(p, o, error);
    if (!p) return 0;
    ++e.count;
    if (!classify(o, e.value_error, error)) return 0;
    while (is_blank_or_tab(*p)) ++p;
    if (*p == '\0') return 1;
    int16_t code = OP_NONE;
    size_t n = match_operator(p, code);
    if (n == 0) return fail(error, CTRL_UNKNOWN_ITEM);
    const int operators = e.count - 1;
    // A third operator only after an assignment, whose right side is a
    // whole expression of up to three operands.
    if (operators == 3 || (operators == 2 && e.op[0] != OP_ASSIGN)) return fail(error, CTRL_UNKNOWN_ITEM);
    e.op[static_cast<size_t>(operators)] = code;
    p += n;
    while (is_blank_or_tab(*p)) ++p;
    if (*p == '\0') return fail(error, CTRL_UNKNOWN_ITEM);
  }
}

int16_t expression_value(Expression& e, int32_t& value, int16_t& error) {
  error = 0;
  if (e.count < 1 || e.count > EXPRESSION_OPERANDS_MAX) return fail(error, CTRL_UNKNOWN_ITEM);
  if (e.operand[0].kind == OPERAND_STRING) return text_value(e, value, error);
  return numeric_value(e, value, error);
}

int16_t evaluate_expression_text(const char* text, Expression& e, int32_t& value, int16_t& error) {
  if (!parse_expression(text, e, error)) return 0;
  return expression_value(e, value, error);
}
