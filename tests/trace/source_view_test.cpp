// The source view: path names, the line printer on awkward files, source
// positions from line-number symbols, and the VIEW command's forms.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "commands/control/source_view.h"
#include "tests/trace/trace_fixture.h"

namespace {

// Checks path naming, the VIEW command and the lookup of source positions on real files. SetUp
// makes a temporary folder the current one, so tests name files relative to it; TearDown leaves it
// before deleting it. A test writes files and enters line symbols, then view() sends a command
// line through run() and returns the captured screen text. Path, extension and colour settings
// last from one view() to the next within a test. TraceSourceTest adds a recorded trace whose
// addresses carry line symbols.
class SourceViewTest : public TraceTest {
 protected:
  std::string dir;
  char previous_dir[4096] = {};

  void SetUp() override {
    TraceTest::SetUp();
    reset_source_view();
    // mkdtemp overwrites the six X in place, so the name must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/kevviewXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_NE(getcwd(previous_dir, sizeof previous_dir), nullptr);
    ASSERT_EQ(chdir(templ), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_dir), 0);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    reset_source_view();
    TraceTest::TearDown();
  }
  // Binary mode keeps CR LF pairs, lone CRs and NUL bytes as given. The stream closes on return,
  // so the text is in the file before the next view() reads it.
  static void write_file(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary);
    out << content;
  }
  // Returns just what this command showed, because run() empties the capture after each call.
  std::string view(const std::string& arguments, int16_t* result = nullptr) {
    return run(view_command, "VIEW " + arguments, result);
  }
  static void line_symbol(const char* name, uint32_t address) {
    SymbolEntry s = program_symbol_template(address);
    insert_symbol(s, name);
  }
};

// Holds twelve lines, two more than VIEW shows by default, so the ten-line limit can be told from
// the end of the file.
const char* const TEN_LINES = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve\n";

TEST_F(SourceViewTest, PathNamesJoinThePathTheNameAndTheExtension) {
  struct Case {
    const char* path;
    const char* extension;
    const char* file;
    const char* expected;
  } cases[] = {
      {".", "c", "sort", "./sort.c"},
      {".", "c", "prog.s", "./prog.s"},  // a name with an extension keeps it
      {"examples", "c", "sort", "examples/sort.c"},
      {"examples/", "c", "sort", "examples/sort.c"},
      {"..\\src", "c", "main", "../src/main.c"},  // either separator
      {".", "c", "sub\\main", "./sub/main.c"},
      {".", "c", "d.x/prog", "./d.x/prog.c"},  // only the last part counts for the "."
      {".", "asm", "main", "./main.asm"},
      {".", "", "main", "./main"},                       // no extension to add
      {"", "c", "main", "main.c"},                       // no path: the current folder
      {"src", "c", "/usr/src/prog", "/usr/src/prog.c"},  // an absolute name stands as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::snprintf(source_view_settings.path.data(), source_view_settings.path.size(), "%s", c.path);
    std::snprintf(source_view_settings.extension.data(), source_view_settings.extension.size(), "%s",
                  c.extension);
    std::array<char, SOURCE_PATH_NAME_MAX> path_name{};
    ASSERT_TRUE(source_path_name(c.file, path_name));
    EXPECT_STREQ(path_name.data(), c.expected);
  }
  std::array<char, SOURCE_PATH_NAME_MAX> path_name{};
  EXPECT_FALSE(source_path_name(std::string(600, 'x').c_str(), path_name));
}

TEST_F(SourceViewTest, ViewShowsTenLinesFromTheFirstOrTheRangeAsked) {
  write_file("main.c", TEN_LINES);
  EXPECT_EQ(view("main 11"), "main #11 : eleven\nmain #12 : twelve\n");
  EXPECT_EQ(view("main 2 +3"), "main #2 : two\nmain #3 : three\nmain #4 : four\n");
  EXPECT_EQ(view("main 3 4"), "main #3 : three\nmain #4 : four\n");
  EXPECT_EQ(view("main 4 3"), "");
  EXPECT_EQ(view("main.c 12 +0"), "");
  EXPECT_EQ(view("main 20"), "");  // the file is shorter than the first line
  const std::string all = view("main");
  EXPECT_EQ(all.substr(0, 15), "main #1 : one\nm");
  EXPECT_EQ(all.substr(all.size() - 15), "main #10 : ten\n");
  EXPECT_EQ(view("main 0 1"), "main #1 : one\n");  // line 0 is taken as the first line
}

