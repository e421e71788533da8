// The value parser of target command arguments.
#include "shell/values.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/line_editor.h"
#include "target/board.h"
#include "target/target_access.h"

ValueSymbolLookup value_symbol_lookup = nullptr;
int16_t (*parameter_line_reader)(std::string& line) = read_input_line;

namespace {

enum FunctionId : int16_t { FN_NONE = -1, FN_MW = -2, FN_MB = -3, FN_ML = -4, FN_REG = -5 };

const KeywordEntry function_table[] = {
    {"MW", 1, FN_MW}, {"MB", 2, FN_MB}, {"ML", 2, FN_ML}, {"REG", 1, FN_REG}, {nullptr, 0, FN_NONE}};

// parse_address takes a negative code as no match, so the code of a real prefix must not be
// negative.
const KeywordEntry prefix_table[] = {
    {"SP", 2, SPACE_SP}, {"SD", 2, SPACE_SD}, {"UP", 2, SPACE_UP}, {"UD", 2, SPACE_UD},   {"P", 1, SPACE_P},
    {"D", 1, SPACE_D},   {"S", 1, SPACE_S},   {"U", 1, SPACE_U},   {"ANY", 3, SPACE_ANY}, {nullptr, 0, -1}};

// Register names of REG(...). N (id 24) has no entry, so REG(N) fails.
const KeywordEntry register_table[] = {
    {"D0", 2, 1},   {"D1", 2, 2},    {"D2", 2, 3},   {"D3", 2, 4},  {"D4", 2, 5},   {"D5", 2, 6},
    {"D6", 2, 7},   {"D7", 2, 8},    {"A0", 2, 9},   {"A1", 2, 10}, {"A2", 2, 11},  {"A3", 2, 12},
    {"A4", 2, 13},  {"A5", 2, 14},   {"A6", 2, 15},  {"A7", 2, 16}, {"SSP", 2, 18}, {"USP", 2, 17},
    {"PC", 2, 19},  {"SR", 2, 31},   {"CCR", 2, 32}, {"T", 1, 20},  {"S", 1, 21},   {"I", 1, 22},
    {"X", 1, 23},   {"Z", 1, 25},    {"V", 1, 26},   {"C", 1, 27},  {"VBR", 3, 28}, {"SFC", 3, 29},
    {"DFC", 3, 30}, {nullptr, 0, -1}};

// A string_view need not end in a terminator, so the name is copied before its C string is handed
// on.
int16_t fail_named(int16_t code, std::string_view name) {
  std::string text(name);
  return format_error(code, text.c_str());
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 99 is above every radix in use, so the single comparison in accumulate refuses both foreign
  // characters and digits too large for the radix.
  return 99;
}

// Digits of one radix into 32 bits. A number that does not fit is refused
// rather than cut to its low 32 bits, which would be another number than the
// one typed (REGISTER D0 = 123456789ABC must not write 56789ABC).
bool accumulate(std::string_view digits, int radix, uint32_t& result) {
  if (digits.empty()) return false;
  uint64_t value = 0;
  for (char c : digits) {
    int d = digit_value(c);
    if (d >= radix) return false;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    // Checking after each digit keeps the value within 32 bits, so the next multiplication cannot
    // overflow the 64-bit variable.
    if (value > 0xFFFFFFFFu) return false;
  }
  result = static_cast<uint32_t>(value);
  return true;
}

// A suffix overrides the radix: 10T is 10, 17Q is 15 and 101Y is 5. B and D cannot be suffixes
// because they are hex digits, so 1D in radix 16 is 29. Any radix other than 10 is read as 16.
bool number_term(std::string_view term, uint32_t& result, int radix) {
  if (term.empty()) return false;
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(term.back())));
  std::string_view body = term.substr(0, term.size() - 1);
  switch (last) {
    case 'H': return accumulate(body, 16, result);
    case 'O':
    case 'Q': return accumulate(body, 8, result);
    case 'T': return accumulate(body, 10, result);
    case 'Y': return accumulate(body, 2, result);
    default: return accumulate(term, radix == 10 ? 10 : 16, result);
  }
}

// A running target counts as being in supervisor state; supervisor_mode is asked only when it is
// not running.
bool target_in_supervisor_state() { return is_running() || supervisor_mode(); }

