// DUMP: the header digits, the line layout with its ASCII column, the range
// rules, the remembered position, read errors and the symbol dump.
#include <string>

#include "commands/memory/dump_format.h"
#include "memory_fixture.h"
#include "symbols/symbol_entry.h"

namespace {

// DUMP is checked at two levels: the formatting functions are called directly with fixed bytes,
// and whole command lines are run against memory prepared with poke and map. For a command, the
// return value tells success or failure and the captured screen text is compared, including its
// exact column widths. DUMP also leaves its end in dump_position, from which a later DUMP without
// an address goes on.
std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(DumpFormat, HeaderDigitsFollowTheStartAddressAndUnit) {
  // Each digit is the low hex digit of a unit's address, so from 1003 they run 3 to F and wrap to
  // 0, 1, 2. The 11 blanks cover the width of "SD:001003  ", which puts each digit over its
  // column.
  EXPECT_EQ(format_dump_header(0x1003, 1, 0, true),
            blanks(11) + "3  4  5  6  7  8  9  A   B  C  D  E  F  0  1  2      ASCII CODE   \n");
  EXPECT_EQ(format_dump_header(0x1002, 2, 0, true),
            blanks(11) + "2     4     6     8      A     C     E     0         ASCII CODE   \n");
  EXPECT_EQ(format_dump_header(0x1004, 4, 0, true),
            blanks(11) + "4           8            C           0               ASCII CODE   \n");
  // A symbol dump: no ASCII title, blanks for the name column.
  EXPECT_EQ(format_dump_header(0x10, 1, 5, false),
            blanks(16) + "0  1  2  3  4  5  6  7   8  9  A  B  C  D  E  F  \n");
}

TEST(DumpFormat, AsciiColumnIgnoresBitSevenAndShowsOthersAsDots) {
  struct Case {
    uint8_t byte;
    char shown;
  } cases[] = {{0xC1, 'A'}, {0x80, '.'}, {0x41, 'A'}, {0x20, ' '}, {0x7E, '~'},
               {0x7F, '.'}, {0xFF, '.'}, {0x1F, '.'}, {0xA0, ' '}, {0x00, '.'}};
  // The cast makes a failure print the byte as a number instead of a raw character.
  for (const Case& c : cases) EXPECT_EQ(dump_ascii_char(c.byte), c.shown) << int(c.byte);
}

TEST(DumpFormat, LinesPutTheAsciiColumnInOnePlaceWhateverTheirLength) {
  uint8_t bytes[16];
  for (int k = 0; k < 16; ++k) bytes[k] = static_cast<uint8_t>(0x41 + k);
  std::string full = format_dump_line(0x1000, SPACE_SD, bytes, 16, 1, "", true);
  EXPECT_EQ(full, "SD:001000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\n");
  for (int n : {1, 7, 8, 9, 15}) {
    std::string line = format_dump_line(0x1000, SPACE_SD, bytes, n, 1, "", true);
    // Taking off the newline and the n characters gives the column where the ASCII part starts, 61
    // for a full byte line. The lengths 7, 8 and 9 lie around the wider gap after the eighth byte,
    // where the padding is easiest to get wrong.
    EXPECT_EQ(line.size() - 1 - n, full.size() - 1 - 16) << n << ": " << line;
    EXPECT_EQ(line.substr(line.size() - 1 - n), full.substr(full.size() - 17, n) + "\n");
  }
}

TEST(DumpFormat, WordAndLongUnitsShowValuesAndAsciiInMemoryOrder) {
  // Units as read_memory delivers them: host-order values.
  uint16_t words[8] = {0x4142, 0x4344, 0xC180, 0x2020, 0, 0, 0, 0x7A7A};
  // The high byte of each value comes first in the ASCII column: 4142 gives "AB", and C180 gives
  // "A." once bit 7 is ignored.
  EXPECT_EQ(format_dump_line(0x2000, SPACE_UD, words, 16, 2, "", true),
            "UD:002000  4142  4344  C180  2020   0000  0000  0000  7A7A   ABCDA.  ......zz\n");
  uint32_t longs[4] = {0x41424344, 0x45464748, 0, 0x31323334};
  EXPECT_EQ(format_dump_line(0x2000, SPACE_SP, longs, 16, 4, "", true),
            "SP:002000  41424344    45464748     00000000    31323334     ABCDEFGH....1234\n");
  uint32_t one = 0x41424344;
  EXPECT_EQ(format_dump_line(0x2000, SPACE_SP, &one, 4, 4, "NAME ", false), "SP:002000  NAME 41424344    \n");
}

class DumpTest : public MemoryCommandTest {};

TEST_F(DumpTest, WordDumpAtAnOddAddressFailsAtOnce) {
  // Without a qualifier DUMP works in words, so an odd start is refused, and the error comes
  // without a header before it.
  EXPECT_EQ(run("DUMP 1003"), 0);
  EXPECT_EQ(take(), "EMU : An illegal memory access was attempted at SD:001003.\n");
}

TEST_F(DumpTest, ByteDumpAtAnOddAddressShowsSixtyFourBytesUnderItsDigits) {
  std::vector<uint8_t> data(64);
  // Each byte holds its own offset, so a row that starts at the wrong place shows at once. The
  // first two are then replaced to bring bit 7 into the ASCII column.
  for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k);
  data[0] = 0xC1;
  data[1] = 0x80;
  poke(0x1003, data);
  EXPECT_EQ(run("DUMP /BYTE 1003"), 1);
  EXPECT_EQ(take(), blanks(11) +
                        "3  4  5  6  7  8  9  A   B  C  D  E  F  0  1  2      ASCII CODE   \n"
                        "SD:001003  C1 80 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  A...............\n"
                        "SD:001013  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................\n"
                        "SD:001023  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./\n"
                        "SD:001033  30 31 32 33 34 35 36 37  38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?\n");
}

