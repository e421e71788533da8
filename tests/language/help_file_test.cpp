/*
 * Checks the help file reader on files held in memory: matching a typed topic against an index
 * line, reading a section into a buffer, and laying a section out for the screen. A help file is
 * an index closed by "end" or an empty line, then the general text, then one section for each
 * index line in the same order, with a "\\" separator after each part. Reading a topic therefore
 * depends on its position in the index, and the tests break that chain at different points to tell
 * "not found" from a read error. Reading moves the stream, so each read gets a new MemoryFile.
 */
#include "language/help_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A help file in memory.
struct MemoryFile {
  // The stream reads straight out of this string, so the string must outlive it and stay unchanged
  // while it is open. The object must not be copied either, because both destructors would close
  // the same stream.
  std::string text;
  FILE* file;
  // The length is given without the terminating NUL, so the file ends exactly where the text does.
  explicit MemoryFile(std::string t) : text(std::move(t)) { file = fmemopen(text.data(), text.size(), "r"); }
  ~MemoryFile() {
    if (file) std::fclose(file);
  }
};

using Buffer = std::array<char, HELP_BUFFER_SIZE>;

// The fourth index line, ":", belongs to the fourth section after the general text, the one about
// labels. Adding or moving an index line means doing the same with its section. The single
// backslash in the general text shows that one alone does not end a section.
const char* const SMALL_FILE =
    "SYMlen\n"
    "$$EShow\n"
    "Dump\n"
    ":\n"
    "end\n"
    "\\\\\n"
    "General help.\n"
    "A \\n is plain text.\n"
    "\\\\\n"
    "SYMLEN sets the width.\n"
    "%\n"
    "SYMlen [n]\n"
    "\\\\\n"
    "$$ESHOW shows one entry.\n"
    "%\n"
    "$$ESHOW [name]\n"
    "\\\\\n"
    "DUMP shows memory.\n"
    "It has two lines.\n"
    "%\n"
    "DUMP [start [end]]\n"
    "\\\\\n"
    "A label line.\n"
    "%\n"
    ":name\n"
    "\\\\\n";

TEST(HelpFile, TopicsMatchTheCapitalsOfAnIndexLine) {
  const struct {
    const char* line;
    const char* topic;
    bool match;
  } cases[] = {
      {"SYMlen", "SYM", true},     // the capitals alone
      {"SYMlen", "SYML", true},    // and more of the name
      {"SYMlen", "SYMLEN", true},  // the whole name
      {"SYMlen", "symlen", true},  // in any case
      {"SYMlen", "sYmL", true},
      {"SYMlen", "SY", false},       // fewer than the capitals
      {"SYMlen", "SYMX", false},     // a character the name does not have
      {"SYMlen", "SYMLENX", false},  // longer than the name
      {"SYMlen", "", false},         // nothing typed
      {"SYMlen", "SYM,", true},      // a comma ends the topic
      {"SYMlen", "SYM.X", false},    // "." belongs to a topic name
      {"$$EShow", "$$ES", true},     // "$" must be typed like a capital
      {"$$EShow", "$$E", false},
      {"$$EShow", "ESHOW", false},
      {"Dump", "D", true},
      {"Dump", "DUMPS", false},
      {":", ":", true},
      {"HElp", "HELP", true},
      {"HElp", "H", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.topic);
    // The capitals set the minimum and the full name the maximum: for SYMlen a topic needs at
    // least 3 matching characters and may have up to 6.
    EXPECT_EQ(help_topic_matches(c.line, c.topic), c.match);
  }
}