// Declared ahead because evaluate and function_term call each other, once for each level of
// grouping.
int16_t evaluate(std::string_view word, uint32_t& result, uint8_t& space, int radix);

// A term with "(": a grouping or a call of MB, MW, ML or REG.
int16_t function_term(std::string_view term, uint32_t& value, uint8_t& space, int radix) {
  size_t open = term.find('(');
  std::string_view name = term.substr(0, open);
  std::string_view inner = term.substr(open + 1);
  // Just one ")" is removed, the one that closes this term; those of inner calls stay for the
  // nested evaluation.
  if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
  // A group passes the caller's space on, so a symbol inside it sets the space as it would
  // outside.
  if (name.empty()) return evaluate(inner, value, space, radix);

  std::string name_text(name);
  int16_t id = lookup_keyword(name_text.c_str(), function_table);
  if (id == FN_REG) {
    std::string reg(inner);
    int16_t reg_id = lookup_keyword(reg.c_str(), register_table);
    if (reg_id < 0) return fail_named(ERR_NO_PARAMETER, term);
    return read_register(static_cast<uint8_t>(reg_id), value) ? 1 : 0;
  }
  if (id == FN_MW || id == FN_MB || id == FN_ML) {
    std::string address_text(inner);
    uint32_t address = 0;
    uint8_t unit_space = 0;
    // The argument is a full address, so a prefix as in MB(SP:1000) works, and it is read in radix
    // 16 whatever the radix of the outer expression. Its space goes to a local variable and does
    // not become the space of the result.
    if (!parse_data_address(address_text.c_str(), address, unit_space)) return 0;
    int size = id == FN_MB ? 1 : id == FN_MW ? 2 : 4;
    uint32_t unit = 0;
    uint8_t byte = 0;
    uint16_t half = 0;
    // The unit is read into a variable of its own width and widened afterwards, so the result does
    // not depend on the host's byte order.
    void* into = size == 1 ? static_cast<void*>(&byte) : size == 2 ? static_cast<void*>(&half) : &unit;
    if (read_memory(unit_space, address, 1, size, into, force_setting) != 1) return 0;
    value = size == 1 ? byte : size == 2 ? half : unit;
    return 1;
  }
  return fail_named(ERR_NOT_FUNCTION, term);
}

// Adds and subtracts the terms from left to right modulo 2^32: 10+5-1 in radix 16 is 14 hex, and
// 0-1 is FFFFFFFF. The result is written only on success, but space may already have been changed
// by a symbol when a later term fails.
int16_t evaluate(std::string_view word, uint32_t& result, uint8_t& space, int radix) {
  if (word.empty()) return format_error(ERR_NO_PARAMETER, "");
  uint32_t total = 0;
  size_t pos = 0;
  while (pos < word.size()) {
    bool negative = false;
    // One sign is taken per term. A second one, as in 5--3, or one at the end leaves an empty
    // term, which is refused below.
    if (word[pos] == '+' || word[pos] == '-') {
      negative = word[pos] == '-';
      ++pos;
    }
    size_t start = pos;
    bool called = false;
    while (pos < word.size() && word[pos] != '+' && word[pos] != '-') {
      // The scan jumps to the matching ")" so that signs inside do not end the term: MB(10+2)+1
      // has two terms, MB(10+2) and 1.
      if (word[pos] == '(') {
        int depth = 0;
        while (pos < word.size()) {
          if (word[pos] == '(') ++depth;
          if (word[pos] == ')' && --depth == 0) break;
          ++pos;
        }
        if (pos < word.size()) ++pos;  // past the matching ")"
        called = true;
        break;
      }
      ++pos;
    }
    // After a ")" only a sign or the end may follow, so (1)2 is refused.
    if (pos < word.size() && word[pos] != '+' && word[pos] != '-') return fail_named(ERR_NO_PARAMETER, word);
    std::string_view term = word.substr(start, pos - start);
    if (term.empty()) return fail_named(ERR_NO_PARAMETER, word);

    uint32_t value = 0;
    // The first character decides between number and name, so a hex number must start with a
    // digit: 0FF is 255, while FF is looked up as a symbol.
    if (std::isdigit(static_cast<unsigned char>(term[0]))) {
      if (!number_term(term, value, radix)) return fail_named(ERR_NO_PARAMETER, word);
    } else if (called) {
      if (!function_term(term, value, space, radix)) return 0;
    } else {
      std::string name(term);
      uint8_t symbol_space = 0;
      if (!value_symbol_lookup || !value_symbol_lookup(name.c_str(), value, symbol_space))
        return fail_named(ERR_NO_SYMBOL, word);
      // With several symbols in one expression the space of the last one stands.
      space = symbol_space;
    }
    total = negative ? total - value : total + value;
  }
  result = total;
  return 1;
}

}  // namespace