TEST_F(DumpTest, WordDumpShowsEvenDigitsAndContinuesWhereTheLastEnded) {
  std::string first = output_of("DUMP 1002");
  EXPECT_EQ(first.substr(0, first.find('\n') + 1),
            blanks(11) + "2     4     6     8      A     C     E     0         ASCII CODE   \n");
  // The default length is 64 bytes, so the fourth and last line starts at 1002 + 30h = 1032.
  EXPECT_NE(first.find("\nSD:001032  "), std::string::npos) << first;

  output_of("DUMP /BYTE 2000 200F");
  // The byte dump ended at 200F, so this one starts at 2010. It is in words again: the /BYTE of
  // the previous command is not carried over.
  std::string next = output_of("DUMP");
  EXPECT_EQ(next, blanks(11) +
                      "0     2     4     6      8     A     C     E         ASCII CODE   \n"
                      "SD:002010  0000  0000  0000  0000   0000  0000  0000  0000   ................\n"
                      "SD:002020  0000  0000  0000  0000   0000  0000  0000  0000   ................\n"
                      "SD:002030  0000  0000  0000  0000   0000  0000  0000  0000   ................\n"
                      "SD:002040  0000  0000  0000  0000   0000  0000  0000  0000   ................\n");
  // 2010 plus the 64 bytes shown is 2050, the first address not yet dumped.
  EXPECT_EQ(dump_position.address, 0x2050u);
  EXPECT_EQ(dump_position.space, SPACE_SD);
}

TEST_F(DumpTest, HeaderStandsBeforeEverySixteenLines) {
  std::string out = output_of("DUMP /BYTE UD:0 +512");  // 32 lines
  size_t headers = 0, lines = 0;
  // Each step goes to the character behind the next newline. The loop ends because the output ends
  // with a newline, which puts the last step exactly at out.size().
  for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
    if (out.compare(at, 3, "UD:") == 0)
      ++lines;
    else
      ++headers;
  }
  EXPECT_EQ(lines, 32u);
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(out.find(blanks(11)), 0u);
  // F0 is the sixteenth line, so the second header must follow it directly.
  EXPECT_NE(out.find("UD:0000F0  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................\n" +
                     blanks(11)),
            std::string::npos);
}

