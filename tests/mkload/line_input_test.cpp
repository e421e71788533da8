/*
 * Text is handed to the line reader through an in-memory stream, and the lines it returns are
 * compared with the expected ones. Line ends and trailing blanks go, leading blanks and empty
 * lines stay, and a line beyond the limit is cut.
 */
#include "mkload/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> read_all(const std::string& text, size_t limit = MAX_INPUT_LINE) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  LineReader r;
  open_line_reader(r, f);
  r.limit = limit;
  std::vector<std::string> lines;
  std::string line;
  while (read_line(r, line)) lines.push_back(line);
  EXPECT_FALSE(r.failed);
  std::fclose(f);
  return lines;
}

TEST(LineInput, LineEndsAndTrailingSpaceAreRemoved) {
  std::string text = "S1\r\n  a $1 \t\n\nlast";
  EXPECT_EQ(read_all(text), (std::vector<std::string>{"S1", "  a $1", "", "last"}));
}

TEST(LineInput, TextStopsAtNulByte) {
  // The length 11 is passed because the literal holds a NUL; without it the string would end after
  // "ab".
  std::string text("ab\0cd\nnext\n", 11);
  EXPECT_EQ(read_all(text), (std::vector<std::string>{"ab", "next"}));
}

TEST(LineInput, OverlongLineIsCutAndItsRestDropped) {
  std::string longline(5000, 'x');
  std::string text = longline + "\nS9030000FC\n";
  auto lines = read_all(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(MAX_INPUT_LINE, 'x'));
  EXPECT_EQ(lines[1], "S9030000FC");
}

TEST(LineInput, LinesSpanningTheReadBufferAreWhole) {
  // Lines of 100 characters across many buffer refills.
  std::string text;
  // 200000 bytes in all; the letter changes from line to line, so a lost or merged piece would
  // show.
  for (int i = 0; i < 2000; ++i) text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  auto lines = read_all(text);
  ASSERT_EQ(lines.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(lines[i], std::string(99, static_cast<char>('a' + i % 26))) << i;
}

TEST(LineInput, EmptyInputHasNoLines) { EXPECT_TRUE(read_all("").empty()); }

}  // namespace
