/*
 * Splits a line of assembler input into tokens and evaluates the constant expressions in it.
 * scan_token keeps no state between calls: the token it returns carries its own end offset, so a
 * caller looks ahead by scanning and consumes by moving its position to that end. The evaluator is
 * a recursive descent over this scanner, with a method for each precedence level that calls the
 * next tighter level and computes while it parses. Values are 32 bits wide and wrap around, and
 * names get their values from asm_symbol_value.
 */
#include "asm68k/asm_lexer.h"

#include <strings.h>
#include <cctype>
#include <cstring>

#include "asm68k/asm_symbols.h"

const char* asm_error_text(int16_t code) {
  static const char* const texts[] = {
      "ASM : System error.",         "ASM : Syntax error.",
      "ASM : Nesting error.",        "ASM : Division by zero.",
      "ASM : String too long.",      "ASM : Duplicate label.",
      "ASM : Undefined symbol.",     "ASM : Event point storage full.",
      "ASM : Invalid opecode.",      "ASM : Unknown opecode.",
      "ASM : Format error.",         "ASM : Illegal operand.",
      "ASM : Value error.",          "ASM : Address error.",
      "ASM : Not terminated error.",
  };
  // The texts stand in the order of the AsmError codes; a code outside 0 to 14 reads as the system
  // error, which keeps the index inside the table.
  if (code < 0 || code > 14) code = 0;
  return texts[code];
}

namespace {

// Several spellings may share a code: A7, R15 and SP are all 215.
struct Keyword {
  const char* name;
  int code;
  uint16_t processor;  // lowest processor that knows it
};

// The first name of each code is the one a keyword token reads as.
const Keyword keywords[] = {
    {"D0", 200, 0},  {"D1", 201, 0},  {"D2", 202, 0},   {"D3", 203, 0},  {"D4", 204, 0},   {"D5", 205, 0},
    {"D6", 206, 0},  {"D7", 207, 0},  {"A0", 208, 0},   {"A1", 209, 0},  {"A2", 210, 0},   {"A3", 211, 0},
    {"A4", 212, 0},  {"A5", 213, 0},  {"A6", 214, 0},   {"A7", 215, 0},  {"R0", 200, 0},   {"R1", 201, 0},
    {"R2", 202, 0},  {"R3", 203, 0},  {"R4", 204, 0},   {"R5", 205, 0},  {"R6", 206, 0},   {"R7", 207, 0},
    {"R8", 208, 0},  {"R9", 209, 0},  {"R10", 210, 0},  {"R11", 211, 0}, {"R12", 212, 0},  {"R13", 213, 0},
    {"R14", 214, 0}, {"R15", 215, 0}, {"SP", 215, 0},   {"PC", 217, 0},  {"PCR", 217, 0},  {"SR", 218, 0},
    {"CCR", 219, 0}, {"SFC", 220, 1}, {"SFCR", 220, 1}, {"DFC", 221, 1}, {"DFCR", 221, 1}, {"USP", 222, 1},
    {"VBR", 223, 1},
};

// R8 and A0 both have code 208 and A0 stands earlier in the table, so both read as "A0". The table
// order therefore decides the text that later comparisons see.
const char* first_name(int code) {
  for (const Keyword& k : keywords)
    if (k.code == code) return k.name;
  return "";
}

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?'; }
// "$" may occur inside a name but not start one, because a leading "$" introduces a hexadecimal
// number.
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '?' || c == '_';
}

// EBCDIC codes of the characters 0x20 to 0x7E.
const uint8_t ebcdic[95] = {
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4F, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xC0, 0xE0, 0xD0, 0x4A, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x8B, 0xFA, 0x9B, 0xA1,
};

struct Op {
  const char* text;
  int type;
};
// Longest spellings first.
const Op operators[] = {
    {"<<", TOK_SHL},   {">>", TOK_SHR},   {"!!", TOK_XOR}, {"!=", TOK_NE},   {"<>", TOK_NE},
    {"<=", TOK_LE},    {"=<", TOK_LE},    {">=", TOK_GE},  {"=>", TOK_GE},   {"==", TOK_EQ},
    {"//", TOK_MOD},   {",", TOK_COMMA},  {"+", TOK_PLUS}, {"-", TOK_MINUS}, {"*", TOK_STAR},
    {"(", TOK_LPAREN}, {")", TOK_RPAREN}, {"&", TOK_AND},  {"|", TOK_OR},    {"!", TOK_OR},
    {"^", TOK_XOR},    {"~", TOK_NOT},    {"\"", TOK_NOT}, {"/", TOK_DIV},   {"=", TOK_EQ},
    {"<", TOK_LT},     {">", TOK_GT},
};

}  // namespace

