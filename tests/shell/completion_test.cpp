// "&" and a symbol number, ended by any other key, become the module and
// name of that symbol in both line editors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/line_editor.h"
#include "shell_fixture.h"
#include "symbols/symbol_table.h"

namespace {

std::vector<std::string> words_seen;
int16_t record_words(int16_t count, char** words) {
  for (int i = 1; i < count; ++i) words_seen.push_back(words[i]);
  return 1;
}

class CompletionTest : public ShellTest {
 protected:
  std::string number;
  void SetUp() override {
    ShellTest::SetUp();
    words_seen.clear();
    install_target_handler(ICE_DUMP, record_words);
    clear_symbol_table();
    SymbolEntry templ;
    templ.start_address = 0x1000;
    SymbolEntry* e = insert_symbol(templ, "MAIN.START");
    ASSERT_NE(e, nullptr);
    number = std::to_string(e->number);
  }
  void TearDown() override {
    clear_symbol_table();
    ShellTest::TearDown();
  }
};

TEST_F(CompletionTest, CommandLineReplacesTheNumberByTheSymbol) {
  session("D &" + number + ",&999 &" + number + "\r");
  // The comma ends the first completion, the blank ends the unknown one and
  // Enter ends the last.
  EXPECT_EQ(words_seen, (std::vector<std::string>{"MAIN.START", "&999", "MAIN.START"}));
}

TEST_F(CompletionTest, BackspaceShortensTheNumberBeingCollected) {
  session("D &" + number + "9\b \r");
  EXPECT_EQ(words_seen, (std::vector<std::string>{"MAIN.START"}));
}

TEST_F(CompletionTest, InputLinesCompleteToo) {
  type("&" + number + "+4\r");
  std::string answer;
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "MAIN.START+4");
}

}  // namespace
