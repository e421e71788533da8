// The value parser: numbers and radix suffixes, expressions left to right,
// symbols through the lookup hook, the functions that read the target,
// address spaces and their settling, data lists, and the numbered error of
// every malformed word.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "shell/errors.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/target_access.h"
#include "tests/target/fake_board.h"

namespace {

// Checks the value parser with a fake board behind it and a small map serving as the symbol table.
// SetUp maps memory from 0 to 0xFFFF, loads the status register and hooks lookup() into
// value_symbol_lookup, so words can name symbols and functions can read memory and registers. Many
// tests run a table of words and compare the value, the address space or error_text(), which holds
// the message of the latest failure. The last part tests how an input line is split into words and
// a final mark, with lines fed from a list.
struct SymbolValue {
  uint32_t address;
  uint8_t space;
};
std::map<std::string, SymbolValue> symbols;

// Returns 1 and fills address and space when the name is known, otherwise returns 0 and leaves
// both alone. Names must match exactly, case included.
int16_t lookup(const char* name, uint32_t& address, uint8_t& space) {
  auto it = symbols.find(name);
  if (it == symbols.end()) return 0;
  address = it->second.address;
  space = it->second.space;
  return 1;
}

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_board();
    board_write(0x100, 0x02);
    memory_map.max_block = 127;
    uint32_t failed = 0;
    map_set_range(SPACE_ANY, 0, 0xFFFF, ATTR_RW, failed);
    // Register 31 is the status register: 0x2700 has the supervisor bit 0x2000 set and interrupt
    // level 7. Addresses without a prefix settle to supervisor spaces because of it.
    fake.regs[31] = 0x2700;
    symbols = {{"START", {0x1000, SPACE_SP}}, {"MAIN.LOOP", {0x2468, SPACE_UP}}};
    value_symbol_lookup = lookup;
  }
  void TearDown() override { value_symbol_lookup = nullptr; }
};