TEST_F(SourceViewTest, ViewRefusesBadWordsAsTheCommandsDo) {
  write_file("main.c", TEN_LINES);
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"main 1 2 3", "EMU : Syntax error - Re-enter command.\n"},
      {"main 1 +", "EMU : No such parameter \"+\" - Check syntax.\n"},
      {"/MAGIC", "EMU : Qualifier \"MAGIC\" is incorrect - Check syntax.\n"},
      {"/PATH a b", "EMU : Syntax error - Re-enter command.\n"},
      {"/EXTENTION a b", "EMU : Syntax error - Re-enter command.\n"},
      {"/COLOR MAYBE", "EMU : Qualifier \"MAYBE\" is incorrect - Check syntax.\n"},
      {"/COLOR ON OFF", "EMU : Syntax error - Re-enter command.\n"},
      {"/SYMBOL a 1 2", "EMU : Syntax error - Re-enter command.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    int16_t result = 1;
    EXPECT_EQ(view(c.arguments, &result), c.message);
    EXPECT_EQ(result, 0);
  }
}

// A setting qualifier without a word shows the value; with a word it stores it. Words that are too
// long are cut without an error: 40 letters of path become 31, and "extension" becomes the 7
// letters "extensi".
TEST_F(SourceViewTest, TheSettingsAreShownAndCutToTheirSizes) {
  EXPECT_EQ(view("/PATH"), "View path : .\n");
  EXPECT_EQ(view("/EXTENTION"), "View extention : c\n");
  EXPECT_EQ(view("/COLOR"), "View color     : OFF\n");
  view("/PATH " + std::string(40, 'p'));
  EXPECT_EQ(view("/P"), "View path : " + std::string(31, 'p') + "\n");
  view("/E extension");
  EXPECT_EQ(view("/E"), "View extention : extensi\n");
  view("/C ON");
  EXPECT_EQ(view("/C"), "View color     : ON \n");
}

TEST_F(SourceViewTest, TheExtensionSettingIsAddedToANameWithoutOne) {
  write_file("main.asm", "asm line\n");
  write_file("main.c", "c line\n");
  EXPECT_EQ(view("main 1 1"), "main #1 : c line\n");
  view("/EXTENTION asm");
  EXPECT_EQ(view("main 1 1"), "main #1 : asm line\n");
  EXPECT_EQ(view("main.c 1 1"), "main.c #1 : c line\n");
}

TEST_F(SourceViewTest, ThePathSettingNamesTheFolderWithEitherSeparator) {
  ASSERT_EQ(mkdir("src", 0700), 0);
  ASSERT_EQ(mkdir("src/lib", 0700), 0);
  write_file("src/lib/util.c", "int util;\n");
  view("/PATH src\\lib");
  EXPECT_EQ(view("util 1 1"), "util #1 : int util;\n");
  view("/PATH src");
  EXPECT_EQ(view("lib\\util 1 1"), "lib\\util #1 : int util;\n");
}

TEST_F(SourceViewTest, ColourFramesTheLinesWithTheAttributes) {
  write_file("main.c", TEN_LINES);
  view("/COLOR ON");
  EXPECT_EQ(view("main 1 +2"), "\x1b[32mmain #1 : one\n\x1b[32mmain #2 : two\n\x1b[0m");
}

TEST_F(SourceViewTest, LfAndCrLfFilesShowTheSame) {
  write_file("unix.c", "int a;\nint b;\n");
  write_file("dos.c", "int a;\r\nint b;\r\n");
  write_file("mac.c", "int a;\rint b;\n");  // a lone CR is no line end
  EXPECT_EQ(view("unix"), "unix #1 : int a;\nunix #2 : int b;\n");
  EXPECT_EQ(view("dos"), "dos #1 : int a;\ndos #2 : int b;\n");
  EXPECT_EQ(view("mac"), "mac #1 : int a;.int b;\n");
}

TEST_F(SourceViewTest, ALastLineWithoutLineEndIsShownWithOne) {
  write_file("end.c", "first\nlast");
  EXPECT_EQ(view("end"), "end #1 : first\nend #2 : last\n");
}

TEST_F(SourceViewTest, ALongLineIsCutAtTheBufferAndTheNextLineStaysWhole) {
  write_file("long.c", "short\n" + std::string(2000, 'x') + "\nnext line\n");
  EXPECT_EQ(view("long"), "long #1 : short\nlong #2 : " + std::string(511, 'x') + "\nlong #3 : next line\n");
  EXPECT_EQ(view("long 3 3"), "long #3 : next line\n");
}

