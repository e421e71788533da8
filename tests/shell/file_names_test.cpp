// File-name arguments: the pieces of a path that the splitter cut at "/"
// come back whole, a blank or comma ends the name, and a quoted word is never
// a qualifier of a file-name command.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/file_names.h"
#include "shell/tokenizer.h"

namespace {

TEST(ReadFileName, JoinsThePiecesOfAPathUpToABlank) {
  const struct {
    const char* line;
    int16_t index;  // where the name starts
    const char* name;
    int16_t next;  // the word after the name
  } cases[] = {
      {"LOAD examples/sort", 1, "examples/sort", 3},      // a relative path
      {"LOAD ../x/prog", 1, "../x/prog", 4},              // every piece of it
      {"VERIFY dir/file", 1, "dir/file", 3},              // the same for every file-name command
      {"SAVE out/x 0 +16", 1, "out/x", 3},                // the range words stay apart
      {"LOAD prog events/e", 2, "events/e", 4},           // the second name of LOAD
      {"LOAD prog events/e", 1, "prog", 2},               // a blank ends a name
      {"LOAD a,/b", 1, "a", 2},                           // so does a comma
      {"LOAD a //b", 1, "a", 2},                          // a blank before a "/" piece
      {"LOAD a//b", 1, "a//b", 4},                        // a "/" alone is a piece
      {"LOAD ./x/", 1, "./x/", 4},                        // a trailing "/" too
      {"LOAD x=/y", 1, "x", 2},                           // "=" separates, as for every command
      {"LOAD \"/tmp/my prog\" e", 1, "/tmp/my prog", 2},  // a quoted absolute path is one word
      {"LOAD dir/\"my file\"", 1, "dir/my file", 3},      // a quoted piece
      {"LOAD /tmp/prog", 1, "/tmp/prog", 3},              // unquoted: what the hint shows
      {"LOAD prog", 1, "prog", 2},                        // a plain name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandWords list;
    split_command_words(c.line, list);
    std::string name = "old";
    EXPECT_EQ(read_file_name(list.count, list.words.data(), c.index, name), c.next);
    EXPECT_EQ(name, c.name);
  }
}

TEST(ReadFileName, AWordListWithoutMarksJoinsNothing) {
  CommandWords list;
  split_command_words("LOAD examples/sort", list);
  std::array<char*, MAX_COMMAND_WORDS + 1> copy = list.words;
  std::string name;
  EXPECT_EQ(read_file_name(list.count, copy.data(), 1, name), 2);
  EXPECT_EQ(name, "examples");
}

TEST(QualifierWordsEnd, StopsAtTheFirstWordInDoubleQuotes) {
  const struct {
    const char* line;
    int16_t end;
  } cases[] = {
      {"LOAD /FAST prog", 3},    // no quoted word: all of them
      {"LOAD /FAST \"/x\"", 2},  // a quoted absolute path is a file name
      {"LOAD \"/x\" /FAST", 1},  // even before a qualifier
      {"LOAD 'x' /FAST", 3},     // single quotes are kept in the word: not a path
      {"\"LOAD\" /F", 2},        // the command word is never looked at
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandWords list;
    split_command_words(c.line, list);
    EXPECT_EQ(qualifier_words_end(list.count, list.words.data()), c.end);
  }
}

}  // namespace
