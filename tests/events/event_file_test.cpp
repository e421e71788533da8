// ESAVE and the event files LOAD reads: the file format on disk, the
// extension rule, failures that keep the old file, and files with garbage,
// truncated lines and many events.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "events/event_line.h"
#include "tests/events/event_fixture.h"

namespace {

// Drives ESAVE and LOAD through the command handlers and checks what they leave on the screen, in
// the scratch directory and in the event table. A test sets up events with EVENT commands or
// writes a file by hand, runs the command, then compares whole texts, so a changed column or an
// extra message fails. Commands take names relative to the scratch directory, which the fixture
// makes current, while read_file and write_file reach the same files by full path.
class EventFileTest : public EventTest {
 protected:
  // A file that cannot be opened reads as an empty string, so comparing two files proves something
  // only once one of them was checked against known text.
  std::string read_file(const std::string& name) {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream closes when the function returns, so the text is complete on disk before a LOAD
  // reads it.
  void write_file(const std::string& name, const std::string& text) {
    std::ofstream out(path(name));
    out << text;
  }
  // The ESHOW listing without the numbers, which a reload gives anew.
  std::string listing_without_numbers() {
    std::string text = output_of("ESHOW");
    std::string out;
    std::istringstream lines(text);
    // Cuts "&", four number columns and a blank: "&1    $$.LOOP" becomes "$$.LOOP". An empty line
    // is fine here, as line[0] is then the terminating NUL.
    for (std::string line; std::getline(lines, line);) out += (line[0] == '&' ? line.substr(6) : line) + "\n";
    return out;
  }
  int files_in_dir() {
    int n = 0;
    // Subdirectories count as one entry and are not entered.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }
};

TEST_F(EventFileTest, EsaveWritesTheFileColumnsWithAHeaderBeforeEvery22Events) {
  ASSERT_EQ(run("EVENT LOOP ADDRESS = 1000 10FF STATUS = IA"), 1);
  EXPECT_EQ(run("ESAVE SET1"), 1);
  EXPECT_EQ(read_file("SET1.evt"),
            std::string(event_file_header()) +
                "&1    $$.LOOP                  -- 001000,0010FF  IA ---- ----    1  --  -- - - - - -\n");
  EXPECT_EQ(run("ESAVE SET1.DAT"), 1);
  EXPECT_EQ(read_file("SET1.DAT"), read_file("SET1.evt")) << "a name with an extension is kept";
  ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
  // LOOP selects the events to save. It is the only event so far, so the file must equal the full
  // save.
  EXPECT_EQ(run("ESAVE sub/SET1 LOOP"), 1) << "a path with \"/\" is one file name";
  EXPECT_EQ(read_file("sub/SET1.evt"), read_file("SET1.evt"));
  // Adds 22 events to LOOP, making 23, the smallest number that needs a second header. The digits
  // 2002 to 2044 are read as hexadecimal, and the addresses stay distinct.
  for (int i = 1; i < 23; ++i) ASSERT_EQ(run("EVENT ADDRESS = " + std::to_string(2000 + 2 * i)), 1);
  EXPECT_EQ(run("ESAVE SET23"), 1);
  const std::string text = read_file("SET23.evt");
  size_t headers = 0;
  for (size_t at = text.find(" No."); at != std::string::npos; at = text.find(" No.", at + 1)) ++headers;
  EXPECT_EQ(headers, 2u);
  // The first header stands at position 0, so a search from 1 finds the second.
  const size_t second = text.find(" No.", 1);
  size_t events_before = 0;
  // Searching for "\n&" counts only an "&" that begins a line. The newline closing the first
  // header makes the first event count too.
  for (size_t at = text.find("\n&"); at != std::string::npos && at < second; at = text.find("\n&", at + 1))
    ++events_before;
  EXPECT_EQ(events_before, 22u) << "the second header follows the 22nd event line";
  EXPECT_EQ(text.substr(second + std::string(event_file_header()).size(), 3), "&23");
}

// All cases run against the same OLD.evt, so damage done by one refusal also shows in the cases
// after it.
TEST_F(EventFileTest, EsaveRefusalsAndFailuresKeepTheOldFile) {
  ASSERT_EQ(run("EVENT A ADDRESS = 1000"), 1);
  ASSERT_EQ(run("ESAVE OLD"), 1);
  const std::string old = read_file("OLD.evt");
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"ESAVE", "EMU : Syntax error - Re-enter command.\n"},
      {"ESAVE \"\"", "EMU : Syntax error - Re-enter command.\n"},
      {"ESAVE OLD A B C", "EMU : Syntax error - Re-enter command.\n"},
      {"ESAVE /Q OLD", "EMU : Qualifier \"Q\" is incorrect - Check syntax.\n"},
      {"ESAVE OLD NOSUCH", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"ESAVE /BREAK OLD", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"ESAVE OLD A* +1", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"ESAVE OLD 3000 1000", "EMU : Parameter error. \"3000\" is greater than \"1000\" - Swap or revise.\n"},
      {"ESAVE \"nodir/OLD\"", "EMU : Unable to open file - Check file name,mode,etc.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(output_of(c.line), c.message);
    EXPECT_EQ(read_file("OLD.evt"), old);
    // The one entry is OLD.evt itself.
    EXPECT_EQ(files_in_dir(), 1) << "no file and no temporary file was left behind";
  }
  // A name that a directory holds cannot be written: nothing is created
  // and the directory stays.
  ASSERT_EQ(mkdir(path("BUSY.evt").c_str(), 0755), 0);
  EXPECT_EQ(output_of("ESAVE BUSY"), "EMU : Unable to open file - Check file name,mode,etc.\n");
  // The word struct is needed because stat is also the name of the function called next.
  struct stat st {};
  ASSERT_EQ(stat(path("BUSY.evt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The two entries are OLD.evt and the directory BUSY.evt.
  EXPECT_EQ(files_in_dir(), 2);
}

TEST_F(EventFileTest, EsaveThenLoadGivesTheSameEventsAndUses) {
  for (const char* line : {"EVENT LOOP ADDRESS = 1000 10FF STATUS = IA",
                           "EVENT ADDRESS = 12X4 STATUS = MR SIZE = WORD DATA = 10 20 COUNT = 7",
                           "EVENT BYTES ADDRESS = SP:2000 +10 SIZE = BYTE DATA = 41 5A EXTERNAL = HI",
                           "EVENT S1 ADDRESS = 5000 SEQUENTIAL = $1", "BREAK LOOP", "TRIGGER BYTES"})
    ASSERT_EQ(run(line), 1) << line;
  const std::string before = listing_without_numbers();
  ASSERT_EQ(run("ESAVE SET"), 1);
  // Empties the table, so whatever is listed after the load can only come from the file.
  ASSERT_EQ(run("EDELETE *"), 1);
  EXPECT_FALSE(any_channel_in_use());
  EXPECT_EQ(output_of("LOAD \"\" SET"), "Loading Event File \"SET.evt\"\nCompleted Loading\n");
  EXPECT_EQ(listing_without_numbers(), before);
  // The uses are programmed again at the end of the load.
  EXPECT_EQ(channels_used(), 3) << "break, trigger and the sequence-only use";
  SymbolEntry* loop = event("LOOP");
  ASSERT_NE(loop, nullptr);
  int breaks = 0;
  // Exactly one break entry shows that the load programmed the use and did not enter it twice.
  for (int8_t use : loop->channel_uses) breaks += use == CHANNEL_BREAK ? 1 : 0;
  EXPECT_EQ(breaks, 1);
  // Loading the same file again replaces the events and keeps their numbers.
  const uint16_t number = loop->number;
  ASSERT_EQ(run("LOAD \"\" SET"), 1);
  // Still four events: the second load matched them to the existing ones instead of adding
  // duplicates.
  EXPECT_EQ(symbol_count(), 4u);
  EXPECT_EQ(event("LOOP")->number, number);
  EXPECT_EQ(channels_used(), 3);
}

TEST_F(EventFileTest, GarbageAndTruncatedLinesAreReportedAndTheRestLoads) {
  // Three lines are reported: TRUNC for its absent fields, BADKEY for QQ, and the bare "&". The
  // header, the garbage, the blank line and 1BAD are passed over silently. LAST has no newline
  // behind it and must still load.
  write_file("MIXED.evt",
             std::string(event_file_header()) +
                 "&1    $$.GOOD                  -- 001000  -- ---- ----    1  --  -- * - - - -\n"
                 "garbage that is no event line\n"
                 "\n"
                 "&2    $$.TRUNC                 -- 001000  --\n"
                 "&3    1BAD                     -- 002000  -- ---- ----    1  --  -- - - - - -\n"
                 "&4    $$.BADKEY                QQ 002000  -- ---- ----    1  --  -- - - - - -\n"
                 "&\n"
                 "&5    $$.ALSO                  -- 003000  MW BYTE 41,42    2  --  -- - - - - *\n"
                 "&6    $$.LAST                  -- 004000  -- ---- ----    1  --  -- - - - - -");
  EXPECT_EQ(output_of("LOAD \"\" MIXED"),
            "Loading Event File \"MIXED.evt\"\n"
            "EMU : Syntax error - Re-enter command.\n"
            "EMU : No such parameter \"QQ\" - Check syntax.\n"
            "EMU : Syntax error - Re-enter command.\n"
            "Completed Loading\n");
  std::string names;
  // The walk expects the good events in file order, and shows that a refused line leaves no
  // half-filled event behind.
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) names += std::string(e->name) + " ";
  EXPECT_EQ(names, "GOOD ALSO LAST ");
  EXPECT_EQ(event("GOOD")->break_use, 1);
  EXPECT_EQ(event("ALSO")->trigger, 1);
}

TEST_F(EventFileTest, EventLinesInsideAnObjectFileAreEntered) {
  // The S1 record puts four zero bytes at 0400; its checksum F4 is the complement of 07 + 04. The
  // S9 record gives the start address 0400. The event line between them must disturb neither.
  write_file("PROG.abs",
             "S107040000000000F4\n"
             "&1    $$.INSIDE                -- 000400  -- ---- ----    1  --  -- * - - - -\n"
             "S9030400F8\n");
  EXPECT_EQ(output_of("LOAD PROG"),
            "Loading Object File \"PROG.abs\"\nCompleted Loading. Start Address: SP:000400\n");
  ASSERT_NE(event("INSIDE"), nullptr);
  EXPECT_EQ(event("INSIDE")->break_use, 1);
  EXPECT_EQ(channels_used(), 1);
}

TEST_F(EventFileTest, TenThousandEventsLoadAndProgram) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    char line[128];
    // The format has to match ESAVE's columns exactly, since the saved file is compared with this
    // text. Addresses run from 010000 to 014E1E. The first hundred events, up to 0100C6, are
    // breaks with equal fields in one 64 KB page, so they can share a channel.
    std::snprintf(line, sizeof line, "&%-4d $$.E%-20d -- %06X  MW ---- ----    1  --  -- %c - - - -\n", i + 1,
                  i, 0x10000 + 2 * i, i < 100 ? '*' : '-');
    // Headers fall before events 1, 23, 45 and so on, where ESAVE puts them.
    if (i % 22 == 0) text += event_file_header();
    text += line;
  }
  write_file("MANY.evt", text);
  EXPECT_EQ(output_of("LOAD \"\" MANY"), "Loading Event File \"MANY.evt\"\nCompleted Loading\n");
  EXPECT_EQ(symbol_count(), 10000u);
  EXPECT_EQ(channels_used(), 1) << "the hundred breaks share one channel";
  EXPECT_EQ(g_channels.channel[0].references, 100);
  ASSERT_EQ(run("ESAVE BACK"), 1);
  EXPECT_EQ(read_file("BACK.evt"), text) << "written back as it was read";
}

}  // namespace
