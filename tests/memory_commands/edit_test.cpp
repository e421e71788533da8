// EXAMINE, FILL and SEARCH: writes to one address, the interactive marks,
// the fill pattern buffer and the search across chunk borders.
#include <string>
#include <vector>

#include "commands/memory/fill_pattern.h"
#include "commands/memory/search_scan.h"
#include "memory_fixture.h"

namespace {

// Drives the commands through run() and judges them twice: by the text that take() removes from
// the captured screen, and by the bytes that peek() reads back from the simulated target. Because
// take() empties the screen, a test that skips it leaves that output in front of the next expected
// text. Prompts are answered from scripted_answers, one entry per prompt in order. The pattern and
// scan tests need no board: they call build_fill_buffer and scan_search_chunk directly on local
// arrays.
class EditTest : public MemoryCommandTest {};

TEST_F(EditTest, ExamineWithValuesWritesEachToTheSameAddress) {
  // Without a size qualifier the unit is a word, so 0001, 0002 and 0003 go to 1000 in turn and 00
  // 03 stays. The zeros at 1002 show that the address did not advance.
  EXPECT_EQ(run("EXAMINE 1000 = 1 2 3"), 1);
  EXPECT_EQ(take(), "");
  EXPECT_EQ(peek(0x1000, 4), (std::vector<uint8_t>{0x00, 0x03, 0x00, 0x00}));
  // In byte units the string is two values: 'x' goes to 1001 and 'y' replaces it. The odd address
  // is accepted because the unit is one byte.
  EXPECT_EQ(run("EXAMINE /BYTE 1001 = 'xy'"), 1);
  EXPECT_EQ(peek(0x1000, 4), (std::vector<uint8_t>{0x00, 'y', 0x00, 0x00}));
  EXPECT_EQ(run("EXAMINE /LONG UD:2000 = 12345678"), 1);
  EXPECT_EQ(peek(0x2000, 4, SPACE_UD), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));

  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"EXAMINE", "EMU : Syntax error - Re-enter command.\n"},
      {"EXAMINE 1000 =", "EMU : Syntax error - Re-enter command.\n"},
      {"EXAMINE 1000 5", "EMU : Syntax error - Re-enter command.\n"},
      {"EXAMINE /NORX 1000", "EMU : Qualifier \"NORX\" is incorrect - Check syntax.\n"},
      {"EXAMINE 1001 = 5", "EMU : An illegal memory access was attempted at SD:001001.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(take(), c.message) << c.line;
  }
}

