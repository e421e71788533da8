/*
 * Runs sample lines through the word splitters and quote helpers and compares the pieces with
 * tables of expected results. Words from split_command_words go into arrays the caller supplies,
 * while split_host_words and split_macro_words both fill the shared host_words, so a result there
 * has to be read before the next split. The joined and quoted marks are shared state too, held in
 * split_marks for one word list at a time. The last tests cover the quote scanner, the
 * first-argument reader and the character classes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

// Copies the words into strings before returning, because the pointers in the list lead into its
// own buffer, which ends with this call.
std::vector<std::string> command_words_of(const char* line, int16_t max = MAX_COMMAND_WORDS) {
  CommandWords list;
  list.count = split_command_words(line, list.words.data(), max, list.buffer.data());
  return std::vector<std::string>(list.words.begin(), list.words.begin() + list.count);
}

using Words = std::vector<std::string>;

// A comma always closes a word, so two in a row, or one after a blank, leave an empty word between
// them, while runs of blanks leave none. Inside parentheses blanks are dropped unless quoted, and
// an unclosed parenthesis runs to the end of the line. Double quotes are removed, single quotes
// stay in the word, and in both a doubled quote becomes one. A tab does not separate: "D\t100" is
// a single word.
TEST(SplitCommandWords, SeparatesAtBlanksCommasQualifiersAndEquals) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"FILL 100,1FF,0", {"FILL", "100", "1FF", "0"}},
      {"A,,B", {"A", "", "B"}},
      {"A , B", {"A", "", "B"}},
      {"ESHOW/BREAK", {"ESHOW", "/BREAK"}},
      {"ESHOW /BREAK/HIS", {"ESHOW", "/BREAK", "/HIS"}},
      {"X=5", {"X", "=", "5"}},
      {"X = 5", {"X", "=", "5"}},
      {"SYM( A . B )", {"SYM(A.B)"}},
      {"F(\" a b \" c)", {"F(\" a b \"c)"}},
      {"F(A B", {"F(AB"}},
      {"D \"a b\"", {"D", "a b"}},
      {"D \"say \"\"hi\"\"\"", {"D", "say \"hi\""}},
      {"D 'it''s'", {"D", "'it's'"}},
      {"D x'a b'y", {"D", "x'a b'y"}},
      {"   D   100   ", {"D", "100"}},
      {"", {}},
      {"   ", {}},
      {"D\t100", {"D\t100"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_words_of(c.line), c.words) << "line: " << c.line;
  }
}

// Bits count from the command word as word 0. "LOAD ../x/prog" splits into LOAD, "..", "/x" and
// "/prog"; words 2 and 3 each began at a slash that ended the word before, which gives 0b1100.
TEST(SplitCommandWords, MarksPiecesCutAtASlashAndWordsInDoubleQuotes) {
  const struct {
    const char* line;
    uint32_t joined;  // bit i: word i began at the "/" that ended word i-1
    uint32_t quoted;  // bit i: word i began with a double quote
  } cases[] = {
      {"LOAD examples/sort", 0b100, 0},    // the "/" piece of a path
      {"ESHOW/BREAK", 0b10, 0},            // a qualifier written onto the command word
      {"LOAD /FAST prog", 0, 0},           // a blank before the "/"
      {"LOAD a,/b", 0, 0},                 // so does a comma
      {"LOAD ../x/prog", 0b1100, 0},       // every piece of the path
      {"LOAD a//b", 0b1100, 0},            // a "/" alone is a piece too
      {"X=/a", 0, 0},                      // an "=" ends by itself, not at the "/"
      {"LOAD \"/tmp/p\" x", 0, 0b10},      // one quoted word
      {"D \"a\"/b", 0b100, 0b10},          // a piece after a quoted word
      {"LOAD dir/\"my file\"", 0b100, 0},  // a quote inside a piece does not make it quoted
      {"LOAD 'x' \"y\"", 0, 0b100},        // single quotes do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandWords list;
    split_command_words(c.line, list);
    // The marks carry the address of the pointer array they describe; word_joined and word_quoted
    // are then checked bit by bit against the same masks.
    EXPECT_EQ(split_marks.words, list.words.data());
    EXPECT_EQ(split_marks.joined, c.joined);
    EXPECT_EQ(split_marks.quoted, c.quoted);
    for (int16_t i = 0; i < list.count; ++i) {
      EXPECT_EQ(word_joined(list.words.data(), i), ((c.joined >> i) & 1) != 0) << "word " << i;
      EXPECT_EQ(word_quoted(list.words.data(), i), ((c.quoted >> i) & 1) != 0) << "word " << i;
    }
  }
}

// "LOAD a/b" gives LOAD, "a" and "/b", so index 2 is the joined word throughout. What counts is
// the address of the array asked about, not the pointers in it.
TEST(SplitCommandWords, MarksBelongToTheListSplitLast) {
  CommandWords first;
  split_command_words("LOAD a/b", first);
  ASSERT_TRUE(word_joined(first.words.data(), 2));
  // A copy of the pointers is another list: it has no marks.
  std::array<char*, MAX_COMMAND_WORDS + 1> copy = first.words;
  EXPECT_FALSE(word_joined(copy.data(), 2));
  // Splitting into another list moves the marks there.
  CommandWords second;
  split_command_words("VERIFY c/d", second);
  EXPECT_FALSE(word_joined(first.words.data(), 2));
  EXPECT_TRUE(word_joined(second.words.data(), 2));
  // Out of range indexes have no marks.
  EXPECT_FALSE(word_joined(second.words.data(), -1));
  EXPECT_FALSE(word_joined(second.words.data(), MAX_COMMAND_WORDS));
}

// Of the 40 words W0 to W39 the first 32 are kept, so the last is W31; the surplus is dropped
// without an error value. A smaller limit passed by the caller works the same way.
TEST(SplitCommandWords, StopsAtTheWordLimit) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "W" + std::to_string(i) + " ";
  Words words = command_words_of(line.c_str());
  ASSERT_EQ(words.size(), 32u);
  EXPECT_EQ(words.back(), "W31");
  EXPECT_EQ(command_words_of("A B C", 2), (Words{"A", "B"}));
}

TEST(SplitCommandWords, NeverWritesPastTheWordBuffer) {
  // 32 qualifier words of 15 characters need 512 bytes; 511 characters of one
  // word plus its terminator need the whole buffer.
  std::string line;
  for (int i = 0; i < 40; ++i) line += "/QQQQQQQQQQQQQQ";
  line.resize(COMMAND_LINE_MAX);
  // The 16 extra bytes hold '#' and lie beyond the size given to the splitter, so a write just
  // past the end shows up as a changed byte.
  std::array<char, WORD_BUFFER_SIZE + 16> guarded;
  guarded.fill('#');
  std::array<char*, MAX_COMMAND_WORDS + 1> words{};
  int16_t n =
      split_command_words(line.c_str(), words.data(), MAX_COMMAND_WORDS, guarded.data(), WORD_BUFFER_SIZE);
  EXPECT_EQ(n, 32);
  for (size_t i = WORD_BUFFER_SIZE; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], '#');

  // A tiny buffer: the words that fit are kept, the rest is ignored.
  char small[8];
  // "AB" and "CD" with their terminators take 6 of the 8 bytes. "EF" would need 3 and only 2 are
  // left, so it is dropped whole instead of being cut.
  n = split_command_words("AB CD EF", words.data(), MAX_COMMAND_WORDS, small, sizeof small);
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(words[0], "AB");
  EXPECT_STREQ(words[1], "CD");
}

// Takes a copy of the shared host_words, which the next split overwrites.
Words host_words_list() {
  Words out;
  for (int i = 0; i < host_words.count; ++i) out.push_back(host_words.word[static_cast<size_t>(i)].data());
  return out;
}

// Unlike the command splitter, this one drops "=", "+", "/", commas and double quotes, and never
// yields an empty word: ",,," gives no words. Parentheses, nested ones included, hold their text
// together with its blanks, so "SYM(A B)" stays one word.
TEST(SplitHostWords, NameCharactersMakeWordsEverythingElseSeparates) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"LET #1 = 2+3", {"LET", "#1", "2", "3"}},
      {"ECHO OFF", {"ECHO", "OFF"}},
      {"KEY 1=\"DUMP 100\"", {"KEY", "1", "DUMP", "100"}},
      {"IF SYM(A B) ", {"IF", "SYM(A B)"}},
      {"X (a(b)c) y", {"X", "(a(b)c)", "y"}},
      {"a.b:c?d*e\\f_g$h", {"a.b:c?d*e\\f_g$h"}},
      {"BATCH/X", {"BATCH", "X"}},
      {",,,", {}},
  };
  for (const auto& c : cases) {
    split_host_words(c.line);
    EXPECT_EQ(host_words_list(), c.words) << "line: " << c.line;
  }
}

// A slot takes 39 characters. The remainder of a longer word is not lost but continues in the next
// slot, so 45 letters become 39 and 6 and use up two of the ten slots.
TEST(SplitHostWords, CutsLongWordsAndStopsAtTenSlots) {
  std::string long_word(45, 'A');
  split_host_words(long_word.c_str());
  EXPECT_EQ(host_words_list(), (Words{std::string(39, 'A'), std::string(6, 'A')}));

  split_host_words("1 2 3 4 5 6 7 8 9 10 11 12");
  EXPECT_EQ(host_words.count, 10);
  EXPECT_STREQ(host_words.word[9].data(), "10");
}

// Neither quotes nor parentheses group here, so "x=(1 2)" falls into two words.
TEST(SplitMacroWords, EveryRunOfNonBlanksIsAWord) {
  split_macro_words("M1 'a,b' x=(1 2)");
  EXPECT_EQ(host_words_list(), (Words{"M1", "'a,b'", "x=(1", "2)"}));
  std::string words[3];
  // The result is 4 although only three strings can be stored. A caller must not use it as the
  // number of filled entries without comparing it with the limit.
  EXPECT_EQ(split_blank_words("A B C D", words, 3), 4);
  EXPECT_EQ(words[2], "C");
}

// Text that starts with a quote, after optional blanks, is copied up to the closing quote, and the
// returned pointer stands just behind it. Text that starts otherwise is copied to the end of the
// line: double quotes vanish, while single-quoted parts stay exactly as written, so 'a''b' keeps
// its doubled quote there but 'it''s' at the start becomes 'it's'. An unclosed quote runs to the
// end.
TEST(CopyQuoted, FollowsTheQuoteRules) {
  const struct {
    const char* in;
    const char* out;
    const char* rest;
  } cases[] = {
      {"\"a b\" c", "a b", " c"},       {"  \"x\"\"y\"z", "x\"y", "z"},
      {"\"open", "open", ""},           {"'a b' c", "'a b'", " c"},
      {"'it''s'x", "'it's'", "x"},      {"plain \"dq\" 'sq \"k\"' end", "plain dq 'sq \"k\"' end", ""},
      {"x 'a''b' y", "x 'a''b' y", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    const char* rest = copy_quoted(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_STREQ(rest, c.rest) << c.in;
  }
}

// The result is an index from 0, or -1 if there is no match. One kind of quote has no effect
// inside the other: the apostrophe in "it's" opens nothing, so the semicolon at index 8 is still
// found.
TEST(FindUnquoted, IgnoresCharactersInsideEitherQuote) {
  EXPECT_EQ(find_unquoted("DUMP 100;REG", ';'), 8);
  EXPECT_EQ(find_unquoted("CPUT 'a;b'", ';'), -1);
  EXPECT_EQ(find_unquoted("CPUT \"a;b\"", ';'), -1);
  EXPECT_EQ(find_unquoted("X \"it's\";Y", ';'), 8);
  EXPECT_EQ(find_unquoted("X 'say \"'; Y", ';'), 9);
  EXPECT_EQ(find_unquoted("", ';'), -1);
}

// An unquoted argument ends at a blank or a comma. A line with only the command gives an empty
// string, and a missing closing quote takes the rest of the line.
TEST(FirstArgument, TakesTheWordAfterTheCommandOrAQuotedName) {
  const struct {
    const char* line;
    const char* arg;
  } cases[] = {
      {"BATCH file.cmd extra", "file.cmd"},
      {"LOG  \"my log\" x", "my log"},
      {"J name,2", "name"},
      {"J", ""},
      {"LOG \"unterminated", "unterminated"},
  };
  for (const auto& c : cases) {
    std::string out;
    first_argument(c.line, out);
    EXPECT_EQ(out, c.arg) << c.line;
  }
}

// The terminator is not blank, so a loop that skips blanks stops at the end of a string. 0xE9 is
// negative where char is signed and must come through unchanged. The characters ` and { sit
// directly before 'a' and after 'z', which catches a range that is off by one.
TEST(CharacterClasses, AreThePlainAsciiOnes) {
  EXPECT_TRUE(is_blank('\v'));
  EXPECT_TRUE(is_blank('\f'));
  EXPECT_FALSE(is_blank('\0'));
  EXPECT_FALSE(is_letter(static_cast<char>(0xE9)));
  EXPECT_EQ(to_upper(static_cast<char>(0xE9)), static_cast<char>(0xE9));
  std::string s = "abz{`AZ";
  upper_case(s);
  EXPECT_EQ(s, "ABZ{`AZ");
}

}  // namespace
