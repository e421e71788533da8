#include "language/calculator.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

enum CalcOp : int8_t {
  OP_NONE,
  OP_MUL,
  OP_DIV,
  OP_MOD,
  OP_SHR,
  OP_SHL,
  OP_ADD,
  OP_SUB,
  OP_NOT,
  OP_AND,
  OP_OR,
  OP_XOR,
  OP_PLUS,   // unary
  OP_MINUS,  // unary
  OP_OPEN,   // "(" on the operator stack
};

struct OperatorRow {
  const char* text;  // matched without regard to case
  CalcOp op;
  int8_t level;
};

// Tried in this order at every position.
constexpr OperatorRow OPERATORS[] = {
    {"*", OP_MUL, 3},  {"/", OP_DIV, 3}, {".MOD.", OP_MOD, 3}, {">>", OP_SHR, 3},
    {"<<", OP_SHL, 3}, {"+", OP_ADD, 4}, {"-", OP_SUB, 4},     {"~", OP_NOT, 5},
    {"&", OP_AND, 6},  {"|", OP_OR, 7},  {"^", OP_XOR, 7},
};
constexpr int8_t UNARY_LEVEL = 2;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The operator row that matches at p, or nullptr.
const OperatorRow* operator_at(const char* p) {
  for (const OperatorRow& row : OPERATORS) {
    size_t n = 0;
    while (row.text[n] && upper(p[n]) == row.text[n]) ++n;
    if (row.text[n] == '\0') return &row;
  }
  return nullptr;
}

// Step 1: the text without blanks, except inside character constants.
bool compact(const char* text, std::string& out) {
  bool quoted = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '\'') {
      if (quoted && p[1] == '\'') {
        out += "''";
        ++p;
        continue;
      }
      quoted = !quoted;
    } else if (!quoted && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
      continue;
    }
    out += *p;
    if (out.size() > CALCULATOR_TEXT_MAX) return false;
  }
  return true;
}