TEST_F(SourceViewTest, ControlCharactersAndNulBytesShowAsDots) {
  // The length 12 is given because the NUL after "a" would otherwise end the string. ESC becomes a
  // dot, so [2J stays text and does not clear the screen. The tab starts at column 12 (9 for the
  // heading, 3 for "a.b") and reaches the stop at 16, hence four blanks.
  write_file("nul.c", std::string("a\0b\tc\x1b[2Jd\x7f\n", 12) + "after\n");
  // (The screen expands the tab.)
  EXPECT_EQ(view("nul"), "nul #1 : a.b    c.[2Jd.\nnul #2 : after\n");
}

TEST_F(SourceViewTest, ABinaryFileIsShownWithoutAnyControlCharacter) {
  std::string bytes;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Each of the four runs of 256 byte values has one line feed, with 0x0C and not a CR before it.
  // The bytes after the fourth form an unended fifth line.
  write_file("blob.bin", bytes);
  const std::string shown = view("blob.bin 1 100");
  EXPECT_EQ(shown.find("blob.bin #1 : "), 0u);
  EXPECT_NE(shown.find("blob.bin #5 : "), std::string::npos);  // four line feeds: five lines
  EXPECT_EQ(shown.find("blob.bin #6 : "), std::string::npos);
  for (char c : shown) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the comparison with
    // 0x20, so the unsigned value is tested.
    const unsigned char u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || u == '\n' || u == '\t') << static_cast<int>(u);
    EXPECT_NE(u, 0x7F);
  }
}

TEST_F(SourceViewTest, WhatCannotBeOpenedShowsNothingAndIsNoError) {
  ASSERT_EQ(mkdir("folder.c", 0700), 0);
  // A plain open of a FIFO for reading waits for a writer, and there is none here, so such an open
  // would hang the test.
  ASSERT_EQ(mkfifo("pipe.c", 0600), 0);
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // Without an extension setting the devices are opened by their own names.
  for (const char* name : {"missing", "folder", "pipe", "\"/dev/.\"", "/EXTENTION \"\"", "pipe",
                           "\"/dev/zero\"", "\"/dev/null\""}) {
    // The entry /EXTENTION "" is a command that changes the setting for the names after it: the
    // first "pipe" means pipe.c, the second the FIFO named pipe. /dev/zero has neither an end nor
    // a line feed, so looking for its first line would not finish.
    SCOPED_TRACE(name);
    int16_t result = 0;
    EXPECT_EQ(view(name, &result), "");
    EXPECT_EQ(result, 1);
  }
}

TEST_F(SourceViewTest, AFileIsFoundWithoutRegardToCaseWhenTheExactNameIsMissing) {
  write_file("Sort.c", "int x;\n");
  EXPECT_EQ(view("SORT 1 1"), "SORT #1 : int x;\n");
}

// --- Files kept open between listings ----------------------------------------

// Sets the modification time of a file or folder `seconds_ago`.
void age(const char* name, int seconds_ago) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds_ago;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
}

TEST_F(SourceViewTest, LinesAskedInAnyOrderComeFromTheRightPlace) {
  std::string text;
  // Lines whose number divides by 7 end in CR LF, one byte longer than the other line ends, so
  // where a line starts depends on the ends before it.
  for (int i = 1; i <= 2000; ++i) text += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  write_file("big.c", text);
  age("big.c", 100);
  age(".", 100);
  // The order jumps back and forth, repeats 1500 and ends one past the last line, so a place kept
  // from one view must not mislead the next.
  for (int line : {1500, 3, 1501, 2000, 1, 999, 1500, 2001}) {
    SCOPED_TRACE(line);
    const std::string expected =
        line > 2000 ? "" : "big #" + std::to_string(line) + " : line " + std::to_string(line) + "\n";
    EXPECT_EQ(view("big " + std::to_string(line) + " " + std::to_string(line)), expected);
  }
}

