// The lines GET reads from a file and the numbers CGET reads from a line.
#include "language/file_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every line of `text` as read_file_line gives them, up to the first end;
// "<end>" or "<failed>" closes the list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  FILE* f = std::tmpfile();
  if (!f) return {"<no file>"};
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  for (int i = 0; i < 20; ++i) {
    std::string line;
    FileLineResult r = read_file_line(f, line);
    if (r == FILE_LINE_END) {
      lines.push_back("<end>");
      break;
    }
    if (r == FILE_LINE_FAILED) {
      lines.push_back("<failed>");
      break;
    }
    lines.push_back(line);
  }
  std::fclose(f);
  return lines;
}

TEST(FileLines, LinesEndAtLineFeedsTheEndOfTheFileOrCtrlZ) {
  using L = std::vector<std::string>;
  struct Case {
    std::string text;
    L lines;
  } cases[] = {
      {"", {"<end>"}},
      {"a\nb\n", {"a", "b", "<end>"}},
      {"a\nb", {"a", "b", "<end>"}},                // the last line needs no line feed
      {"\n\n", {"", "", "<end>"}},                  // a lone line feed is an empty line
      {"a\r\nb\r\n", {"a", "b", "<end>"}},          // CR LF line ends
      {"a\rb\n", {"ab", "<end>"}},                  // every CR goes
      {std::string("a\0b\n", 4), {"ab", "<end>"}},  // NUL bytes go
      {"a\n\n\x1a", {"a", "", "<end>"}},            // what CLOSE writes
      {"a\x1a"
       "b\nc\n",
       {"a", "<end>"}},  // nothing behind a Ctrl-Z is read
      {"\x1a", {"<end>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lines_of(c.text), c.lines);
  }
}

TEST(FileLines, ALongLineKeepsItsFirst79CharactersAndTheNextReadStartsAtTheNextLine) {
  std::string x79(79, 'x');
  EXPECT_EQ(lines_of(x79 + "\n"), (std::vector<std::string>{x79, "<end>"}));
  EXPECT_EQ(lines_of(x79 + "yz\nnext\n"), (std::vector<std::string>{x79, "next", "<end>"}));
  EXPECT_EQ(lines_of(std::string(500, 'q')), (std::vector<std::string>{std::string(79, 'q'), "<end>"}));
  // Carriage returns do not count against the 79.
  EXPECT_EQ(lines_of(std::string(79, 'r') + "\r\r\n"),
            (std::vector<std::string>{std::string(79, 'r'), "<end>"}));
}

TEST(FileLines, AReadErrorIsReported) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  FILE* w = fdopen(dup(fileno(f)), "w");  // a stream that cannot be read
  ASSERT_NE(w, nullptr);
  std::string line;
  EXPECT_EQ(read_file_line(w, line), FILE_LINE_FAILED);
  std::fclose(w);
  std::fclose(f);
}

TEST(FileLines, TypedNumbersAreHexadecimalWhenTheLineEndsInH) {
  struct Case {
    const char* line;
    int32_t value;
  } cases[] = {
      {"1FH", 31},        // the digits stop at the H
      {"1fh", 31},        //
      {"-12", -12},       //
      {"+7", 7},          //
      {"  42", 42},       // blanks before the number
      {"\t-0aH", -10},    // a tab, a sign and hexadecimal digits
      {"12abc", 12},      // decimal digits up to the first other character
      {"1F", 1},          // no H: decimal, so the F ends it
      {"abc", 0},         // no digits
      {"", 0},            //
      {"H", 0},           //
      {"- 5", 0},         // nothing between the sign and the digits
      {"4294967297", 1},  // 32 bits, wrapping
      {"FFFFFFFFH", -1},  //
      {"100000000H", 0},  //
      {"-80000000H", INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(typed_number(c.line), c.value);
  }
}

}  // namespace
