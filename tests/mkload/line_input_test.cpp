#include "mkload/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> read_all(const std::string& text, size_t limit = LINE_LIMIT) {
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
  std::string text("ab\0cd\nnext\n", 11);
  EXPECT_EQ(read_all(text), (std::vector<std::string>{"ab", "next"}));
}

TEST(LineInput, LinesUpToTheLimitAreReadWhole) {
  // The longest S-record (514), Intel record (521) and the limit itself,
  // with either line end.
  for (size_t length : {514u, 521u, static_cast<unsigned>(LINE_LIMIT)}) {
    const std::string text(length, 'x');
    EXPECT_EQ(read_all(text + "\nS9030000FC\n"), (std::vector<std::string>{text, "S9030000FC"})) << length;
    EXPECT_EQ(read_all(text + "\r\n"), std::vector<std::string>{text}) << length;
  }
}

TEST(LineInput, ALongerLineStopsTheReadingWithItsNumber) {
  const std::string text = "S1\n\n" + std::string(LINE_LIMIT + 1, 'x') + "\nS9030000FC\n";
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  LineReader r;
  open_line_reader(r, f);
  std::string line;
  EXPECT_EQ(read_line(r, line), 1);
  EXPECT_EQ(read_line(r, line), 1);
  EXPECT_EQ(r.number, 2u);
  EXPECT_FALSE(r.too_long);
  EXPECT_EQ(read_line(r, line), 0);
  EXPECT_TRUE(r.too_long);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.number, 3u);
  std::fclose(f);
}

TEST(LineInput, LinesSpanningTheReadBufferAreWhole) {
  // Lines of 100 characters across many buffer refills.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  auto lines = read_all(text);
  ASSERT_EQ(lines.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(lines[i], std::string(99, static_cast<char>('a' + i % 26))) << i;
}

TEST(LineInput, EmptyInputHasNoLines) { EXPECT_TRUE(read_all("").empty()); }

}  // namespace
