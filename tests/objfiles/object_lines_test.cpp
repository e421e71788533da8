// Reading lines of object files, and the default extension of their names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "objfiles/object_lines.h"

namespace {

std::vector<std::string> lines_of(const std::string& content) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  std::vector<std::string> out;
  ObjectLine line;
  while (read_object_line(f, line)) {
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

TEST(ObjectLines, OverlongLinesAreCutAndTheirTailSkipped) {
  const std::string long_line = std::string(600, '1') + " 02";  // a DUMP-looking tail
  const auto lines = lines_of(long_line + "\nnext\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(OBJECT_LINE_MAX, '1'));
  EXPECT_EQ(lines[1], "next");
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