TEST_F(EditTest, InteractiveExamineFollowsTheFinalMarks) {
  poke(0x1000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  // A comma after a value keeps the address, a value without a mark moves on by one unit, and a
  // refused answer such as XYZ repeats the prompt without ending the command.
  scripted_answers = {"", "5,", "", "^", "7 8", "XYZ", "."};
  EXPECT_EQ(run("EXAMINE 1002"), 1);
  EXPECT_EQ(take(),
            "SD:001002  3344 = \n"    // Enter: next address
            "SD:001004  5566 = 5,\n"  // writes 5, same address again
            "SD:001004  0005 = \n"
            "SD:001006  0000 = ^\n"    // back one word
            "SD:001004  0005 = 7 8\n"  // two writes, the last one stays
            "SD:001006  0000 = XYZ\n"
            "EMU : I can't find the symbol \"XYZ\" - Check spelling.\n"
            "SD:001006  0000 = .\n");
  EXPECT_EQ(peek(0x1004, 2), (std::vector<uint8_t>{0x00, 0x08}));
}

TEST_F(EditTest, InteractiveExamineWithoutReadingAndAtAFailingAddress) {
  // The value is written before the slash ends the command, so one answer is enough.
  scripted_answers = {"41/"};
  EXPECT_EQ(run("EXAMINE /BYTE/NOR 1000"), 1);
  EXPECT_EQ(take(), "SD:001000  = 41/\n");
  EXPECT_EQ(peek(0x1000, 1)[0], 0x41);
  // Stepping down from address 0 stays within 24 bits.
  map(SPACE_ANY, 0xFFF000, 0xFFFFFF, ATTR_RW);
  // 0 - 2 wraps to FFFFFE. The prompt reads the word there, so the top page has to be mapped
  // first.
  scripted_answers = {"^", "."};
  EXPECT_EQ(run("EXAMINE UD:0"), 1);
  EXPECT_EQ(take(), "UD:000000  0000 = ^\nUD:FFFFFE  0000 = .\n");
  // A page without memory: the line ends and the command fails.
  map(SPACE_ANY, 0x5000, 0x5FFF, ATTR_NO);
  // The 1 is stored at 4FFE and the step leads to 5000. The address is printed before its read is
  // tried, so it stands alone on the line ahead of the error.
  scripted_answers = {"1"};
  EXPECT_EQ(run("EXAMINE 4FFE"), 0);
  EXPECT_EQ(take(), "SD:004FFE  0000 = 1\nSD:005000  \nEMU : Memory guarded access error at SD:005000.\n");
}

TEST(FillPattern, BufferHoldsWholeCopiesOrJustTheRange) {
  FillBuffer buffer{};
  const uint8_t abc[] = {'A', 'B', 'C'};
  // Ending on a whole copy keeps the pattern in step when the same buffer is written repeatedly:
  // 1365 * 3 = 4095, and one more byte would put an extra 'A' at each seam.
  EXPECT_EQ(build_fill_buffer(abc, 3, 100000, buffer), 4095u);  // 1365 whole copies
  EXPECT_EQ(buffer[4092], 'A');
  EXPECT_EQ(buffer[4094], 'C');
  // A range shorter than the buffer may end inside a copy, since no further write has to continue
  // the pattern.
  EXPECT_EQ(build_fill_buffer(abc, 3, 5, buffer), 5u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "ABCAB");
  const uint8_t one = 0xEE;
  EXPECT_EQ(build_fill_buffer(&one, 1, 0x10000, buffer), 4096u);
}

TEST_F(EditTest, FillRepeatsThePatternOverTheRange) {
  // The FF background shows where the fill ends: the end address is included, so 1000 to 1004
  // takes five bytes and 1005 keeps its FF.
  poke(0x1000, std::vector<uint8_t>(8, 0xFF));
  EXPECT_EQ(run("FILL /BYTE 1000 1004 'AB'"), 1);
  EXPECT_EQ(peek(0x1000, 6), (std::vector<uint8_t>{'A', 'B', 'A', 'B', 'A', 0xFF}));
  // An empty range word fills one copy of the pattern.
  EXPECT_EQ(run("FILL 1000,,'XY' 1234"), 1);
  EXPECT_EQ(peek(0x1000, 6), (std::vector<uint8_t>{'X', 'Y', 0x12, 0x34, 'A', 0xFF}));
  // Over several chunks, ending inside the pattern: 0x1002 bytes of a 3-long
  // (12-byte) pattern.
  EXPECT_EQ(run("FILL /LONG 2000 +1025 11111111 22222222 33333333"), 0x1);
  // The count is in units: 1025 longs are 4100 bytes, which is 341 copies of 12 bytes plus two
  // longs. The read goes one long further to show that nothing was written past the end.
  std::vector<uint8_t> back = peek(0x2000, 0x1008);
  // k % 12 / 4 selects the long within the pattern: for the last byte, k = 4099, it is 7 / 4 = 1,
  // so 0x22 is expected.
  for (size_t k = 0; k < 0x1004; ++k) ASSERT_EQ(back[k], 0x11 * (k % 12 / 4 + 1)) << k;
  EXPECT_EQ(back[0x1004], 0x00);
}

TEST_F(EditTest, FillArgumentErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"FILL 1000 +0 0", "EMU : No such parameter \"+0\" - Check syntax.\n"},
      {"FILL 1000 2000", "EMU : Syntax error - Re-enter command.\n"},
      {"FILL /SYMBOL 1000 2000 0", "EMU : Qualifier \"SYMBOL\" is incorrect - Check syntax.\n"},
      {"FILL 1000 2000 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
       "EMU : Syntax error - Re-enter command.\n"},
      {"FILL 1001 1003 0", "EMU : An illegal memory access was attempted at SD:001001.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(take(), c.message) << c.line;
  }
}

TEST_F(EditTest, FillStopsAtTheFirstChunkThatFails) {
  map(SPACE_ANY, 0x3000, 0x3FFF, ATTR_NO);
  EXPECT_EQ(run("FILL /BYTE 2F00 30FF 5A"), 0);
  EXPECT_EQ(take(), "EMU : Memory guarded access error at SD:003000.\n");
  // A failed FILL is not rolled back: the bytes below the failing page keep the pattern.
  EXPECT_EQ(peek(0x2FFF, 1)[0], 0x5A);
}

