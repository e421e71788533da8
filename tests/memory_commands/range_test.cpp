// The argument rules shared by the memory commands: qualifiers, the two
// forms of a range, the end of a block, and symbol names in the end word.
#include <string>

#include "commands/memory/command_words.h"
#include "memory_fixture.h"

namespace {

class RangeTest : public MemoryCommandTest {};

TEST_F(RangeTest, RangeLengthRules) {
  struct Case {
    uint32_t start;
    const char* end_word;
    int unit;
    uint32_t length;  // 0: refused with `message`
    const char* message;
  } cases[] = {
      {0x1000, "1004", 1, 5, nullptr},
      {0x1000, "1004", 2, 6, nullptr},  // the words at 1000, 1002 and 1004
      {0x1000, "1003", 2, 4, nullptr},  // rounded down to whole units
      {0x1000, "1005", 2, 6, nullptr},
      {0x1000, "1000", 4, 4, nullptr},
      {0x1000, "+10", 2, 20, nullptr},  // counts are decimal: ten words
      {0x1000, "+10H", 2, 0x20, nullptr},
      {0x1000, "+10T", 4, 40, nullptr},
      {0x1000, "+4097", 1, 4097, nullptr},
      {0xFFFFF0, "+100", 1, 0x10, nullptr},  // never past 0xFFFFFF
      {0x0, "0FFFFFFH", 1, 0x1000000, nullptr},
      {0x0, "+16777216", 1, 0x1000000, nullptr},
      {0x0, "+1000000H", 1, 0x1000000, nullptr},
      {0x1000, "+0", 1, 0, "No such parameter \"+0\" - Check syntax.\n"},
      {0x1000, "+", 1, 0, "No such parameter \"+\" - Check syntax.\n"},
      {0x1000, "+1F", 1, 0, "No such parameter \"+1F\" - Check syntax.\n"},  // +1FH
      {0x0, "+16777217", 1, 0, "No such parameter \"+16777217\" - Check syntax.\n"},
      {0x0, "+8388609", 2, 0, "No such parameter \"+8388609\" - Check syntax.\n"},
      {0x0, "0FFFFFFH", 2, 0, "No such parameter \"0FFFFFFH\" - Check syntax.\n"},
      {0x0, "0FFFFFEH", 2, 0x1000000, nullptr},
      {0x2000, "1FFF", 1, 0, "Parameter error. \"S\" is greater than \"1FFF\" - Swap or revise.\n"},
  };
  for (const Case& c : cases) {
    uint32_t length = 12345;
    int16_t ok = parse_range_length("S", c.end_word, c.start, c.unit, length);
    if (c.message) {
      EXPECT_EQ(ok, 0) << c.end_word;
      EXPECT_STREQ(error_text(), c.message) << c.end_word;
    } else {
      EXPECT_EQ(ok, 1) << c.end_word << " " << error_text();
      EXPECT_EQ(length, c.length) << c.end_word;
    }
  }
}

TEST_F(RangeTest, BlockEndRules) {
  uint32_t end = 0;
  ASSERT_EQ(parse_block_end("S", "2FFF", 0x1000, end), 1);
  EXPECT_EQ(end, 0x2FFFu);
  ASSERT_EQ(parse_block_end("S", "+10", 0x1000, end), 1);
  EXPECT_EQ(end, 0x1009u);  // ten bytes: the length is decimal
  ASSERT_EQ(parse_block_end("S", "+10H", 0x1000, end), 1);
  EXPECT_EQ(end, 0x100Fu);
  EXPECT_EQ(parse_block_end("S", "+1A", 0x1000, end), 0);
  EXPECT_STREQ(error_text(), "No such parameter \"+1A\" - Check syntax.\n");
  // +0 and a length that wraps past the top both put the end below the start.
  EXPECT_EQ(parse_block_end("1000", "+0", 0x1000, end), 0);
  EXPECT_STREQ(error_text(), "Parameter error. \"1000\" is greater than \"+0\" - Swap or revise.\n");
  EXPECT_EQ(parse_block_end("FFFFF0", "+20", 0xFFFFF0, end), 0);
  EXPECT_STREQ(error_text(), "Parameter error. \"FFFFF0\" is greater than \"+20\" - Swap or revise.\n");
}

TEST_F(RangeTest, ABlockLengthIsNeverTakenRoundTheAddressSpace) {
  uint32_t end = 0;
  ASSERT_EQ(parse_block_end("0", "+16777216", 0, end), 1);  // all of it
  EXPECT_EQ(end, 0xFFFFFFu);
  // From 0, +0 and lengths above 16 MB wrapped to an end at or above the
  // start: MOVE 0 +0 moved all 16 MB, and +20000000 only 3 MB of them.
  for (const char* length : {"+0", "+16777217", "+20000000", "+5-10"}) {
    EXPECT_EQ(parse_block_end("0", length, 0, end), 0) << length;
    EXPECT_STREQ(error_text(), ("Parameter error. \"0\" is greater than \"" + std::string(length) +
                                "\" - Swap or revise.\n")
                                   .c_str());
  }
  EXPECT_EQ(parse_block_end("10", "+33554433", 0x10, end), 0);
}

TEST_F(RangeTest, WordsThatBeginWithALetterAreSymbolNames) {
  // A hex number that begins with A-F needs its leading 0; without it the
  // word is a symbol name, in the end word as in the start word.
  uint32_t length = 0;
  uint32_t end = 0;
  EXPECT_EQ(parse_range_length("0", "FFFF", 0, 1, length), 0);
  EXPECT_STREQ(error_text(), "I can't find the symbol \"FFFF\" - Check spelling.\n");
  EXPECT_EQ(parse_block_end("0", "UD:FFF", 0, end), 0);
  EXPECT_STREQ(error_text(), "I can't find the symbol \"FFF\" - Check spelling.\n");
  ASSERT_EQ(parse_range_length("0", "0FFFF", 0, 1, length), 1);
  EXPECT_EQ(length, 0x10000u);

  value_symbol_lookup = [](const char* name, uint32_t& a, uint8_t& s) -> int16_t {
    if (std::string(name) != "BEEF") return 0;
    a = 0x4000;
    s = SPACE_UP;
    return 1;
  };
  EXPECT_EQ(parse_block_end("0", "BEEF", 0, end), 1);
  value_symbol_lookup = nullptr;
  EXPECT_EQ(end, 0x4000u);
}

TEST_F(RangeTest, QualifiersComeFirstAndUnknownOnesAreNamed) {
  CommandWords words;
  split_command_words("FILL /B/NOV/L 1000 /W", words);
  QualifierSettings q;
  int16_t next = 0;
  ASSERT_EQ(parse_qualifiers(words.count, words.words.data(), fill_qualifiers, q, next), 1);
  EXPECT_EQ(q.unit_size, 4);  // the last size wins
  EXPECT_TRUE(q.no_verify);
  EXPECT_EQ(next, 4);
  split_command_words("EXAMINE /NO 1000", words);
  EXPECT_EQ(parse_qualifiers(words.count, words.words.data(), examine_qualifiers, q, next), 1);
  EXPECT_TRUE(q.no_verify) << "NO abbreviates NOVERIFY; NOREAD needs NOR";
  EXPECT_FALSE(q.no_read);
  split_command_words("SEARCH /SYMBOL 1000", words);
  EXPECT_EQ(parse_qualifiers(words.count, words.words.data(), search_qualifiers, q, next), 0);
  EXPECT_STREQ(error_text(), "Qualifier \"SYMBOL\" is incorrect - Check syntax.\n");
}

}  // namespace