TEST_F(ValuesTest, NumbersWithRadixSuffixes) {
  // The suffix wins over the radix passed in: 10H is 16 even under radix 10, and 100T is 100 under
  // 16. T is decimal, O and Q octal, Y binary and H hexadecimal.
  struct Case {
    const char* word;
    int radix;
    uint32_t value;
  } cases[] = {
      {"100", 16, 0x100},
      {"100T", 16, 100},
      {"777O", 16, 511},
      {"777Q", 16, 511},
      {"101Y", 16, 5},
      {"10", 10, 10},
      {"0FFFFFFH", 16, 0xFFFFFF},
      {"0ffh", 16, 0xFF},
      {"1AB", 16, 0x1AB},
      {"12t", 10, 12},
      {"10H", 10, 16},
      {"0", 16, 0},
      {"11111111111111111111111111111111Y", 16, 0xFFFFFFFF},
      {"0FFFFFFFFH", 16, 0xFFFFFFFF},        // the largest number of each radix
      {"00000000FFFFFFFF", 16, 0xFFFFFFFF},  // leading zeros are no digits too many
      {"4294967295", 10, 0xFFFFFFFF},
      {"37777777777O", 16, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a parser that reports success without storing a
    // result is caught.
    uint32_t value = 1234;
    uint8_t space = 0;
    ASSERT_EQ(evaluate_expression(c.word, value, space, c.radix), 1) << c.word;
    EXPECT_EQ(value, c.value) << c.word;
    ASSERT_EQ(parse_number(c.word, value, c.radix), 1) << c.word;
    EXPECT_EQ(value, c.value) << c.word;
  }
}

TEST_F(ValuesTest, ExpressionsAddLeftToRight) {
  // 2-1+3 is (2-1)+3 = 4, not 2-(1+3). Brackets change the order: 0x10 - (4 + 1) = 0xB. The space
  // comes from the symbol, even in START-START, and is 0 when the word has numbers only.
  struct Case {
    const char* word;
    uint32_t value;
    uint8_t space;
  } cases[] = {
      {"2-1+3", 4, 0},
      {"(2-1)+3", 4, 0},
      {"START+10", 0x1010, SPACE_SP},
      {"START-START", 0, SPACE_SP},
      {"MAIN.LOOP-8", 0x2460, SPACE_UP},
      {"-1", 0xFFFFFFFF, 0},
      {"0FFFFFFFFH+1", 0, 0},  // the terms fit, the sum is taken modulo 2^32
      {"10-(4+(2-1))", 0xB, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    uint8_t space = 0;
    ASSERT_EQ(evaluate_expression(c.word, value, space, 16), 1) << c.word << ": " << error_text();
    EXPECT_EQ(value, c.value) << c.word;
    EXPECT_EQ(space, c.space) << c.word;
  }
}

// Every malformed word gives its numbered error naming the word.
TEST_F(ValuesTest, MalformedWordsNameTheWord) {
  // A word that starts with a letter is taken for a symbol, so FFFFFF is looked up while 0FF is
  // read as a number. Some messages name only the failing part: XY(1) out of 1+XY(1), or ZZ out of
  // MB(ZZ). START+NOPE is named whole. The smallest number refused as too large is 2^32, for
  // example 4294967296 in decimal.
  struct Case {
    const char* word;
    int radix;
    const char* text;
  } cases[] = {
      {"", 16, "No such parameter \"\" - Check syntax.\n"},
      {"FFFFFF", 16, "I can't find the symbol \"FFFFFF\" - Check spelling.\n"},
      {"1(2)", 16, "No such parameter \"1(2)\" - Check syntax.\n"},
      {"12G", 16, "No such parameter \"12G\" - Check syntax.\n"},
      {"0FF", 10, "No such parameter \"0FF\" - Check syntax.\n"},
      {"128O", 16, "No such parameter \"128O\" - Check syntax.\n"},
      {"102Y", 16, "No such parameter \"102Y\" - Check syntax.\n"},
      {"1AT", 16, "No such parameter \"1AT\" - Check syntax.\n"},
      {"3+0GH", 16, "No such parameter \"3+0GH\" - Check syntax.\n"},
      {"(1)2", 16, "No such parameter \"(1)2\" - Check syntax.\n"},
      {"MB(100)X", 16, "No such parameter \"MB(100)X\" - Check syntax.\n"},
      {"2--1", 16, "No such parameter \"2--1\" - Check syntax.\n"},
      {"1+", 16, "No such parameter \"1+\" - Check syntax.\n"},
      {"START+NOPE", 16, "I can't find the symbol \"START+NOPE\" - Check spelling.\n"},
      {"FOO(1)", 16, "\"FOO(1)\" is not a function.\n"},
      {"1+XY(1)", 16, "\"XY(1)\" is not a function.\n"},
      {"REG(XX)", 16, "No such parameter \"REG(XX)\" - Check syntax.\n"},
      {"REG(N)", 16, "No such parameter \"REG(N)\" - Check syntax.\n"},
      {"MB(ZZ)", 16, "I can't find the symbol \"ZZ\" - Check spelling.\n"},
      // A number that does not fit in 32 bits, in each radix.
      {"123456789ABC", 16, "No such parameter \"123456789ABC\" - Check syntax.\n"},
      {"100000000", 16, "No such parameter \"100000000\" - Check syntax.\n"},
      {"1+100000000H", 16, "No such parameter \"1+100000000H\" - Check syntax.\n"},
      {"4294967296", 10, "No such parameter \"4294967296\" - Check syntax.\n"},
      {"4294967296T", 16, "No such parameter \"4294967296T\" - Check syntax.\n"},
      {"40000000000O", 16, "No such parameter \"40000000000O\" - Check syntax.\n"},
      {"100000000000000000000000000000000Y", 16,
       "No such parameter \"100000000000000000000000000000000Y\" - Check syntax.\n"},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    uint8_t space = 0;
    EXPECT_EQ(evaluate_expression(c.word, value, space, c.radix), 0) << c.word;
    EXPECT_STREQ(error_text(), c.text) << c.word;
  }
}

TEST_F(ValuesTest, NoSymbolTableMeansNoSymbols) {
  value_symbol_lookup = nullptr;
  uint32_t value = 0;
  EXPECT_EQ(parse_long("START", value), 0);
  EXPECT_STREQ(error_text(), "I can't find the symbol \"START\" - Check spelling.\n");
}

TEST_F(ValuesTest, FunctionsReadTheTarget) {
  // Target memory is big-endian: 12 34 56 78 at SD:000100.
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  ASSERT_EQ(write_memory(SPACE_SD, 0x100, 4, 1, bytes, true, false), 4u);
  const uint8_t program_byte = 0x9A;
  // Address 0x104 lies directly behind the four data bytes, so the program byte overwrites none of
  // them.
  ASSERT_EQ(write_memory(SPACE_SP, 0x104, 1, 1, &program_byte, true, false), 1u);
  fake.regs[1] = 0x40;  // D0
  // Functions nest and mix with sums: REG(D0) is 0x40, plus 0xC0 is 0x100, where the word 0x1234
  // stands. R(D0)+MB(103) is 0x40 + 0x78 = 0xB8. REG(S) and REG(I) pick the 1 and the 7 out of
  // 0x2700.
  struct Case {
    const char* word;
    uint32_t value;
  } cases[] = {
      {"MB(100)", 0x12},           {"MW(100)", 0x1234}, {"M(100)", 0x1234},  {"ML(100)", 0x12345678},
      {"MB(SP:104)", 0x9A},        {"mb(101)+1", 0x35}, {"REG(D0)", 0x40},   {"R(D0)+MB(103)", 0xB8},
      {"MW(REG(D0)+0C0)", 0x1234}, {"REG(S)", 1},       {"REG(SR)", 0x2700}, {"REG(I)", 7},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    ASSERT_EQ(parse_long(c.word, value), 1) << c.word << ": " << error_text();
    EXPECT_EQ(value, c.value) << c.word;
  }
}

TEST_F(ValuesTest, FunctionFailuresCarryTheTargetError) {
  uint32_t value = 0;
  // A word access at an odd address is refused. The message names SD although the word gave no
  // space, because the target is in supervisor state.
  EXPECT_EQ(parse_long("MW(101)", value), 0);
  EXPECT_STREQ(error_text(), "An illegal memory access was attempted at SD:000101.\n");
  EXPECT_EQ(parse_long("MB(SD:200000)", value), 0);
  EXPECT_STREQ(error_text(), "Memory timeout error at SD:200000.\n");
  fake.running = true;
  EXPECT_EQ(parse_long("REG(PC)", value), 0);
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
}

TEST_F(ValuesTest, AddressesWithPrefixes) {
  // A prefix overrides the symbol's space, as in UD:START, and a word without either gives
  // SPACE_ANY. Addresses keep 24 bits, so 1234567 becomes 0x234567. The SP in MB(SP:100) belongs
  // to the function's read, so the result itself has SPACE_ANY.
  struct Case {
    const char* word;
    uint32_t address;
    uint8_t space;
  } cases[] = {
      {"SP:12345", 0x12345, SPACE_SP},
      {"sd:10", 0x10, SPACE_SD},
      {"UP:0", 0, SPACE_UP},
      {"UD:START", 0x1000, SPACE_UD},
      {"P:100", 0x100, SPACE_P},
      {"D:100", 0x100, SPACE_D},
      {"S:1", 1, SPACE_S},
      {"U:1", 1, SPACE_U},
      {"ANY:5", 5, SPACE_ANY},
      {"1234567", 0x234567, SPACE_ANY},
      {"START+4", 0x1004, SPACE_SP},
      {"MB(SP:100)", 0, SPACE_ANY},
  };
  for (const Case& c : cases) {
    uint32_t address = 99;
    uint8_t space = 99;
    ASSERT_EQ(parse_address(c.word, address, space), 1) << c.word << ": " << error_text();
    EXPECT_EQ(address, c.address) << c.word;
    EXPECT_EQ(space, c.space) << c.word;
  }
  uint32_t address = 0;
  uint8_t space = 0;
  EXPECT_EQ(parse_address("XX:100", address, space), 0);
  EXPECT_STREQ(error_text(), "No such parameter \"XX:100\" - Check syntax.\n");
  // A prefix must be complete: AN is not accepted for ANY. When the prefix is good and the number
  // bad, the message names only the part after the colon.
  EXPECT_EQ(parse_address("AN:100", address, space), 0);
  EXPECT_EQ(parse_address("SP:", address, space), 0);
  EXPECT_EQ(parse_address("SP:0GG", address, space), 0);
  EXPECT_STREQ(error_text(), "No such parameter \"0GG\" - Check syntax.\n");
}

TEST_F(ValuesTest, SpaceSettlingFollowsTheSupervisorState) {
  // Settling fills in the half that the prefix left open. P and D fix the kind, so D stays in a
  // data space even for a program address. S and U fix the state, whatever the status register
  // says. Full spaces pass unchanged.
  struct Case {
    uint8_t parsed;
    uint8_t data_super, program_super, data_user, program_user;
  } cases[] = {
      {SPACE_ANY, SPACE_SD, SPACE_SP, SPACE_UD, SPACE_UP}, {SPACE_D, SPACE_SD, SPACE_SD, SPACE_UD, SPACE_UD},
      {SPACE_P, SPACE_SP, SPACE_SP, SPACE_UP, SPACE_UP},   {SPACE_S, SPACE_SD, SPACE_SP, SPACE_SD, SPACE_SP},
      {SPACE_U, SPACE_UD, SPACE_UP, SPACE_UD, SPACE_UP},   {SPACE_UD, SPACE_UD, SPACE_UD, SPACE_UD, SPACE_UD},
      {SPACE_SP, SPACE_SP, SPACE_SP, SPACE_SP, SPACE_SP},
  };
  for (const Case& c : cases) {
    fake.regs[31] = 0x2700;
    EXPECT_EQ(settle_data_space(c.parsed), c.data_super) << int(c.parsed);
    EXPECT_EQ(settle_program_space(c.parsed), c.program_super) << int(c.parsed);
    fake.regs[31] = 0x0700;
    EXPECT_EQ(settle_data_space(c.parsed), c.data_user) << int(c.parsed);
    EXPECT_EQ(settle_program_space(c.parsed), c.program_user) << int(c.parsed);
  }
  // A running target counts as supervisor state without asking the monitor.
  fake.regs[31] = 0x0700;
  fake.running = true;
  // Forgets the commands of the loop above, so the list stays empty only if settling a running
  // target sends none.
  fake.commands.clear();
  uint32_t address = 0;
  uint8_t space = 0;
  ASSERT_EQ(parse_program_address("P:100", address, space), 1);
  EXPECT_EQ(space, SPACE_SP);
  EXPECT_TRUE(fake.commands.empty());
  fake.running = false;
  ASSERT_EQ(parse_data_address("100", address, space), 1);
  EXPECT_EQ(space, SPACE_UD);
}

TEST_F(ValuesTest, SmallerResults) {
  // Parts that do not fit are cut without an error: 0x12345 keeps its low 16 bits, 0x2345, and
  // 0xFF123456 its low 24.
  uint16_t word = 0;
  ASSERT_EQ(parse_word("12345", word), 1);
  EXPECT_EQ(word, 0x2345);
  uint32_t value = 0;
  ASSERT_EQ(parse_decimal("100", value), 1);
  EXPECT_EQ(value, 100u);
  ASSERT_EQ(parse_address24("0FF123456H", value), 1);
  EXPECT_EQ(value, 0x123456u);
}

// Bytes as they would land in target memory (each unit most significant
// byte first).
std::vector<uint8_t> memory_order(const DataListBuffer& buffer, int16_t units, int unit_size) {
  std::vector<uint8_t> out;
  for (int u = 0; u < units; ++u) {
    uint32_t value = 0;
    // Each unit sits in the buffer in the byte order of the host, so it is copied into a number
    // first and then taken apart from the top: 0x1001 gives 0x10, 0x01. memcpy needs no alignment.
    if (unit_size == 1) value = buffer[u];
    if (unit_size == 2) {
      uint16_t h;
      std::memcpy(&h, &buffer[u * 2], 2);
      value = h;
    }
    if (unit_size == 4) std::memcpy(&value, &buffer[u * 4], 4);
    for (int b = unit_size - 1; b >= 0; --b) out.push_back(static_cast<uint8_t>(value >> (8 * b)));
  }
  return out;
}

TEST_F(ValuesTest, DataListsLandInWrittenOrder) {
  // Text is padded with zeros to a whole unit, so 'ABC' in words takes four bytes, and text after
  // a number begins a new unit. A doubled quote stands for one, 1FF is cut to a byte, and an empty
  // text after a number adds nothing.
  struct Case {
    std::vector<const char*> words;
    int unit_size;
    std::vector<uint8_t> memory;
  } cases[] = {
      {{"'AB'"}, 2, {'A', 'B'}},
      {{"'ABC'"}, 2, {'A', 'B', 'C', 0}},
      {{"'ABCDE'"}, 4, {'A', 'B', 'C', 'D', 'E', 0, 0, 0}},
      {{"'IT''S'"}, 1, {'I', 'T', '\'', 'S'}},
      {{"1", "2", "0FFFF"}, 2, {0, 1, 0, 2, 0xFF, 0xFF}},
      {{"12345678", "'X'"}, 4, {0x12, 0x34, 0x56, 0x78, 'X', 0, 0, 0}},
      {{"1FF"}, 1, {0xFF}},
      {{"5", "''"}, 1, {5}},
      {{"START+1"}, 2, {0x10, 0x01}},
  };
  for (const Case& c : cases) {
    DataListBuffer buffer{};
    int16_t units = -1;
    ASSERT_EQ(
        parse_data_list(static_cast<int16_t>(c.words.size()), c.words.data(), c.unit_size, buffer, units), 1)
        << c.words[0] << ": " << error_text();
    EXPECT_EQ(memory_order(buffer, units, c.unit_size), c.memory) << c.words[0];
  }
}

TEST_F(ValuesTest, DataListErrors) {
  DataListBuffer buffer{};
  int16_t units = 0;
  // The buffer takes 32 bytes: 33 letters are refused and 32 pass, and likewise nine longs (36
  // bytes) against eight (32). The texts have no closing quote, which is accepted.
  std::string text33 = "'" + std::string(33, 'A');
  const char* too_long[] = {text33.c_str()};
  EXPECT_EQ(parse_data_list(1, too_long, 1, buffer, units), 0);
  EXPECT_STREQ(error_text(), "Syntax error - Re-enter command.\n");

  std::string text32 = "'" + std::string(32, 'A');
  const char* exactly_full[] = {text32.c_str()};
  EXPECT_EQ(parse_data_list(1, exactly_full, 1, buffer, units), 1);
  EXPECT_EQ(units, 32);

  const char* nine_longs[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  EXPECT_EQ(parse_data_list(9, nine_longs, 4, buffer, units), 0);
  EXPECT_STREQ(error_text(), "Syntax error - Re-enter command.\n");
  EXPECT_EQ(parse_data_list(8, nine_longs, 4, buffer, units), 1);
  EXPECT_EQ(units, 8);

  // An empty text is an error as the first word, though the table above accepts it after a number.
  const char* empty_first[] = {"''", "1"};
  EXPECT_EQ(parse_data_list(2, empty_first, 1, buffer, units), 0);
  EXPECT_STREQ(error_text(), "No such parameter \"''\" - Check syntax.\n");

  const char* bad_number[] = {"1", "0XYZ"};
  EXPECT_EQ(parse_data_list(2, bad_number, 1, buffer, units), 0);
  EXPECT_STREQ(error_text(), "No such parameter \"0XYZ\" - Check syntax.\n");
}

}  // namespace

namespace {

std::vector<std::string> scripted_lines;
int16_t scripted_reader(std::string& line) {
  if (scripted_lines.empty()) return 0;  // the user aborted
  line = scripted_lines.front();
  scripted_lines.erase(scripted_lines.begin());
  return 1;
}

TEST(ParameterLine, SplitsAndReportsTheFinalMark) {
  auto* saved = parameter_line_reader;
  parameter_line_reader = scripted_reader;
  // The mark is taken off the line, even with blanks behind it as in "FF.  ", and is 0 if there is
  // none. An equals sign becomes a word of its own. A mark alone gives no words.
  struct Case {
    const char* line;
    char mark;
    std::vector<std::string> words;
  } cases[] = {
      {"100 200,", ',', {"100", "200"}},
      {"FF.  ", '.', {"FF"}},
      {"A=1/", '/', {"A", "=", "1"}},
      {"^", '^', {}},
      {"", 0, {}},
      {"12 34", 0, {"12", "34"}},
  };
  for (const Case& c : cases) {
    scripted_lines = {c.line};
    CommandWords words;
    char mark = 'x';
    ASSERT_EQ(read_parameter_line(words, mark), 1) << c.line;
    EXPECT_EQ(mark, c.mark) << c.line;
    std::vector<std::string> got(words.words.begin(), words.words.begin() + words.count);
    EXPECT_EQ(got, c.words) << c.line;
  }
  scripted_lines.clear();
  CommandWords words;
  char mark = 'x';
  EXPECT_EQ(read_parameter_line(words, mark), 0);
  EXPECT_EQ(words.count, 0);
  parameter_line_reader = saved;
}

}  // namespace
