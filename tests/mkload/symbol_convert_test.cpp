#include "mkload/symbol_convert.h"

#include "mkload/line_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConvertCase {
  std::string input;
  std::string expected;
};

TEST(SymbolConvert, CasesTable) {
  const std::string long_name(200, 'n');
  const ConvertCase cases[] = {
      // Local labels go, line-number labels become "#" symbols.
      {"main $001000 _L12 $001010 LL15 $001020", " main $001000 #15 $001020"},
      {"$$ MAIN", "$$ MAIN"},
      {"$$", "$$"},
      {"$$\tUTIL extra", "$$\tUTIL extra"},
      {"$$X 1", "$$X 1"},  // the loader's module line of X, not a pair
      {"_L$5 1 _L12H 2 _L 3 _Lx 4 L12 5", " _L 3 _Lx 4 L12 5"},
      {"LL$3 6 LL7H 7 _L12x 8 LL 9 LLa 10", " #$3 6 #7H 7 _L12x 8 LL 9 LLa 10"},
      {"a\t$1\t\tb   $2", " a $1 b $2"},
      {"a $1 b", " a $1"},
      {"   leading 1000H", " leading 1000H"},
      {long_name + " $1234", " " + long_name + " $1234"},
  };
  for (const ConvertCase& c : cases) {
    std::string out;
    EXPECT_EQ(convert_symbol_line(c.input, out), 1) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(SymbolConvert, NothingKeptGivesAnEmptyLine) {
  for (const char* input : {"_L1 $5 _L2 $6", "lonely", "\t  "}) {
    std::string out = "stale";
    EXPECT_EQ(convert_symbol_line(input, out), 0) << input;
    EXPECT_EQ(out, "") << input;
  }
}

// The loader reads lines of up to LINE_LIMIT characters; a converted line
// can be one longer than its input (the blank before the first name), so a
// line that would pass the limit goes on in a line of its own.
TEST(SymbolConvert, ConvertedLinesStayWithinTheLineLimit) {
  std::string input;
  while (input.size() + 7 + 20 <= LINE_LIMIT) input += "abc $1 ";  // room left for the last pair
  input += std::string(LINE_LIMIT - input.size() - 3, 'n') + " $2";
  ASSERT_EQ(input.size(), LINE_LIMIT);
  std::string out;
  ASSERT_EQ(convert_symbol_line(input, out), 1);
  const size_t cut = out.find('\n');
  ASSERT_NE(cut, std::string::npos);
  EXPECT_LE(cut, LINE_LIMIT);
  EXPECT_EQ(out.substr(0, cut + 1 + 3), out.substr(0, cut) + "\n " + std::string(2, 'n'));
  EXPECT_EQ(out.find('\n', cut + 1), std::string::npos);
  EXPECT_LE(out.size() - cut - 1, LINE_LIMIT);
  // Every pair is kept, and the text is the unwrapped conversion.
  EXPECT_EQ(out.substr(0, cut) + out.substr(cut + 1), " " + input);
}

// Module lines as the loader reads them: "$$", optional blanks, the name.
TEST(SymbolConvert, ModuleLinesAsTheLoaderReadsThem) {
  EXPECT_TRUE(is_module_line("$$"));
  EXPECT_TRUE(is_module_line("$$ A"));
  EXPECT_TRUE(is_module_line("$$\tA"));
  EXPECT_TRUE(is_module_line("$$A"));
  EXPECT_FALSE(is_module_line("$ A"));
  EXPECT_FALSE(is_module_line("$A"));
  std::string out;
  EXPECT_EQ(convert_symbol_line("$$MAIN", out), 1);
  EXPECT_EQ(out, "$$MAIN");  // kept as it is, not read as a name without a value
}

}  // namespace
