// Reading lines of object files, and the default extension of their names.
#include <gtest/gtest.h>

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