uint8_t to_ebcdic(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x20 && u <= 0x7E) ? ebcdic[u - 0x20] : 0;
}

// The order of the tests matters: strings come before names, or the E of E'...' would be taken as
// a name, and labels come before keywords. Whatever fits nothing becomes a one-character
// TOK_OTHER.
AsmToken scan_token(const std::string& line, size_t pos, bool line_start, uint16_t processor) {
  AsmToken t;
  size_t n = line.size();
  while (pos < n && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  t.start = pos;
  t.end = pos;
  // ";" ends the line wherever a token could begin, but "*" does so only in front of the first
  // token; later it is the location or a multiplication.
  if (pos >= n || line[pos] == '\n' || line[pos] == '\r' || line[pos] == ';' ||
      (line_start && line[pos] == '*')) {
    t.type = TOK_END;
    return t;
  }
  char c = line[pos];
  // Character strings, E'...' in EBCDIC.
  bool ebc = (c == 'E' || c == 'e') && pos + 1 < n && line[pos + 1] == '\'';
  if (c == '\'' || ebc) {
    size_t i = pos + (ebc ? 2 : 1);
    std::string s;
    bool closed = false;
    while (i < n) {
      if (line[i] == '\'') {
        // A doubled quote inside a string stands for one quote, so 'IT''S' gives IT'S.
        if (i + 1 < n && line[i + 1] == '\'') {
          s += '\'';
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      s += line[i++];
    }
    if (ebc)
      for (char& ch : s) ch = static_cast<char>(to_ebcdic(ch));
    // Without a closing quote the token is TOK_OTHER and covers one character, which makes the
    // expression parser report a syntax error.
    t.type = closed ? TOK_STRING : TOK_OTHER;
    t.text = closed ? s : "'";
    t.end = closed ? i : pos + 1;
    return t;
  }
  if (name_start(c)) {
    size_t i = pos;
    while (i < n && name_char(line[i])) ++i;
    std::string name = line.substr(pos, i - pos);
    t.end = i;
    // A colon directly behind the name wins over the keywords, so "D0:" is a label and not a
    // register.
    if (i < n && line[i] == ':') {
      t.type = TOK_LABEL;
      t.text = name.substr(0, MAX_TOKEN_TEXT);
      t.end = i + 1;
      return t;
    }
    for (const Keyword& k : keywords) {
      // A keyword the processor lacks falls through and becomes a name: USP on processor 0 can be
      // an ordinary symbol.
      if (k.processor <= processor && strcasecmp(k.name, name.c_str()) == 0) {
        t.type = k.code;
        t.text = first_name(k.code);
        return t;
      }
    }
    t.type = TOK_NAME;
    // The text is cut to the limit, but `end` already lies behind the full name, so the cut
    // characters do not turn up as another token.
    t.text = name.substr(0, MAX_TOKEN_TEXT);
    return t;
  }
  // Numbers: decimal, $hexadecimal, %binary, @octal.
  int base = 0;
  size_t digits = pos;
  if (std::isdigit(static_cast<unsigned char>(c)))
    base = 10;
  else if (c == '$' && pos + 1 < n && std::isxdigit(static_cast<unsigned char>(line[pos + 1])))
    base = 16, digits = pos + 1;
  else if (c == '%' && pos + 1 < n && (line[pos + 1] == '0' || line[pos + 1] == '1'))
    base = 2, digits = pos + 1;
  else if (c == '@' && pos + 1 < n && line[pos + 1] >= '0' && line[pos + 1] <= '7')
    base = 8, digits = pos + 1;
  // The base is set only when a valid first digit was seen; a bare "$" or "%2" arrives here with
  // base 0 and its prefix ends as TOK_OTHER.
  if (base) {
    uint32_t v = 0;
    size_t i = digits;
    for (; i < n; ++i) {
      int d;
      char ch = line[i];
      if (std::isdigit(static_cast<unsigned char>(ch)))
        d = ch - '0';
      else if (base == 16 && std::isxdigit(static_cast<unsigned char>(ch)))
        d = std::toupper(ch) - 'A' + 10;
      else
        break;
      // A digit too large for the base ends the number: "@178" gives 15 and leaves "8" for the
      // next token.
      if (d >= base) break;
      v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    t.type = TOK_NUMBER;
    t.value = static_cast<int32_t>(v);
    t.text = line.substr(pos, i - pos);
    t.end = i;
    return t;
  }
  // The first match wins, so "<=" has to be met before "<".
  for (const Op& op : operators) {
    size_t len = std::strlen(op.text);
    if (line.compare(pos, len, op.text) == 0) {
      t.type = op.type;
      t.text = op.text;
      t.end = pos + len;
      return t;
    }
  }
  t.type = TOK_OTHER;
  t.text = std::string(1, c);
  t.end = pos + 1;
  return t;
}

namespace {

// Limits the recursion, counting open parentheses and pending unary operators together.
constexpr int MAX_NESTING = 32;

// After a failure neither pos nor depth is put back, so an Eval that has failed must be dropped,
// as eval_expression does.
struct Eval {
  const ExprContext& ctx;
  size_t pos;
  int16_t error = 0;
  int depth = 0;

  // Passes false for the line start, so that "*" is never taken as a comment inside an expression.
  AsmToken peek() const { return scan_token(*ctx.line, pos, false, ctx.processor); }
  bool fail(int16_t code) {
    error = code;
    return false;
  }

  bool primary(int32_t* v) {
    AsmToken t = peek();
    switch (t.type) {
      case TOK_NUMBER:
        *v = t.value;
        pos = t.end;
        return true;
      // Where an operand is due, "*" is the location; behind an operand, product takes it as
      // multiplication. "**2" is therefore twice the location.
      case TOK_STAR:
        *v = static_cast<int32_t>(ctx.location);
        pos = t.end;
        return true;
      case TOK_LPAREN: {
        if (++depth > MAX_NESTING) return fail(ASM_NESTING);
        pos = t.end;
        if (!comparison(v)) return false;
        AsmToken close = peek();
        // A missing ")" is reported as a nesting error, like parentheses that go too deep.
        if (close.type != TOK_RPAREN) return fail(ASM_NESTING);
        pos = close.end;
        --depth;
        return true;
      }
      case TOK_STRING: {
        if (t.text.size() > 4) return fail(ASM_STRING_TOO_LONG);
        uint32_t packed = 0;
        // The first character ends up most significant: 'AB' gives $4142. An empty string gives 0.
        for (char ch : t.text) packed = (packed << 8) | static_cast<unsigned char>(ch);
        *v = static_cast<int32_t>(packed);
        pos = t.end;
        return true;
      }
      case TOK_NAME: {
        uint32_t value;
        if (!asm_symbol_value(t.text.c_str(), &value)) return fail(ASM_UNDEFINED_SYMBOL);
        *v = static_cast<int32_t>(value);
        pos = t.end;
        return true;
      }
      default: return fail(ASM_SYNTAX);
    }
  }

  // Signs bind tighter than shifts: "-1<<4" is (-1)<<4, or -16.
  bool unary(int32_t* v) {
    AsmToken t = peek();
    if (t.type == TOK_MINUS || t.type == TOK_NOT || t.type == TOK_PLUS) {
      if (++depth > MAX_NESTING) return fail(ASM_NESTING);
      pos = t.end;
      if (!unary(v)) return false;
      --depth;
      // Negating in unsigned arithmetic keeps $80000000 from overflowing; it stays as it is.
      uint32_t u = static_cast<uint32_t>(*v);
      if (t.type == TOK_MINUS)
        *v = static_cast<int32_t>(0u - u);
      else if (t.type == TOK_NOT)
        *v = static_cast<int32_t>(~u);
      return true;
    }
    return primary(v);
  }

  // Shifts are logical in both directions, so "-1>>28" is 15.
  bool shifts(int32_t* v) {
    if (!unary(v)) return false;
    for (;;) {
      AsmToken t = peek();
      if (t.type != TOK_SHL && t.type != TOK_SHR) return true;
      pos = t.end;
      int32_t r;
      if (!unary(&r)) return false;
      uint32_t u = static_cast<uint32_t>(*v);
      uint32_t count = static_cast<uint32_t>(r);
      // C++ leaves shifts by 32 or more undefined, so they give 0 here. A negative count is a
      // large unsigned number and also gives 0.
      if (count >= 32)
        u = 0;
      else
        u = t.type == TOK_SHL ? u << count : u >> count;
      *v = static_cast<int32_t>(u);
    }
  }

  // Unlike in C, "&", "|" and "^" bind tighter than "*" and share one rank from left to right:
  // "2*3&1" is 2*(3&1) = 2, and "1|6&2" is (1|6)&2 = 2.
  bool logic(int32_t* v) {
    if (!shifts(v)) return false;
    for (;;) {
      AsmToken t = peek();
      if (t.type != TOK_AND && t.type != TOK_OR && t.type != TOK_XOR) return true;
      pos = t.end;
      int32_t r;
      if (!shifts(&r)) return false;
      if (t.type == TOK_AND)
        *v &= r;
      else if (t.type == TOK_OR)
        *v |= r;
      else
        *v ^= r;
    }
  }

  // Division truncates toward zero and the remainder follows the dividend: "-7/2" is -3 and
  // "-7//2" is -1.
  bool product(int32_t* v) {
    if (!logic(v)) return false;
    for (;;) {
      AsmToken t = peek();
      if (t.type != TOK_STAR && t.type != TOK_DIV && t.type != TOK_MOD) return true;
      pos = t.end;
      int32_t r;
      if (!logic(&r)) return false;
      if (t.type == TOK_STAR) {
        *v = static_cast<int32_t>(static_cast<uint32_t>(*v) * static_cast<uint32_t>(r));
      } else if (r == 0) {
        *v = -1;
        return fail(ASM_DIVISION_BY_ZERO);
      } else if (r == -1) {
        // Avoids the one overflowing quotient; x / -1 is -x, x % -1 is 0.
        *v = t.type == TOK_DIV ? static_cast<int32_t>(0u - static_cast<uint32_t>(*v)) : 0;
      } else {
        *v = t.type == TOK_DIV ? *v / r : *v % r;
      }
    }
  }

  bool sum(int32_t* v) {
    if (!product(v)) return false;
    for (;;) {
      AsmToken t = peek();
      if (t.type != TOK_PLUS && t.type != TOK_MINUS) return true;
      pos = t.end;
      int32_t r;
      if (!product(&r)) return false;
      uint32_t a = static_cast<uint32_t>(*v), b = static_cast<uint32_t>(r);
      *v = static_cast<int32_t>(t.type == TOK_PLUS ? a + b : a - b);
    }
  }

  // Compares signed values and gives -1 for true, all bits set, so that "~" turns true into false
  // and back.
  bool comparison(int32_t* v) {
    if (!sum(v)) return false;
    for (;;) {
      AsmToken t = peek();
      // Relies on the comparison tokens being numbered without gaps from TOK_EQ to TOK_GE.
      if (t.type < TOK_EQ || t.type > TOK_GE) return true;
      pos = t.end;
      int32_t r;
      if (!sum(&r)) return false;
      bool truth = false;
      switch (t.type) {
        case TOK_EQ: truth = *v == r; break;
        case TOK_NE: truth = *v != r; break;
        case TOK_LT: truth = *v < r; break;
        case TOK_LE: truth = *v <= r; break;
        case TOK_GT: truth = *v > r; break;
        default: truth = *v >= r; break;
      }
      *v = truth ? -1 : 0;
    }
  }
};

}  // namespace

// The position and the value are written only on success, so a caller can try something else from
// the same place.
bool eval_expression(const ExprContext& ctx, size_t* pos, int32_t* value, int16_t* error) {
  Eval e{ctx, *pos};
  int32_t v = 0;
  if (!e.comparison(&v)) {
    *error = e.error;
    return false;
  }
  *pos = e.pos;
  *value = v;
  return true;
}