int16_t evaluate_expression(const char* word, uint32_t& result, uint8_t& space, int radix) {
  return evaluate(word ? std::string_view(word) : std::string_view(), result, space, radix);
}

// Takes a bare term without sign, symbol or function. Unlike in an expression, FF is accepted here
// in radix 16, as nothing asks for a leading digit.
int16_t parse_number(const char* term, uint32_t& result, int radix) {
  if (!term || !number_term(term, result, radix)) return fail_named(ERR_NO_PARAMETER, term ? term : "");
  return 1;
}

// Radix 10 is only the default: 10H still gives 16.
int16_t parse_decimal(const char* word, uint32_t& result) {
  uint8_t space = 0;
  return evaluate_expression(word, result, space, 10);
}

int16_t parse_word(const char* word, uint16_t& result) {
  uint8_t space = 0;
  uint32_t value = 0;
  if (!evaluate_expression(word, value, space, 16)) return 0;
  // Higher bits are dropped without an error: 12345 gives 2345 hex and -1 gives FFFF.
  result = static_cast<uint16_t>(value);
  return 1;
}

int16_t parse_long(const char* word, uint32_t& result) {
  uint8_t space = 0;
  return evaluate_expression(word, result, space, 16);
}

int16_t parse_address24(const char* word, uint32_t& result) {
  uint32_t value = 0;
  if (!parse_long(word, value)) return 0;
  result = value & 0xFFFFFF;
  return 1;
}

int16_t parse_address(const char* word, uint32_t& address, uint8_t& space) {
  std::string_view text = word ? word : "";
  size_t colon = text.find(':');
  size_t paren = text.find('(');
  // A colon behind the first "(" belongs to a function's argument, as in MB(SP:1000), and is not a
  // prefix of the whole word.
  if (colon != std::string_view::npos && (paren == std::string_view::npos || colon < paren)) {
    std::string prefix(text.substr(0, colon));
    int16_t code = lookup_keyword(prefix.c_str(), prefix_table);
    // An unknown prefix is refused here rather than passed on as space 255,
    // which no memory access could use.
    if (code < 0) return fail_named(ERR_NO_PARAMETER, text);
    std::string rest(text.substr(colon + 1));
    // The rest may be an expression with symbols, but their space is discarded: the typed prefix
    // wins.
    if (!parse_address24(rest.c_str(), address)) return 0;
    space = static_cast<uint8_t>(code);
    return 1;
  }
  // Local variables hold the outcome until evaluation succeeds, so a failure leaves the caller's
  // address and space as they were.
  uint8_t expression_space = 0;
  uint32_t value = 0;
  if (!evaluate(text, value, expression_space, 16)) return 0;
  address = value & 0xFFFFFF;
  space = expression_space;
  return 1;
}

// ANY and D follow the target's present state and stay data, P follows it but stays program. S and
// U fix the state themselves and become data spaces; codes that are already complete pass through.
uint8_t settle_data_space(uint8_t space) {
  switch (space) {
    case SPACE_ANY:
    case SPACE_D: return target_in_supervisor_state() ? SPACE_SD : SPACE_UD;
    case SPACE_P: return target_in_supervisor_state() ? SPACE_SP : SPACE_UP;
    case SPACE_S: return SPACE_SD;
    case SPACE_U: return SPACE_UD;
    default: return space;
  }
}

// Differs from the data version in that ANY, S and U become program spaces; an explicit D remains
// data.
uint8_t settle_program_space(uint8_t space) {
  switch (space) {
    case SPACE_ANY:
    case SPACE_P: return target_in_supervisor_state() ? SPACE_SP : SPACE_UP;
    case SPACE_D: return target_in_supervisor_state() ? SPACE_SD : SPACE_UD;
    case SPACE_S: return SPACE_SP;
    case SPACE_U: return SPACE_UP;
    default: return space;
  }
}