TEST_F(SourceViewTest, AFileChangedBetweenTwoViewsShowsItsNewText) {
  write_file("main.c", "old one\nold two\n");
  age("main.c", 100);
  age(".", 100);
  EXPECT_EQ(view("main 2 2"), "main #2 : old two\n");
  // Both texts are 16 bytes long, so the size does not give the change away; the modification time
  // moves from 100 to 50 seconds back.
  write_file("main.c", "new one\nnew two\n");  // the same size
  age("main.c", 50);
  EXPECT_EQ(view("main 2 2"), "main #2 : new two\n");
  write_file("main.c", "x\n");
  EXPECT_EQ(view("main 2 2"), "");
  EXPECT_EQ(view("main 1 1"), "main #1 : x\n");
}

TEST_F(SourceViewTest, AFileCreatedOrRemovedBetweenTwoViewsIsSeen) {
  age(".", 100);
  EXPECT_EQ(view("later 1 1"), "");
  write_file("later.c", "here now\n");
  EXPECT_EQ(view("later 1 1"), "later #1 : here now\n");
  age("later.c", 100);
  age(".", 100);
  EXPECT_EQ(view("later 1 1"), "later #1 : here now\n");
  // On POSIX systems a file that is still open stays readable after unlink, so reading on from an
  // open file would keep showing the text.
  ASSERT_EQ(unlink("later.c"), 0);
  EXPECT_EQ(view("later 1 1"), "");
}

// --- Source positions -------------------------------------------------------