TEST(HelpFile, FindsTheSectionOfATopic) {
  const struct {
    const char* topic;
    const char* section;
  } cases[] = {
      {"SYM", "SYMLEN sets the width.\n%\nSYMlen [n]\n"},
      {"$$ESHOW", "$$ESHOW shows one entry.\n%\n$$ESHOW [name]\n"},
      {"d", "DUMP shows memory.\nIt has two lines.\n%\nDUMP [start [end]]\n"},
      {":", "A label line.\n%\n:name\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    MemoryFile f(SMALL_FILE);
    Buffer buffer;
    // The topic "d" matches the third index line, so the reader has to pass the general text and
    // two topic sections to reach the DUMP section.
    ASSERT_EQ(help_read_topic(f.file, c.topic, buffer.data()), HELP_OK);
    // The "%" line between description and syntax stays in the buffer for help_topic_lines to
    // split on, while the closing separator is removed.
    EXPECT_STREQ(buffer.data(), c.section);
  }
}

TEST(HelpFile, GeneralHelpIsTheFirstSectionAfterTheIndex) {
  MemoryFile f(SMALL_FILE);
  Buffer buffer;
  ASSERT_EQ(help_read_general(f.file, buffer.data()), HELP_OK);
  EXPECT_STREQ(buffer.data(), "General help.\nA \\n is plain text.\n");
  // The lines keep their line feeds, and the backslash followed by "n" stays two characters.
  EXPECT_EQ(help_text_lines(buffer.data()),
            (std::vector<std::string>{"General help.\n", "A \\n is plain text.\n"}));
}

TEST(HelpFile, ATopicNotInTheIndexIsNotFound) {
  for (const char* topic : {"SY", "NOSUCH", "end", ""}) {
    SCOPED_TRACE(topic);
    MemoryFile f(SMALL_FILE);
    Buffer buffer;
    EXPECT_EQ(help_read_topic(f.file, topic, buffer.data()), HELP_NOT_FOUND);
  }
  // An empty line ends the index as "end" does.
  MemoryFile f("Dump\n\nSYMlen\n\\\\\nx\\\\\ny\\\\\nz\\\\\n");
  Buffer buffer;
  // SYMlen stands behind the empty line here, so it is no longer part of the index although the
  // file contains it.
  EXPECT_EQ(help_read_topic(f.file, "SYMLEN", buffer.data()), HELP_NOT_FOUND);
}

TEST(HelpFile, AFileThatEndsInsideOrBeforeASectionIsAReadError) {
  const struct {
    const char* why;
    const char* text;
    const char* topic;  // nullptr: the general help
  } cases[] = {
      {"the last section lacks its separator", "Dump\nend\n\\\\\ngeneral\n\\\\\nDUMP\n%\nDUMP x\n", "DUMP"},
      {"a section lacks its separator", "Dump\nend\n\\\\\ngeneral\n", nullptr},
      {"the sections stop early", "Dump\nSYMlen\nend\n\\\\\ngeneral\n\\\\\nDUMP\n\\\\\n", "SYM"},
      {"no separator after the index", "Dump\nend\n", nullptr},
      {"the index has no end", "Dump\nSYMlen", "NOSUCH"},
      {"an empty file", "", "DUMP"},
      {"a lone backslash before the end", "Dump\nend\n\\\\\ngeneral\\", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryFile f(c.text);
    Buffer buffer;
    // A null topic selects the general help, which lets both readers share one table of broken
    // files.
    HelpStatus s =
        c.topic ? help_read_topic(f.file, c.topic, buffer.data()) : help_read_general(f.file, buffer.data());
    // In the case where the sections stop early, SYM is found as the second index line but the
    // file holds one topic section. That is a damaged file and not an unknown topic, so the status
    // must differ from HELP_NOT_FOUND.
    EXPECT_EQ(s, HELP_READ_ERROR);
  }
}

TEST(HelpFile, ASectionKeepsAtMost4999Characters) {
  std::string body(6000, 'x');
  // The separator follows the last "x" directly, so it has to be recognised in the middle of a
  // line too.
  MemoryFile f("Dump\nend\n\\\\\n" + body + "\\\\\n");
  Buffer buffer;
  ASSERT_EQ(help_read_general(f.file, buffer.data()), HELP_OK);
  // The 1001 characters beyond the limit are dropped and the status is still HELP_OK: an overlong
  // section is cut, not refused.
  EXPECT_EQ(std::string(buffer.data()), std::string(HELP_SECTION_MAX, 'x'));
}

TEST(HelpFile, CarriageReturnsAreDropped) {
  // The separators and the "end" line carry carriage returns as well, so these must be gone before
  // the reader compares them.
  MemoryFile f("Dump\r\nend\r\n\\\\\r\ngeneral\r\n\\\\\r\nDUMP\r\n%\r\nDUMP x\r\n\\\\\r\n");
  Buffer buffer;
  ASSERT_EQ(help_read_topic(f.file, "DUMP", buffer.data()), HELP_OK);
  EXPECT_STREQ(buffer.data(), "DUMP\n%\nDUMP x\n");
}

TEST(HelpFile, ATopicIsShownUnderItsHeadings) {
  const std::vector<std::string> expected = {
      "\n",
      "COMMAND:   DUMP shows memory.\n",
      "           It has two lines.\n",
      "\n",
      "\n",
      "SYNTAX:    DUMP [start [end]]\n",
      "\n",
  };
  // The empty line in front of "%" is kept without indentation, and a further one closes the part,
  // which gives two in a row before SYNTAX. Other continuation lines are indented by 11 blanks,
  // the width of a heading.
  EXPECT_EQ(help_topic_lines("DUMP shows memory.\nIt has two lines.\n\n%\nDUMP [start [end]]\n"), expected);
  // A part without its closing line end, and a third part under no heading.
  EXPECT_EQ(help_topic_lines("A\n%\nB\n%\nC"),
            (std::vector<std::string>{"\n", "COMMAND:   A\n", "\n", "SYNTAX:    B\n", "\n", "           C\n",
                                      "\n"}));
}

}  // namespace