int digit_value(char c) {
  c = upper(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A number with its optional radix suffix; false when the text is none.
bool read_number(const std::string& text, uint32_t* value) {
  int radix = 10;
  size_t digits = text.size();
  switch (upper(text.back())) {
    case 'B':
      radix = 2;
      --digits;
      break;
    case 'O':
    case 'Q':
      radix = 8;
      --digits;
      break;
    case 'H':
      radix = 16;
      --digits;
      break;
    case 'D':
      radix = 10;
      --digits;
      break;
    default: break;
  }
  if (digits == 0) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < digits; ++i) {
    int d = digit_value(text[i]);
    if (d >= radix) return false;
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFu) return false;  // does not fit in 32 bits
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// A character constant at p (which is a quote). Sets *end behind it.
CalcStatus read_character(const char* p, const char** end, uint32_t* value) {
  std::array<unsigned char, 3> chars{};
  size_t count = 0;
  for (++p;; ++p) {
    if (*p == '\0') return CALC_SYNTAX;  // no closing quote
    if (*p == '\'') {
      if (p[1] != '\'') break;
      ++p;  // '' stands for one quote
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (count == chars.size() || c < 32 || c > 126) return CALC_OPERAND;
    chars[count++] = c;
  }
  *end = p + 1;
  if (count == 0 || count > 2) return CALC_OPERAND;
  *value = count == 1 ? chars[0] : chars[0] * 256u + chars[1];
  return CALC_OK;
}

struct Evaluation {
  std::array<uint32_t, CALCULATOR_TEXT_MAX + 1> values{};
  size_t value_count = 0;
  std::array<CalcOp, CALCULATOR_TEXT_MAX + 1> ops{};
  std::array<int8_t, CALCULATOR_TEXT_MAX + 1> levels{};
  size_t op_count = 0;
};

CalcStatus apply(Evaluation& ev, CalcOp op) {
  if (op == OP_NOT || op == OP_PLUS || op == OP_MINUS) {
    if (ev.value_count < 1) return CALC_SYNTAX;
    uint32_t& v = ev.values[ev.value_count - 1];
    if (op == OP_NOT) v = ~v;
    if (op == OP_MINUS) v = 0u - v;
    return CALC_OK;
  }
  if (ev.value_count < 2) return CALC_SYNTAX;
  const uint32_t b = ev.values[--ev.value_count];
  uint32_t& a = ev.values[ev.value_count - 1];
  const int32_t sa = static_cast<int32_t>(a);
  const int32_t sb = static_cast<int32_t>(b);
  const uint32_t shift = b & 0xFF;
  switch (op) {
    case OP_MUL: a = a * b; break;
    case OP_DIV:
    case OP_MOD:
      if (b == 0) return CALC_DIVIDE_ZERO;
      if (sa == INT32_MIN && sb == -1) {
        a = op == OP_DIV ? a : 0;  // the one quotient that does not fit wraps
      } else {
        a = static_cast<uint32_t>(op == OP_DIV ? sa / sb : sa % sb);
      }
      break;
    case OP_SHR: a = shift >= 32 ? 0 : a >> shift; break;
    case OP_SHL: a = shift >= 32 ? 0 : a << shift; break;
    case OP_ADD: a = a + b; break;
    case OP_SUB: a = a - b; break;
    case OP_AND: a = a & b; break;
    case OP_OR: a = a | b; break;
    case OP_XOR: a = a ^ b; break;
    default: return CALC_SYNTAX;
  }
  return CALC_OK;
}

// Applies the stacked operators that bind at least as tightly as `level`.
CalcStatus reduce(Evaluation& ev, int level) {
  while (ev.op_count > 0 && ev.ops[ev.op_count - 1] != OP_OPEN && ev.levels[ev.op_count - 1] <= level) {
    --ev.op_count;
    CalcStatus s = apply(ev, ev.ops[ev.op_count]);
    if (s != CALC_OK) return s;
  }
  return CALC_OK;
}

void push_op(Evaluation& ev, CalcOp op, int8_t level) {
  ev.ops[ev.op_count] = op;
  ev.levels[ev.op_count] = level;
  ++ev.op_count;
}

// An operand at p: a number, a character constant or a symbol. Sets *end.
CalcStatus read_operand(const char* p, const char** end, CalcSymbolLookup lookup, uint32_t* value) {
  if (*p == '\'') return read_character(p, end, value);
  const char* q = p;
  while (*q && *q != '(' && *q != ')' && !operator_at(q)) ++q;
  if (q == p) return CALC_SYNTAX;  // an operator or ")" where an operand belongs
  *end = q;
  std::string text(p, q);
  if (text[0] >= '0' && text[0] <= '9' && read_number(text, value)) return CALC_OK;
  return lookup && lookup(text.c_str(), value) ? CALC_OK : CALC_OPERAND;
}

}  // namespace

CalcStatus calculate(const char* text, CalcSymbolLookup lookup, uint32_t* result) {
  std::string expr;
  if (!text || !compact(text, expr)) return text ? CALC_SYNTAX : CALC_EMPTY;
  if (expr.empty()) return CALC_EMPTY;

  // Each character gives at most one stacked value or operator, so the
  // stacks (one place per character of the text) never overflow.
  Evaluation ev;
  bool want_operand = true;
  bool after_open = true;  // at the start or right after "("
  const char* p = expr.c_str();
  while (*p) {
    if (want_operand) {
      if (*p == '(') {
        push_op(ev, OP_OPEN, 0);
        ++p;
        after_open = true;
        continue;
      }
      if (after_open && (*p == '+' || *p == '-')) {
        push_op(ev, *p == '+' ? OP_PLUS : OP_MINUS, UNARY_LEVEL);
        ++p;
        after_open = false;
        continue;
      }
      after_open = false;
      if (*p == '~') {
        push_op(ev, OP_NOT, 5);
        ++p;
        continue;
      }
      uint32_t value = 0;
      CalcStatus s = read_operand(p, &p, lookup, &value);
      if (s != CALC_OK) return s;
      ev.values[ev.value_count++] = value;
      want_operand = false;
      continue;
    }
    if (*p == ')') {
      CalcStatus s = reduce(ev, 127);
      if (s != CALC_OK) return s;
      if (ev.op_count == 0) return CALC_SYNTAX;  // more ")" than "("
      --ev.op_count;                             // the "("
      ++p;
      continue;
    }
    const OperatorRow* row = operator_at(p);
    if (!row || row->op == OP_NOT) return CALC_SYNTAX;  // an operand or "(" after an operand
    CalcStatus s = reduce(ev, row->level);
    if (s != CALC_OK) return s;
    push_op(ev, row->op, row->level);
    p += std::strlen(row->text);
    want_operand = true;
  }
  if (want_operand) return CALC_SYNTAX;  // ends with an operator
  CalcStatus s = reduce(ev, 127);
  if (s != CALC_OK) return s;
  if (ev.op_count != 0 || ev.value_count != 1) return CALC_SYNTAX;  // an open "("
  *result = ev.values[0];
  return CALC_OK;
}

std::string calculation_lines(uint32_t value) {
  char bits[8 * 5];
  size_t n = 0;
  for (int group = 7; group >= 0; --group) {
    for (int bit = 3; bit >= 0; --bit) bits[n++] = (value >> (group * 4 + bit)) & 1 ? '1' : '0';
    bits[n++] = group ? ',' : '\0';
  }
  char text[160];
  std::snprintf(text, sizeof text, "Hex = %lX\nDec = %lu(%ld)\nOct = %lo\nBin = %s\n",
                static_cast<unsigned long>(value), static_cast<unsigned long>(value),
                static_cast<long>(static_cast<int32_t>(value)), static_cast<unsigned long>(value), bits);
  return text;
}