TEST(SearchScan, EveryPositionIsTestedOnceAcrossChunkBorders) {
  // A 4-byte pattern in units of 2, two bytes before the end of 4096.
  std::vector<uint8_t> memory(3 * 4096, 0);
  const uint8_t pattern[] = {1, 2, 3, 4};
  std::copy(pattern, pattern + 4, memory.begin() + 4094);
  std::vector<uint32_t> hits, found;
  size_t position = 0;
  // The extra pattern length minus one unit lets a pattern that starts in the last unit fit whole:
  // 4094 + 4 = 4098 = 4096 + 4 - 2.
  const size_t chunk = SEARCH_CHUNK_BYTES + 4 - 2;
  while (memory.size() - position >= 4) {
    size_t n = std::min(chunk, memory.size() - position);
    size_t next = scan_search_chunk(memory.data() + position, n, pattern, 4, 2, false, hits);
    // Hits are offsets within the chunk and the next call replaces the list, so they are rebased
    // and copied here. A position scanned twice would appear twice in found.
    for (uint32_t h : hits) found.push_back(static_cast<uint32_t>(position + h));
    position += next;
  }
  EXPECT_EQ(found, std::vector<uint32_t>{4094});

  // The first chunk stops where the pattern no longer fits; the next starts
  // right there.
  EXPECT_EQ(scan_search_chunk(memory.data(), chunk, pattern, 4, 2, false, hits), 4096u);
  EXPECT_EQ(hits, std::vector<uint32_t>{4094});
}

TEST(SearchScan, DismatchReportsMismatchesAndStepsOverMatches) {
  const uint8_t memory[] = {7, 7, 1, 2, 1, 2, 7, 7, 1, 2};
  const uint8_t pattern[] = {1, 2};
  std::vector<uint32_t> hits;
  // With dismatch a match is skipped by its whole length: the scan visits 0, 1, 2, 4, 6, 7 and 8,
  // then ends at 10.
  EXPECT_EQ(scan_search_chunk(memory, sizeof memory, pattern, 2, 1, true, hits), 10u);
  EXPECT_EQ(hits, (std::vector<uint32_t>{0, 1, 6, 7}));
  // A plain search advances one unit even after a match, so it ends at 9, where two bytes no
  // longer fit.
  EXPECT_EQ(scan_search_chunk(memory, sizeof memory, pattern, 2, 1, false, hits), 9u);
  EXPECT_EQ(hits, (std::vector<uint32_t>{2, 4, 8}));
  // Units of 2 only test even positions.
  const uint8_t odd[] = {0, 1, 2, 0};
  EXPECT_EQ(scan_search_chunk(odd, sizeof odd, pattern, 2, 2, false, hits), 4u);
  EXPECT_TRUE(hits.empty());
}

TEST_F(EditTest, SearchFindsAPatternAcrossAFourKilobyteBorderOnce) {
  poke(0x1FFE, {0xDE, 0xAD, 0xBE, 0xEF});
  poke(0x2400, {0xDE, 0xAD, 0xBE, 0xEF});
  // Long units step by 4, so 1FFE is no position of this search.
  EXPECT_EQ(run("SEARCH /LONG 1000 2FFF 0DEADBEEFH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:002400 DEADBEEF\n");
  // 4096 words from 1000 reach 2FFF. Both words must match, but only the first is listed.
  EXPECT_EQ(run("SEARCH 1000 +4096 0DEADH 0BEEFH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:001FFE   DEAD\nSD:002400   DEAD\n");
  EXPECT_EQ(run("SEARCH /BYTE 1FFD +4 0DEH 0ADH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:001FFE    DE\n");
  // An empty range word tests the one position.
  EXPECT_EQ(run("SEARCH 2400,,0DEADH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:002400   DEAD\n");
}

TEST_F(EditTest, SearchWithDismatchListsEveryOtherPosition) {
  EXPECT_EQ(run("FILL /BYTE 1000 100F 0AAH"), 1);
  poke(0x1004, {0x55});
  EXPECT_EQ(run("SEARCH /BYTE/D 1000 1007 0AAH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:001004    55\n");
  // The four words at 1000 to 1006 are compared whole, so the single 55 makes 1004 differ as 55AA.
  EXPECT_EQ(run("SEARCH /D 1000 +4 0AAAAH"), 1);
  EXPECT_EQ(take(), " Address    Data\nSD:001004   55AA\n");
}

TEST_F(EditTest, SearchStopsWithTheErrorOfAChunkThatFails) {
  map(SPACE_ANY, 0x3000, 0x3FFF, ATTR_NO);
  // The header is already printed when the read at 3000 fails, whereas the refused +0 below prints
  // no header.
  EXPECT_EQ(run("SEARCH 2000 3FFF 1234"), 0);
  EXPECT_EQ(take(), " Address    Data\nEMU : Memory guarded access error at SD:003000.\n");
  EXPECT_EQ(run("SEARCH 1000 +0 0"), 0);
  EXPECT_EQ(take(), "EMU : No such parameter \"+0\" - Check syntax.\n");
}

}  // namespace
