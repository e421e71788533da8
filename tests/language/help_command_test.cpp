// HElp on the delivered help file and on broken ones.
#include <cctype>
#include <fstream>
#include <string>

#include "shell/keywords.h"
#include "shell/state.h"
#include "tests/language/session_fixture.h"

namespace {

// Points the shell at the delivered help file for each test. A test that needs other text writes
// its own file into the scratch directory, which is searched before the PATH, or changes
// program_name.
class HelpCommandTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // HElp derives the name of its file from this, so another value here makes it look for another
    // file.
    shell.program_name = "kev68k";
    shell.saved_path = KEV_SOURCE_DIR "/data";  // data/kev68k.hlp, found on the PATH
  }
  // Writes a help file into the current (scratch) directory, where it is
  // found before the one on the PATH.
  static void write_help_file(const std::string& text) {
    // Binary mode writes the text byte for byte. The stream closes when the function returns, so
    // the file is complete before a HELP command opens it.
    std::ofstream out("kev68k.hlp", std::ios::binary);
    out << text;
  }
  // The name a topic is shown under: the first word of its COMMAND: line.
  std::string topic_shown(const std::string& topic) {
    run("HELP " + topic);
    std::string screen = take_screen();
    const std::string heading = "\nCOMMAND:   ";
    // The unexpected screen becomes part of the result, so a failed comparison prints the message
    // that HELP gave instead of a topic.
    if (screen.compare(0, heading.size(), heading) != 0) return "(no topic: " + screen + ")";
    // The search starts behind the heading. With "\nCOMMAND:   SYMLEN - sets" the heading is 12
    // characters long and the " - " is found at 18, which leaves the 6 characters "SYMLEN".
    size_t end = screen.find(" - ", heading.size());
    return end == std::string::npos ? "(no name)" : screen.substr(heading.size(), end - heading.size());
  }
  static std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
};

TEST_F(HelpCommandTest, EveryCommandOfBothTablesHasItsTopic) {
  int topics = 0;
  // The two tables end differently: this one at a row whose id is 0, the target table below at a
  // row without a name.
  for (const HostKeywordEntry* e = host_command_table; e->id != 0; ++e) {
    SCOPED_TRACE(e->name);
    // Host names carry their shortest form in capitals and must be raised to upper case before the
    // comparison; target names are compared as they stand.
    EXPECT_EQ(topic_shown(e->name), upper(e->name));
    ++topics;
  }
  for (const KeywordEntry* e = ice_command_table; e->name; ++e) {
    SCOPED_TRACE(e->name);
    EXPECT_EQ(topic_shown(e->name), e->name);
    ++topics;
  }
  // Without this count a table that ended too early would pass, because its loop would check fewer
  // rows or none. A command added to either table changes the sum.
  EXPECT_EQ(topics, 53 + 41);  // every row of both tables was walked
}

TEST_F(HelpCommandTest, TheShortestFormOfACommandFindsTheTopicOfTheCommandItRuns) {
  // A host command's shortest form is its capitals, a target command's its
  // minimum; the help shown is that of the command the word would run.
  auto runs = [](const std::string& word) -> std::string {
    int16_t id = 0, count = 0;
    // The host table is asked first, and an id of 0 sends the word on to the target table. A word
    // that neither table knows gives an empty string.
    lookup_host_command(word.c_str(), host_command_table, id, count);
    if (id != 0) return upper(host_command_name(id));
    const char* name = ice_command_name(lookup_keyword(word.c_str(), ice_command_table));
    return name ? name : "";
  };
  for (const HostKeywordEntry* e = host_command_table; e->id != 0; ++e) {
    std::string shortest;
    // The shortest form stops at the first lower-case letter, so HElp gives "HE". Characters that
    // are not letters, such as "$", stay in it.
    for (const char* p = e->name; *p && !std::islower(static_cast<unsigned char>(*p)); ++p) shortest += *p;
    SCOPED_TRACE(shortest);
    // The expected topic comes from the lookup and not from e->name, since a short form may fit
    // more than one command and the help must agree with the one that would run.
    EXPECT_EQ(topic_shown(shortest), runs(shortest));
  }
  for (const KeywordEntry* e = ice_command_table; e->name; ++e) {
    std::string shortest(e->name, static_cast<size_t>(e->minimum));
    SCOPED_TRACE(shortest);
    EXPECT_EQ(topic_shown(shortest), runs(shortest));
  }
}