int16_t parse_data_address(const char* word, uint32_t& address, uint8_t& space) {
  if (!parse_address(word, address, space)) return 0;
  // The target's state is read at this moment, so the settled space is not updated if the state
  // changes later.
  space = settle_data_space(space);
  return 1;
}

int16_t parse_program_address(const char* word, uint32_t& address, uint8_t& space) {
  if (!parse_address(word, address, space)) return 0;
  space = settle_program_space(space);
  return 1;
}

namespace {

// Stores one unit in host order at `at`.
void store_unit(uint8_t* at, uint32_t value, int unit_size) {
  if (unit_size == 1) {
    *at = static_cast<uint8_t>(value);
  } else if (unit_size == 2) {
    uint16_t half = static_cast<uint16_t>(value);
    // Copied bytewise because the position in the byte buffer need not be aligned for the unit.
    std::memcpy(at, &half, 2);
  } else {
    std::memcpy(at, &value, 4);
  }
}

}  // namespace

int16_t parse_data_list(int16_t word_count, const char* const* words, int unit_size, DataListBuffer& buffer,
                        int16_t& unit_count) {
  // Must come first: the unit size is a divisor below, and store_unit treats every size other than
  // 1 and 2 as 4.
  if (unit_size != 1 && unit_size != 2 && unit_size != 4) return format_error(ERR_SYNTAX);
  size_t filled = 0;
  for (int16_t w = 0; w < word_count; ++w) {
    const char* word = words[w] ? words[w] : "";
    if (word[0] == '\'') {
      // Text: '' stands for one quote, a lone quote is dropped.
      uint8_t text[DATA_LIST_BYTES];
      size_t length = 0;
      for (const char* p = word + 1; *p; ++p) {
        if (*p == '\'') {
          if (p[1] != '\'') continue;
          ++p;
        }
        // Checking the unpadded length is enough: filled is a multiple of the unit and so is 32,
        // so padding cannot pass the end of the buffer.
        if (filled + length >= DATA_LIST_BYTES) return format_error(ERR_SYNTAX);
        text[length++] = static_cast<uint8_t>(*p);
      }
      // An empty text is an error only while nothing has been stored; after other data it adds
      // nothing.
      if (filled == 0 && length == 0) return format_error(ERR_NO_PARAMETER, word);
      // Zero-padded to whole units; each unit takes the text's bytes most
      // significant first, so the text lands in memory in its written order.
      size_t unit = static_cast<size_t>(unit_size);
      // Rounds up to whole units: 5 characters in units of 4 take 8 bytes.
      size_t padded = (length + unit - 1) / unit * unit;
      for (size_t i = 0; i < padded; i += unit) {
        uint32_t value = 0;
        // ABC in units of 2 gives 4142 and 4300 hex.
        for (size_t b = 0; b < unit; ++b) value = (value << 8) | (i + b < length ? text[i + b] : 0);
        store_unit(buffer.data() + filled + i, value, unit_size);
      }
      filled += padded;
      continue;
    }
    uint32_t value = 0;
    if (!parse_long(word, value)) return 0;
    if (filled + static_cast<size_t>(unit_size) > DATA_LIST_BYTES) return format_error(ERR_SYNTAX);
    // A value wider than the unit loses its upper bits: 1234 hex stored as one byte is 34.
    store_unit(buffer.data() + filled, value, unit_size);
    filled += static_cast<size_t>(unit_size);
  }
  unit_count = static_cast<int16_t>(filled / static_cast<size_t>(unit_size));
  return 1;
}

int16_t read_parameter_line(CommandWords& words, char& final_mark) {
  // Both outputs are cleared before reading, so an aborted answer leaves no words or mark from an
  // earlier one.
  final_mark = 0;
  words.count = 0;
  std::string line;
  if (!parameter_line_reader || !parameter_line_reader(line)) return 0;
  while (!line.empty() && is_blank(line.back())) line.pop_back();
  // The mark is removed before splitting, since a trailing "/" would otherwise become a word of
  // its own. Only one is taken: 12.. leaves 12. with the mark ".".
  if (!line.empty() && std::strchr(",./^", line.back())) {
    final_mark = line.back();
    line.pop_back();
  }
  // This also points split_marks at the answer's list, so the list split before it no longer has
  // marks.
  words.count = split_command_words(line.c_str(), words);
  return 1;
}
