// BAtch: finding the file, the level it runs on, its prompt and messages,
// nesting, and the variables substituted into its lines.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "language/file_names.h"
#include "language/variables.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// Runs BATCH command lines through the fixture and checks the words that reach a target command as
// well as the text on the screen. recording_dump takes the place of the ICE_DUMP handler and
// appends its arguments to dumps, so a test sees a line as it is after substitution. The fixture
// writes batch files into a fresh temporary directory; batch() handles the starting line and then
// runs the levels, after which dumps and the screen can be compared. The tests share dumps, so
// SetUp has to empty it.
std::vector<std::vector<std::string>> dumps;
// Counting starts at 1 to leave out the command word: DUMP 7 is kept as {"7"}. A bare DUMP still
// adds an empty entry, so dumps.size() is the number of calls.
int16_t recording_dump(int16_t count, char** words) {
  std::vector<std::string> w;
  for (int i = 1; i < count; ++i) w.push_back(words[i]);
  dumps.push_back(w);
  return 1;
}

class BatchCommandTest : public LanguageTest {
 protected:
  std::string dir;

  void SetUp() override {
    LanguageTest::SetUp();
    dumps.clear();
    install_target_handler(ICE_DUMP, recording_dump);
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/kevbatchXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    LanguageTest::TearDown();
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // EXPECT is used because ASSERT macros need a function that returns void. The test therefore
  // goes on after a failed open, and the if keeps the null stream away from fwrite.
  std::string write_file(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
  void batch(const std::string& line) {
    run(line);
    run_levels();
  }
};

TEST_F(BatchCommandTest, DefaultExtensionAndPromptName) {
  struct Case {
    const char* name;
    const char* with_extension;
    const char* prompt;
  } cases[] = {
      {"job", "job.cmd", "job"},
      {"job.txt", "job.txt", "job"},
      {"a.b.c", "a.b.c", "a"},
      {"dir.d/job", "dir.d/job.cmd", "dir.d/job"},  // a "." in a directory is not an extension
      {"dir\\job", "dir\\job.cmd", "dir\\job"},
      {"./job.cmd", "./job.cmd", "./job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_default_extension(c.name, ".cmd"), c.with_extension);
    // The name goes in with its extension, so an added .cmd has to come off again: job, job.cmd,
    // job. The cut is at the first dot of the last path part, which is why a.b.c gives a.
    EXPECT_EQ(batch_prompt_name(with_default_extension(c.name, ".cmd")), c.prompt);
  }
}

TEST_F(BatchCommandTest, RunsTheFileWithPromptEchoAndCompletion) {
  write_file("job.cmd", "DUMP 1\nREM two\n");
  batch("BAT " + dir + "/job");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(take_screen(),
            dir + "/job>DUMP 1\n" + dir + "/job>REM two\nBatch file " + dir + "/job completed.\n");
  // The file's own prompt lasts as long as its level; afterwards the keyboard prompt is back.
  EXPECT_EQ(shell.prompt_name, "KEV");
}

TEST_F(BatchCommandTest, EchoOffIsTheFileOwnAndEndsWithIt) {
  write_file("quiet.cmd", "ECHO OFF\nDUMP 1\n");
  batch("BATCH " + dir + "/quiet.cmd");
  EXPECT_EQ(dumps.size(), 1u);
  EXPECT_EQ(take_screen(), "") << "ECHO OFF is not shown, and the end is silent";
  EXPECT_EQ(shell.echo_mode, ECHO_ON);
}

TEST_F(BatchCommandTest, NamesInQuotesAndAlongThePath) {
  write_file("with blank.cmd", "ECHO OFF\nDUMP q\n");
  batch("BA \"" + dir + "/with blank\"");
  write_file("onpath.cmd", "ECHO OFF\nDUMP p\n");
  // The first entry does not exist, so the search has to pass over it to reach dir.
  shell.saved_path = "/nonexistent:" + dir;
  batch("BAT onpath");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n") << "without PATH the name is opened as given";
  batch("BAT onpath path");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0][0], "q");
  EXPECT_EQ(dumps[1][0], "p");
  EXPECT_EQ(take_screen(), "");
}

TEST_F(BatchCommandTest, Refusals) {
  batch("BAT");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  // An empty name in quotes counts as no name: it gives the parameter error, not the open error.
  batch("BAT \"\"");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  batch("BAT " + dir + "/missing");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
}

TEST_F(BatchCommandTest, AnEleventhBatchFileIsRefusedAndTheTenthGoesOn) {
  // Each level starts the next one, then notes its level.
  write_file("deep.cmd", "ECHO OFF\nBAT " + dir + "/deep\nLET @@1 = @@1 + 1\nDUMP @@1\n");
  batch("BAT " + dir + "/deep");
  EXPECT_EQ(take_screen(), "KEV : Maximum nesting of batchfiles reached.\n");
  EXPECT_EQ(dumps.size(), 10u);
  // The counter is a global variable because each level has its own @1. The tenth level resumes
  // first and makes it 1, the outermost resumes last and makes it 10.
  EXPECT_EQ(number_variable(GLOBAL_BANK, 1), 10);
  EXPECT_EQ(sources.batch_depth, 0);
}

TEST_F(BatchCommandTest, VariablesAreSubstitutedIntoTheLines) {
  write_file(
      "vars.cmd",
      "ECHO OFF\nLET @1 = 255\nLET !1 = \"hello\"\nLET !2 = \"DUMP 7\"\nDUMP @1 !1 @@1\n!2\n!!2\n  !3 x\n");
  batch("BAT " + dir + "/vars");
  ASSERT_EQ(dumps.size(), 2u);
  // Numbers are substituted in hexadecimal: 255 becomes 0ffH, with a 0 in front of the letter, and
  // @@1, which was not set, becomes 00H.
  EXPECT_EQ(dumps[0], (std::vector<std::string>{"0ffH", "hello", "00H"}));
  EXPECT_EQ(dumps[1], (std::vector<std::string>{"7"})) << "a leading !n is replaced by its text";
  // !!2 as a command word is replaced by its empty text and does nothing;
  // a leading !3 is replaced by nothing, leaving x.
  EXPECT_EQ(take_screen(), "EMU : What ?!? - Unknown command  \"x\".\n");
}

TEST_F(BatchCommandTest, BanksBelongToLevelsAndOutliveThem) {
  write_file("inner.cmd", "ECHO OFF\nDUMP @1\nLET @1 = 5\n");
  write_file("outer.cmd", "ECHO OFF\nLET @1 = 3\nBAT " + dir + "/inner\nDUMP @1\n");
  batch("BAT " + dir + "/outer");
  // The second run sets level 1 to 3 again, but inner.cmd reads @1 before its own LET and so finds
  // the 5 from the first run.
  batch("BAT " + dir + "/outer");
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_EQ(dumps[0][0], "00H") << "level 2 starts empty";
  EXPECT_EQ(dumps[1][0], "03H") << "level 1 keeps its own";
  EXPECT_EQ(dumps[2][0], "05H") << "a later file at level 2 sees what the earlier one left";
}

}  // namespace