TEST_F(HelpCommandTest, ShowsATopicUnderItsHeadings) {
  run("HELP SYM");
  EXPECT_EQ(take_screen(),
            "\n"
            "COMMAND:   SYMLEN - sets how many characters of a symbol name the listings show\n"
            "           in their symbol column (0 to 31; larger values become 31). Without a\n"
            "           number it shows the setting.\n"
            "\n"
            "SYNTAX:    SYMlen [n]\n"
            "           SYMlen           shows \"SYMBOL_NAME LENGTH: n\"\n"
            "           SYMlen 20        symbol columns 20 characters wide\n"
            "\n");
  for (const char* topic : {"SYML", "symlen", "SYMLEN"}) {
    SCOPED_TRACE(topic);
    EXPECT_EQ(topic_shown(topic), "SYMLEN");
  }
}

TEST_F(HelpCommandTest, WithoutATopicShowsTheGeneralText) {
  run("HELP");
  std::string screen = take_screen();
  // rfind with position 0 can match at the start alone, so this checks that the screen begins with
  // the title.
  EXPECT_EQ(screen.rfind("KEV Symbolic Debug Package - on-line help\n", 0), 0u) << screen;
  EXPECT_EQ(screen.find("COMMAND:"), std::string::npos);
  EXPECT_NE(screen.find("HElp KEYS"), std::string::npos);
}

TEST_F(HelpCommandTest, RefusesTopicsNotInTheIndex) {
  // "SY" is shorter than the capitals of SYMlen, "end" is the line that closes the index and no
  // topic, and "DUMPS" is longer than the name it starts with.
  for (const char* line : {"HELP SY", "HELP NOSUCH", "HELP end", "HELP DUMPS"}) {
    SCOPED_TRACE(line);
    run(line);
    EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  }
  run("HELP " + std::string(300, 'A'));  // more words than HElp takes
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("HELP DUMP MAP");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(HelpCommandTest, WithoutAHelpFileSaysSo) {
  shell.program_name = "nohelp";  // nohelp.HLP is nowhere
  run("HELP");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
  run("HELP DUMP");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
}

TEST_F(HelpCommandTest, ABrokenHelpFileGivesAReadError) {
  const struct {
    const char* why;
    const char* text;
    const char* line;
    const char* screen;
  } cases[] = {
      {"the last section lacks its separator", "Dump\nend\n\\\\\ngeneral\n\\\\\nDUMP - x\n%\nDUMP\n",
       "HELP DUMP", "KEV : File read error.\n"},
      {"the general text lacks its separator", "Dump\nend\n\\\\\ngeneral\n", "HELP",
       "KEV : File read error.\n"},
      {"a file cut inside the index", "Dump\nSYM", "HELP X", "KEV : File read error.\n"},
      {"an empty file", "", "HELP DUMP", "KEV : File read error.\n"},
      {"the sections end early", "Dump\nMAp\nend\n\\\\\ngeneral\n\\\\\nDUMP - x\n\\\\\n", "HELP MAP",
       "KEV : File read error.\n"},
      {"the sections before it are whole", "Dump\nMAp\nend\n\\\\\ngeneral\n\\\\\nDUMP - x\n\\\\\n", "HELP D",
       "\nCOMMAND:   DUMP - x\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case overwrites the file of the case before, so no text is left over from it.
    write_help_file(c.text);
    run(c.line);
    EXPECT_EQ(take_screen(), c.screen);
  }
}

TEST_F(HelpCommandTest, TheHelpFileIsFoundWithoutRegardToCase) {
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // HELP reads it.
  std::ofstream("KEV68K.HLP", std::ios::binary) << "Dump\nend\n\\\\\nhere\n\\\\\nDUMP - x\n\\\\\n";
  run("HELP");
  EXPECT_EQ(take_screen(), "here\n");
}

TEST_F(HelpCommandTest, HelpOutputFollowsTheEchoModeAndGoesToTheLog) {
  run("LOG l");
  run("ECHO LOG");
  run("HELP $$WREF");
  EXPECT_EQ(take_screen(), "");
  run("ECHO ON");
  run("NOLOG");
  // Throws away whatever the two commands above put on the screen; the check below looks at the
  // log file alone.
  take_screen();
  EXPECT_NE(file_text("l.log").find("COMMAND:   $$WREF - "), std::string::npos);
}

}  // namespace
