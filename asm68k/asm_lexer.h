// Tokens and expressions of the line assembler.
#pragma once
#include <cstdint>
#include <string>

enum AsmTokenType : int {
  TOK_END = 0,
  TOK_COMMA = 1,
  TOK_PLUS = 6,
  TOK_MINUS = 7,
  TOK_STAR = 8,
  TOK_LPAREN = 10,
  TOK_RPAREN = 11,
  TOK_SHL = 30,
  TOK_SHR = 31,
  TOK_AND = 40,
  TOK_OR = 41,
  TOK_XOR = 42,
  TOK_NOT = 43,
  TOK_DIV = 51,
  TOK_MOD = 52,
  TOK_EQ = 70,
  TOK_NE = 71,
  TOK_LT = 72,
  TOK_LE = 73,
  TOK_GT = 74,
  TOK_GE = 75,
  TOK_NUMBER = 100,
  TOK_STRING = 110,
  TOK_LABEL = 120,
  TOK_NAME = 130,
  TOK_REGISTER = 200,  // 200-223: register keywords
  TOK_OTHER = 255,
};

// Assembler error codes; their texts are asm_error_text().
enum AsmError : int16_t {
  ASM_SYSTEM = 0,
  ASM_SYNTAX = 1,
  ASM_NESTING = 2,
  ASM_DIVISION_BY_ZERO = 3,
  ASM_STRING_TOO_LONG = 4,
  ASM_DUPLICATE_LABEL = 5,
  ASM_UNDEFINED_SYMBOL = 6,
  ASM_STORAGE_FULL = 7,
  ASM_INVALID_OPCODE = 8,
  ASM_UNKNOWN_OPCODE = 9,
  ASM_FORMAT = 10,
  ASM_ILLEGAL_OPERAND = 11,
  ASM_VALUE = 12,
  ASM_ADDRESS = 13,
  ASM_NOT_TERMINATED = 14,
};
const char* asm_error_text(int16_t code);

constexpr size_t MAX_TOKEN_TEXT = 64;  // characters kept of a name

struct AsmToken {
  int type = TOK_END;
  std::string text;
  int32_t value = 0;
  size_t start = 0;  // offset of the token in the line
  size_t end = 0;    // offset just past it
};

// Reads the token at `pos` (blanks and tabs skipped). `line_start` says that
// no token precedes it ("*" there begins a comment). Register keywords depend
// on the processor (1 adds the 68010 control registers).
AsmToken scan_token(const std::string& line, size_t pos, bool line_start, uint16_t processor);

// The EBCDIC code of a character (0 for characters without one).
uint8_t to_ebcdic(char c);

// Evaluates the expression at `*pos` and advances past it. On failure `*error`
// holds the code and the result is false.
struct ExprContext {
  const std::string* line;
  uint16_t processor;
  uint32_t location;  // value of "*"
};
bool eval_expression(const ExprContext& ctx, size_t* pos, int32_t* value, int16_t* error);