TEST_F(DumpTest, RangeWordsAreCheckedBeforeAnythingIsShown) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"DUMP 1000 +0", "EMU : No such parameter \"+0\" - Check syntax.\n"},
      {"DUMP 1000 +16777217", "EMU : No such parameter \"+16777217\" - Check syntax.\n"},
      {"DUMP 2000 1000", "EMU : Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {"DUMP /LONG 0 0FFFFFDH", "EMU : No such parameter \"0FFFFFDH\" - Check syntax.\n"},
      {"DUMP 1000 1010 1020", "EMU : Syntax error - Re-enter command.\n"},
      {"DUMP /BYTE/X 1000", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"DUMP NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    // The whole screen text is compared, so a header printed before the range was refused would
    // fail here. The length +16777217 is one more than the 24-bit address space holds.
    EXPECT_EQ(take(), c.message) << c.line;
  }
}

TEST_F(DumpTest, EndAddressRoundsDownToWholeUnitsAndTopOfMemoryIsReachable) {
  // 1000..1004 in words is 1000, 1002, 1004: three words.
  std::string out = output_of("DUMP 1000 1004");
  // Three words take 18 columns behind the 11 of the address; 32 blanks then bring the six ASCII
  // characters to column 61, as in a full line.
  EXPECT_NE(out.find("SD:001000  0000  0000  0000  " + blanks(32) + "......\n"), std::string::npos) << out;
  // The default length stops at the top of the address space.
  map(SPACE_ANY, 0xFFF000, 0xFFFFFF, ATTR_RW);
  std::string top = output_of("DUMP /BYTE UD:0FFFFF8H");
  EXPECT_EQ(top.substr(top.find('\n') + 1, 10), "UD:FFFFF8 ");
  // Only eight bytes are left from FFFFF8, and the position behind the last one wraps round to 0.
  EXPECT_EQ(dump_position.address, 0u);
}

TEST_F(DumpTest, ReadErrorShowsWhatWasReadThenTheMessage) {
  map(SPACE_ANY, 0x3000, 0x3FFF, ATTR_NO);
  // The first line would cover 2FF8 to 3007, but the page at 3000 is guarded. The four words below
  // it are still shown, padded to the usual ASCII column, and the command reports failure.
  EXPECT_EQ(run("DUMP 2FF8"), 0);
  std::string out = take();
  EXPECT_NE(out.find("SD:002FF8  0000  0000  0000  0000  " + blanks(26) +
                     "........\n"
                     "EMU : Memory guarded access error at SD:003000.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("SD:003008"), std::string::npos);
}

TEST_F(DumpTest, SymbolDumpNamesEachPieceAndStopsAfterTheFirstWithOnlyAStart) {
  ASSERT_NE(insert_symbol(program_symbol_template(0x1010), "START"), nullptr);
  ASSERT_NE(insert_symbol(program_symbol_template(0x1024), "LOOP"), nullptr);
  // The name column is 17 wide, so names are padded to that width and pieces without a name get
  // blanks.
  const std::string none = blanks(17);
  const std::string start = "START" + blanks(12);
  const std::string loop = "LOOP" + blanks(13);
  const std::string header = blanks(11) + none + "0  1  2  3  4  5  6  7   8  9  A  B  C  D  E  F  \n";
  const std::string zeros16 = "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 \n";
  // A symbol starts a new line even when the current one is not full. START covers 20 bytes, 1010
  // to 1023, shown as 16 and 4 with the name on the first line only; LOOP's 28 bytes split into 16
  // and 12.
  EXPECT_EQ(output_of("DUMP /SYMBOL 1000 103F"),
            header + "SD:001000  " + none + zeros16 + "SD:001010  " + start + zeros16 + "SD:001020  " + none +
                "00 00 00 00 \n" + "SD:001024  " + loop + zeros16 + "SD:001034  " + none +
                "00 00 00 00 00 00 00 00  00 00 00 00 \n");
  // Only a start: the unnamed part and the first named piece.
  std::string out = output_of("DUMP /SYMBOL 1000");
  EXPECT_NE(out.find("SD:001020  " + none + "00 00 00 00 \n"), std::string::npos) << out;
  EXPECT_EQ(out.find("LOOP"), std::string::npos) << out;
  // The position moves 256 bytes on from the start, although the display stopped before LOOP at
  // 1024.
  EXPECT_EQ(dump_position.address, 0x1100u);
}

}  // namespace
