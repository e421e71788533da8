// Reading lines of object files, and the default extension of their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "objfiles/object_lines.h"

namespace {

FILE* file_of(const std::string& content) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  return f;
}

std::vector<std::string> lines_of(const std::string& content) {
  FILE* f = file_of(content);
  std::vector<std::string> out;
  ObjectLine line;
  while (read_object_line(f, line) == LineRead::got_line) {
    out.emplace_back(line.c_str());
  }
  std::fclose(f);
  return out;
}

TEST(ObjectLines, LineEndsAndTheLastLine) {
  EXPECT_EQ(lines_of("a\nb\r\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(lines_of(""), std::vector<std::string>{});
  EXPECT_EQ(lines_of("\r\n"), std::vector<std::string>{""});
}

// S-records of byte count FF (514 characters), Intel records of 255 data
// bytes (521) and DUMP lines of 255 bytes as SAVE lays them out (774).
TEST(ObjectLines, TheLongestLegalRecordsAreReadWhole) {
  for (size_t length : {514u, 521u, 774u, static_cast<unsigned>(OBJECT_LINE_MAX)}) {
    SCOPED_TRACE(length);
    const std::string text(length, '7');
    for (const char* end : {"\n", "\r\n"}) {
      EXPECT_EQ(lines_of(text + end + "next\n"), (std::vector<std::string>{text, "next"}));
    }
    EXPECT_EQ(lines_of(text), std::vector<std::string>{text});  // the last line, without a line end
  }
}

TEST(ObjectLines, ALongerLineIsReportedWithItsNumber) {
  FILE* f = file_of("S1\n\n" + std::string(OBJECT_LINE_MAX + 1, '1') + "\r\nnext\n");
  ObjectLine line;
  EXPECT_EQ(read_object_line(f, line), LineRead::got_line);
  EXPECT_EQ(line.number, 1u);
  EXPECT_EQ(read_object_line(f, line), LineRead::got_line);
  EXPECT_EQ(line.number, 2u);
  EXPECT_EQ(read_object_line(f, line), LineRead::too_long);
  EXPECT_EQ(line.number, 3u);
  // The long line is consumed whole: its tail is never a line of its own.
  EXPECT_EQ(read_object_line(f, line), LineRead::got_line);
  EXPECT_STREQ(line.c_str(), "next");
  EXPECT_EQ(line.number, 4u);
  EXPECT_EQ(read_object_line(f, line), LineRead::end_of_file);
  std::fclose(f);
}

TEST(ObjectLines, NulBytesEndTheTextButNotTheLine) {
  const std::string content("S1\0garbage\nS9\n\0\0\0\n", 18);
  EXPECT_EQ(lines_of(content), (std::vector<std::string>{"S1", "S9", ""}));
}

// Lengths at the edge of the limit, with each line end and at the end of the
// file: a line is too long exactly when it holds more than OBJECT_LINE_MAX
// characters before its line end (a CR right before the LF or the end of the
// file belongs to the line end), and whatever follows is read as before.
TEST(ObjectLines, TheLimitCountsTheCharactersBeforeTheLineEnd) {
  struct Case {
    size_t length;
    const char* end;
    bool too_long;
  };
  const Case cases[] = {
      {OBJECT_LINE_MAX - 1, "\r\n", false}, {OBJECT_LINE_MAX, "\r\n", false},  // the longest line, CR LF
      {OBJECT_LINE_MAX, "\r", false},                                          // CR at the end of the file
      {OBJECT_LINE_MAX, "", false},                                            // no line end at all
      {OBJECT_LINE_MAX + 1, "\n", true},    {OBJECT_LINE_MAX + 1, "\r\n", true},
      {OBJECT_LINE_MAX + 1, "", true},      {OBJECT_LINE_MAX + 2, "\r\n", true},
      {OBJECT_LINE_MAX + 3, "\n", true},    {4 * OBJECT_LINE_MAX, "\r\n", true},  // far past any buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.end[0] == '\r' ? " CR" : ""));
    const std::string text(c.length, 'A');
    const bool last = std::string(c.end).find('\n') == std::string::npos;
    FILE* f = file_of(text + c.end + (last ? "" : "S9\n"));
    ObjectLine line;
    EXPECT_EQ(read_object_line(f, line), c.too_long ? LineRead::too_long : LineRead::got_line);
    if (!c.too_long) {
      EXPECT_EQ(std::string(line.c_str()), text);
    }
    if (!last) {
      ASSERT_EQ(read_object_line(f, line), LineRead::got_line);
      EXPECT_STREQ(line.c_str(), "S9");
    }
    EXPECT_EQ(read_object_line(f, line), LineRead::end_of_file);
    std::fclose(f);
  }
}

TEST(ObjectLines, ACarriageReturnGoesOnlyAtTheEndOfTheText) {
  // A CR inside the line stays; one before a NUL ends the text like a line end.
  const std::string content("A\rB\r\nC\r\0D\r\n\r\r\n", 14);
  EXPECT_EQ(lines_of(content), (std::vector<std::string>{"A\rB", "C", "\r"}));
}

// The file is read in blocks: lines of every length up to the limit and
// beyond it, with LF and CR LF ends, a NUL and a CR now and then, placed so
// that many of them straddle the end of a block, come out as a plain
// reading of the text line by line says.
TEST(ObjectLines, LinesAcrossTheReadBlocksComeOutWhole) {
  std::string content;
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  while (content.size() < 3 * OBJECT_READ_BLOCK + 100) {
    const size_t length = next(5) == 0 ? OBJECT_LINE_MAX - 2 + next(6) : next(700);
    std::string text(length, 'S');
    for (char& ch : text) ch = static_cast<char>('0' + next(10));
    if (length > 0 && next(8) == 0) text[next(static_cast<uint32_t>(length))] = '\0';
    if (length > 0 && next(8) == 0) text.back() = '\r';
    content += text + (next(2) ? "\r\n" : "\n");
  }
  content += "S9";  // a last line without a line end

  // The reference: the same rules applied to the whole text at once.
  struct Expected {
    LineRead read;
    std::string text;
  };
  std::vector<Expected> expected;
  for (size_t at = 0; at < content.size();) {
    size_t lf = content.find('\n', at);
    const size_t stop = lf == std::string::npos ? content.size() : lf;
    std::string raw = content.substr(at, stop - at);
    at = lf == std::string::npos ? content.size() : lf + 1;
    const size_t characters = !raw.empty() && raw.back() == '\r' ? raw.size() - 1 : raw.size();
    if (characters > OBJECT_LINE_MAX) {
      expected.push_back({LineRead::too_long, ""});
      continue;
    }
    std::string text = raw.substr(0, std::min(raw.find('\0'), OBJECT_LINE_MAX));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    expected.push_back({LineRead::got_line, text});
  }

  FILE* f = file_of(content);
  ObjectLine line;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_EQ(read_object_line(f, line), expected[i].read);
    EXPECT_EQ(line.number, i + 1);
    if (expected[i].read == LineRead::got_line) {
      EXPECT_EQ(std::string(line.c_str()), expected[i].text);
      EXPECT_EQ(line.length, expected[i].text.size());
    }
  }
  EXPECT_EQ(read_object_line(f, line), LineRead::end_of_file);
  std::fclose(f);
}

// A line far longer than a block is consumed whole, and the line behind it
// is read from wherever in a block it begins.
TEST(ObjectLines, ALineLongerThanABlockIsSkippedWhole) {
  for (size_t length :
       {OBJECT_READ_BLOCK - 1, OBJECT_READ_BLOCK, OBJECT_READ_BLOCK + 1, 3 * OBJECT_READ_BLOCK}) {
    SCOPED_TRACE(length);
    FILE* f = file_of("S1\n" + std::string(length, 'A') + "\nnext\r\n");
    ObjectLine line;
    EXPECT_EQ(read_object_line(f, line), LineRead::got_line);
    EXPECT_EQ(read_object_line(f, line), LineRead::too_long);
    EXPECT_EQ(line.number, 2u);
    ASSERT_EQ(read_object_line(f, line), LineRead::got_line);
    EXPECT_STREQ(line.c_str(), "next");
    EXPECT_EQ(read_object_line(f, line), LineRead::end_of_file);
    std::fclose(f);
  }
}

TEST(ObjectFileNames, DefaultExtensionOnlyWithoutAPoint) {
  EXPECT_EQ(object_file_name("prog", ".abs"), "prog.abs");
  EXPECT_EQ(object_file_name("prog.s19", ".abs"), "prog.s19");
  EXPECT_EQ(object_file_name("dir.v2\\prog", ".abs"), "dir.v2\\prog.abs");
  EXPECT_EQ(object_file_name("dir.v2/prog", ".abs"), "dir.v2/prog.abs");
  EXPECT_EQ(object_file_name("..\\x.y\\prog.", ".abs"), "..\\x.y\\prog.");
  EXPECT_EQ(object_file_name("events", ".evt"), "events.evt");
  EXPECT_EQ(object_file_name("", ".abs"), "");
}

}  // namespace