TEST_F(SourceViewTest, PositionsComeFromTheLineSymbolsOfTheAddress) {
  line_symbol("main.#12", 0x1000);
  line_symbol("main.#13", 0x1008);
  line_symbol("main.#14", 0x1010);
  line_symbol("main.end_of_main", 0x1018);
  line_symbol("util.#3", 0x2000);
  line_symbol("util.#4", 0x2004);
  line_symbol("#7", 0x3000);  // the default module names no file
  line_symbol("util.data", 0x4000);
  struct Case {
    uint32_t address;
    bool found;
    const char* file;
    uint32_t line;
    const char* what;
  } cases[] = {
      {0x1000, true, "main", 12, "a line symbol exactly there"},
      {0x1004, true, "main", 12, "before the next line symbol: the line before it"},
      {0x100A, true, "main", 13, "inside line 13"},
      {0x1012, true, "main", 14, "behind the last line symbol of the file, up to the next symbol"},
      {0x101A, false, "", 0, "after the file's last program symbol: the next line symbol is another file's"},
      {0x2006, true, "util", 4, "behind util's last line symbol, the next one another file's: that line"},
      {0x4002, false, "", 0, "no line symbol after the address"},
      {0x2002, true, "util", 3, "in util's first line"},
      {0x3000, false, "", 0, "a line symbol of the default module"},
      {0x0FFE, false, "", 0, "before every symbol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SourcePosition p;
    EXPECT_EQ(source_position_at(0, c.address, p), c.found);
    if (c.found) {
      EXPECT_STREQ(p.file.data(), c.file);
      EXPECT_EQ(p.line, c.line);
    }
  }
}

TEST_F(SourceViewTest, TheLastLineOfAFileIsFoundFromTheLineSymbolBelowIt) {
  line_symbol("main.#20", 0x1000);
  line_symbol("util.#3", 0x2000);
  SourcePosition p;
  ASSERT_TRUE(source_position_at(0, 0x1004, p));
  EXPECT_STREQ(p.file.data(), "main");
  EXPECT_EQ(p.line, 20u);  // its own line, not the one before it
}

TEST_F(SourceViewTest, ALineSymbolCountsOnlyInItsAddressSpace) {
  SymbolEntry s = program_symbol_template(0x1000);
  s.function_code = 2;  // user program space
  insert_symbol(s, "main.#5");
  SourcePosition p;
  EXPECT_TRUE(source_line_recorded(2, 0x1000, p));
  EXPECT_FALSE(source_line_recorded(6, 0x1000, p));
}

TEST_F(SourceViewTest, ViewSymbolShowsCountLinesFromALineSymbol) {
  write_file("main.c", TEN_LINES);
  line_symbol("main.#3", 0x1000);
  line_symbol("main.start", 0x1000);
  EXPECT_EQ(view("/SYMBOL main.#3"), "main #3 : three\n");
  EXPECT_EQ(view("/S main.#3 2"), "main #3 : three\nmain #4 : four\n");
  // main.start has the same address as main.#3, yet no line appears: the name decides, not the
  // address.
  EXPECT_EQ(view("/S main.start"), "");  // no line symbol
  EXPECT_EQ(view("/S main.#99"), "");
  EXPECT_EQ(view("/S nothing.#3"), "");
}

TEST_F(SourceViewTest, DisassemblyLinesOfTheDefaultModuleShowNothing) {
  write_file("main.c", TEN_LINES);
  line_symbol("main.#2", 0x1000);
  EXPECT_EQ(run([](int16_t, char**) -> int16_t { return show_listing_source_line("main.#2"); }, "X"),
            "main #2 : two\n");
  EXPECT_EQ(run([](int16_t, char**) -> int16_t { return show_listing_source_line("#2"); }, "X"), "");
}

// --- Source lines in the trace displays -------------------------------------

class TraceSourceTest : public SourceViewTest {
 protected:
  // The base SetUp must come first, because it enters the folder main.c is written to and clears
  // the symbol table. Points count back from the newest frame: the fetch at 0x1000 is point 5, the
  // one at 0x100A point 1.
  void SetUp() override {
    SourceViewTest::SetUp();
    write_file("main.c", TEN_LINES);
    line_symbol("main.#2", 0x1000);
    line_symbol("main.#3", 0x1002);
    line_symbol("main.#4", 0x1004);
    line_symbol("main.#5", 0x1008);
    // NOP, BRA.S to 1008 (the word at 1004 is only prefetched), NOP, NOP.
    fake_trace.record({fetch(0x1000, 0x4E71), fetch(0x1002, 0x6004), fetch(0x1004, 0x4E71),
                       fetch(0x1008, 0x4E71), fetch(0x100A, 0x4E71)});
    // With symbol display off the branch target is listed as $001008 and not by name. It is the
    // BRA.S address 0x1002 plus 2 plus the displacement 4.
    set_symbol_display(false);
  }
};

TEST_F(TraceSourceTest, HistoryViewListsTheLinesThatRan) {
  EXPECT_EQ(history("/VIEW"),
            "Point   Executed Source Line\n"
            " 0005\nmain #2 : two\n"
            " 0004\nmain #3 : three\n"
            " 0002\nmain #5 : five\n");
  EXPECT_EQ(history("/VIEW 4 2"),
            "Point   Executed Source Line\n"
            " 0004\nmain #3 : three\n"
            " 0002\nmain #5 : five\n");
  EXPECT_EQ(history("/VIEW 5 1 ADDRESS = 1008"),
            "Point   Executed Source Line\n"
            " 0002\nmain #5 : five\n");
}

TEST_F(TraceSourceTest, HistoryViewPassesOverAPausedLineAndOneWhoseNextFetchIsBehindAPause) {
  // These six frames replace the five of SetUp. Point 6 is itself paused. For point 5 the next
  // fetch is point 2, and the paused write at point 3 lies between them. Point 2 has its next
  // fetch directly behind it and is listed.
  fake_trace.record({paused(fetch(0x1000, 0x4E71)), fetch(0x1002, 0x4E71), data_write(0x3000, 0),
                     paused(data_write(0x3002, 0)), fetch(0x1008, 0x4E71), fetch(0x100A, 0x4E71)});
  EXPECT_EQ(history("/VIEW"),
            "Point   Executed Source Line\n"
            " 0002\nmain #5 : five\n");
}

TEST_F(TraceSourceTest, HistoryDisassembleShowsTheSourceLineBeforeItsInstruction) {
  // The instruction at 0x100A is listed without a source line, since a line appears only where a
  // line symbol stands at the instruction's own address.
  EXPECT_EQ(history("/DISASSEMBLE"),
            "Point E FA  Addr  Data St   Opcode  Operand\n"
            "main #2 : two\n"
            " 0005   SP 001000           NOP\n"
            "main #3 : three\n"
            " 0004   SP 001002           BRA.S   $001008\n"
            "main #5 : five\n"
            " 0002   SP 001008           NOP\n"
            " 0001   SP 00100A           NOP\n");
}

TEST_F(TraceSourceTest, WithoutTheSourceFileTheListingsGoOnWithoutLines) {
  ASSERT_EQ(unlink("main.c"), 0);
  // Which points to list comes from the symbols, so the numbers stay; just the text from the file
  // is missing.
  EXPECT_EQ(history("/VIEW"),
            "Point   Executed Source Line\n"
            " 0005\n"
            " 0004\n"
            " 0002\n");
  EXPECT_EQ(history("/DISASSEMBLE 5 5"),
            "Point E FA  Addr  Data St   Opcode  Operand\n"
            " 0005   SP 001000           NOP\n");
}

}  // namespace
