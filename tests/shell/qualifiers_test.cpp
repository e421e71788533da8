#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/qualifiers.h"
#include "shell/tokenizer.h"

namespace {

enum : int16_t { Q_NONE = -1, Q_BREAK = 1, Q_HISTORY = 2, Q_MULTI = 3 };
const KeywordEntry table[] = {
    {"BREAK", 1, Q_BREAK}, {"HISTORY", 1, Q_HISTORY}, {"MULTI", 2, Q_MULTI}, {nullptr, 0, Q_NONE}};

struct Read {
  int16_t next;
  std::vector<int16_t> ids;
  std::string error;
  int16_t unknown_at;
};

Read read(const char* line, int16_t first = 1) {
  CommandWords list;
  list.count = split_command_words(line, list.words.data(), MAX_COMMAND_WORDS, list.buffer.data());
  QualifierIds found;
  Read r;
  r.next = read_qualifiers(list.count, list.words.data(), first, table, found);
  r.ids.assign(found.ids.begin(), found.ids.begin() + found.count);
  if (r.next == 0) r.error = error_text();
  r.unknown_at = found.unknown_at;
  return r;
}

TEST(ReadQualifiers, ReadsTheRunOfQualifierWordsInOrder) {
  const struct {
    const char* line;
    int16_t next;
    std::vector<int16_t> ids;
  } cases[] = {
      {"ESHOW", 1, {}},                               // no words at all
      {"ESHOW NAME", 1, {}},                          // a plain word ends the run at once
      {"ESHOW/B", 2, {Q_BREAK}},                      // no blank needed before the "/"
      {"ESHOW /MU/H NAME", 3, {Q_MULTI, Q_HISTORY}},  // kept in written order
      {"ESHOW /B NAME /H", 2, {Q_BREAK}},             // a later qualifier is no longer in the run
      {"ESHOW \"/home/x.abs\"", 1, {}},               // a quoted path with a second "/" is a plain word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line);
    EXPECT_EQ(r.next, c.next);
    EXPECT_EQ(r.ids, c.ids);
  }
  Read later = read("HISTORY 40 /B", 2);
  EXPECT_EQ(later.next, 3);
  EXPECT_EQ(later.ids, std::vector<int16_t>{Q_BREAK});
}

TEST(ReadQualifiers, AnUnknownWordFailsWithItsNameWithoutTheSlash) {
  const struct {
    const char* line;
    const char* error;
    int16_t unknown_at;  // the index of the word at fault, for the handler's report
  } cases[] = {
      {"ESHOW /X", "Qualifier \"X\" is incorrect - Check syntax.\n", 1},
      {"ESHOW /B/M", "Qualifier \"M\" is incorrect - Check syntax.\n", 2},  // below the minimum of MULTI
      {"ESHOW /BREAKS", "Qualifier \"BREAKS\" is incorrect - Check syntax.\n", 1},
      {"ESHOW /", "Qualifier \"\" is incorrect - Check syntax.\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line);
    EXPECT_EQ(r.next, 0);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.unknown_at, c.unknown_at);
  }
}

}  // namespace
