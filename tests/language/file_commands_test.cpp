// OPEN, CLOSE, PUT, GET and EOF: the eight slots, the words they take, the
// status value #STS, and files that cannot be opened, read or written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "language/file_commands.h"
#include "language/file_slots.h"
#include "language/variables.h"
#include "platform/files.h"
#include "shell/errors.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// A row of a table of commands: the line (DIR stands for the test's
// directory), what it shows, and the status value it leaves.
struct Case {
  const char* line;
  const char* shown;
  int16_t status;
};

class FileCommandsTest : public LanguageTest {
 protected:
  std::string dir;

  void SetUp() override {
    LanguageTest::SetUp();
    reset_file_commands();
    char pattern[] = "/tmp/kevfileXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    reset_file_commands();
    file_hooks = FileHooks{};
    LanguageTest::TearDown();
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write_file(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string read_file(const std::string& name) {
    FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return "<none>";
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
  // Runs a command line with "DIR" standing for the test's directory; the
  // screen it left.
  std::string command(std::string line) {
    for (size_t at; (at = line.find("DIR")) != std::string::npos;) line.replace(at, 3, dir);
    take_screen();
    run(line);
    return take_screen();
  }
  // Runs each row; with `fresh`, every row starts with all slots free.
  void run_cases(const Case* cases, size_t n, bool fresh) {
    for (size_t i = 0; i < n; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.line);
      shell.status_value = c.status == 0 ? -1 : 0;  // so that a status left alone shows
      EXPECT_EQ(command(c.line), c.shown);
      EXPECT_EQ(shell.status_value, c.status);
      if (fresh) close_all_file_slots();
    }
  }
};

TEST_F(FileCommandsTest, OpenChecksItsWordsInOrder) {
  const Case cases[] = {
      {"OPEN", "CTRL : Argument number error.\n", -1},
      {"OPEN #1 DIR/a", "CTRL : Argument number error.\n", -1},
      {"OPEN #1 DIR/a w extra", "CTRL : Argument number error.\n", -1},
      {"OPEN #9 DIR/a w", "CTRL : File number error.\n", -1},
      {"OPEN #0 DIR/a w", "CTRL : File number error.\n", -1},
      {"OPEN #10 DIR/a w", "CTRL : File number error.\n", -1},  // one digit only
      {"OPEN 1 DIR/a w", "CTRL : File number error.\n", -1},
      {"OPEN #9 DIR/a x", "CTRL : File number error.\n", -1},  // the slot before the mode
      {"OPEN #1 DIR/a a", "CTRL : File open mode error.\n", -1},
      {"OPEN #1 DIR/a rw", "CTRL : File open mode error.\n", -1},  // the whole word
      {"OPEN #1 DIR/a wR", "CTRL : File open mode error.\n", -1},  // only the first letter is folded
      {"OPEN #1 DIR/a w", "", 0},
      {"OPEN #8 DIR/a W", "", 0},
      {"OPEN #1,DIR/a,w", "", 0},        // commas separate too
      {"OPEN #1 \"DIR/a b\" w", "", 0},  // a quoted name holds blanks
      {"OPEN #1 DIR\\c w", "", 0},       // "\" between directories
  };
  run_cases(cases, sizeof cases / sizeof cases[0], true);
  EXPECT_EQ(read_file("a b"), "");
  EXPECT_EQ(read_file("c"), "");
}

TEST_F(FileCommandsTest, FilesThatCannotBeOpenedGiveTheFileOpenError) {
  write_file("there", "x\n");
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const Case cases[] = {
      {"OPEN #1 DIR/missing r", "CTRL : File open error.\n", -1},
      {"OPEN #1 DIR/no/such/dir w", "CTRL : File open error.\n", -1},
      {"OPEN #1 DIR r", "CTRL : File open error.\n", -1},  // a directory
      {"OPEN #1 DIR w", "CTRL : File open error.\n", -1},
      {"OPEN #1 DIR/fifo r", "CTRL : File open error.\n",
       -1},  // a pipe nobody writes: refused, not waited on
      {"OPEN #1 DIR/fifo w", "CTRL : File open error.\n", -1},   // and nobody reads
      {"OPEN #1 /dev/null r", "CTRL : File open error.\n", -1},  // no device for reading
      {"OPEN #1 \"\" r", "CTRL : File open error.\n", -1},
      {"OPEN #1 /dev/null w", "", 0},  // a character device may be written
      {"OPEN #1 DIR/THERE r", "", 0},  // found regardless of case
      {"OPEN #1 DIR/there R", "", 0},
  };
  run_cases(cases, sizeof cases / sizeof cases[0], true);
}

int refuse_open(const char*, int, mode_t) {
  errno = EACCES;
  return -1;
}

TEST_F(FileCommandsTest, APathWithoutPermissionIsAFileOpenErrorAndTheProgramGoesOn) {
  write_file("locked", "x\n");
  file_hooks.open = refuse_open;  // as root the permission bits would be ignored
  EXPECT_EQ(command("OPEN #1 DIR/locked r"), "CTRL : File open error.\n");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(file_slot(1).file, nullptr);
  file_hooks = FileHooks{};
  EXPECT_EQ(command("OPEN #1 DIR/locked r"), "");
  EXPECT_EQ(shell.status_value, 0);
}

TEST_F(FileCommandsTest, ASlotOpenAlreadyIsNotReopenedAndKeepsItsFile) {
  EXPECT_EQ(command("OPEN #1 DIR/first w"), "");
  EXPECT_EQ(command("OPEN #1 DIR/second r"), "CTRL : Reopen error.\n");
  EXPECT_EQ(shell.status_value, -1);
  set_string_variable(0, 1, "kept");
  EXPECT_EQ(command("PUT #1 !1"), "");
  EXPECT_EQ(read_file("first"), "kept\n");
}

TEST_F(FileCommandsTest, ANinthOpenFindsNoSlot) {
  for (int n = 1; n <= FILE_SLOT_COUNT; ++n) {
    std::string line = "OPEN #" + std::to_string(n) + " DIR/f" + std::to_string(n) + " w";
    ASSERT_EQ(command(line), "") << line;
  }
  EXPECT_EQ(command("OPEN #9 DIR/f9 w"), "CTRL : File number error.\n");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(command("OPEN #3 DIR/f9 w"), "CTRL : Reopen error.\n");
  EXPECT_EQ(read_file("f9"), "<none>");
  // The program goes on: a slot closed is free again.
  EXPECT_EQ(command("CLOSE #3"), "");
  EXPECT_EQ(command("OPEN #3 DIR/f9 w"), "");
  EXPECT_EQ(shell.status_value, 0);
}

TEST_F(FileCommandsTest, CommandsOnAFreeSlotOrWithBadWordsFail) {
  set_string_variable(0, 1, "text");
  write_file("in", "line\n");
  ASSERT_EQ(command("OPEN #2 DIR/out w"), "");
  ASSERT_EQ(command("OPEN #3 DIR/in r"), "");
  const Case cases[] = {
      {"CLOSE #1", "CTRL : Not opened error.\n", -1},
      {"EOF #1", "CTRL : Not opened error.\n", -1},
      {"PUT #1 !1", "CTRL : Not opened error.\n", -1},
      {"GET #1 !1", "CTRL : Not opened error.\n", -1},
      {"CLOSE", "CTRL : Argument number error.\n", -1},
      {"EOF", "CTRL : Argument number error.\n", -1},
      {"PUT #2", "CTRL : Argument number error.\n", -1},
      {"GET #3", "CTRL : Argument number error.\n", -1},
      {"CLOSE 2", "CTRL : File number error.\n", -1},
      {"EOF #9", "CTRL : File number error.\n", -1},
      {"PUT #2x !1", "CTRL : File number error.\n", -1},
      {"PUT #2 @1", "CTRL : String variable error.\n", -1},
      {"PUT #2 !x", "CTRL : String variable error.\n", -1},
      {"PUT #2 !", "CTRL : String variable error.\n", -1},
      {"PUT #2 !1x", "CTRL : String variable error.\n", -1},
      {"PUT #2 !!!1", "CTRL : String variable error.\n", -1},
      {"PUT #2 !16", "CTRL : Number variable error.\n", -1},
      {"GET #3 !!99", "CTRL : Number variable error.\n", -1},
      {"PUT #3 !1", "CTRL : Put error.\n", -1},  // opened for reading
      {"GET #2 !1", "CTRL : Get error.\n", -1},  // opened for writing
      {"EOF #2", "", 0},                         // nothing was read, so no end was found
  };
  run_cases(cases, sizeof cases / sizeof cases[0], false);
  EXPECT_EQ(read_file("out"), "");
  EXPECT_EQ(string_variable(0, 1), "text");
  // Both slots are still open and work.
  EXPECT_EQ(command("PUT #2 !1"), "");
  EXPECT_EQ(command("GET #3 !!2"), "");
  EXPECT_EQ(string_variable(GLOBAL_BANK, 2), "line");
}

TEST_F(FileCommandsTest, CloseWritesALineFeedAndCtrlZBehindTheLines) {
  set_string_variable(0, 1, "first line");
  set_string_variable(GLOBAL_BANK, 15, "");
  ASSERT_EQ(command("OPEN #1 DIR/out.txt w"), "");
  ASSERT_EQ(command("PUT #1 !1"), "");
  ASSERT_EQ(command("PUT #1 !!15"), "");
  EXPECT_EQ(read_file("out.txt"), "first line\n\n");  // written at once
  ASSERT_EQ(command("CLOSE #1"), "");
  EXPECT_EQ(shell.status_value, 0);
  EXPECT_EQ(read_file("out.txt"), "first line\n\n\n\x1a");
  EXPECT_EQ(file_slot(1).file, nullptr);
}

TEST_F(FileCommandsTest, CloseStarClosesEverySlotWithoutTheEndMarks) {
  set_string_variable(0, 1, "x");
  ASSERT_EQ(command("OPEN #2 DIR/a w"), "");
  ASSERT_EQ(command("OPEN #7 DIR/b w"), "");
  ASSERT_EQ(command("PUT #7 !1"), "");
  EXPECT_EQ(command("CLOSE *"), "");
  EXPECT_EQ(shell.status_value, 0);
  EXPECT_EQ(read_file("a"), "");
  EXPECT_EQ(read_file("b"), "x\n");
  for (const FileSlot& s : file_slots) EXPECT_EQ(s.file, nullptr);
  EXPECT_EQ(command("CLOSE *"), "");  // nothing open: nothing to do
  EXPECT_EQ(shell.status_value, 0);
}

TEST_F(FileCommandsTest, GetReadsLinesAndEofFailsOnceAGetFoundTheEnd) {
  write_file("in", "one\r\ntwo\n\nlast");  // the last line has no line feed
  set_string_variable(0, 4, "before");
  ASSERT_EQ(command("OPEN #1 DIR/in r"), "");
  ASSERT_EQ(command("EOF #1"), "");
  EXPECT_EQ(shell.status_value, 0);
  const char* expected[] = {"one", "two", "", "last"};
  for (const char* line : expected) {
    SCOPED_TRACE(line);
    EXPECT_EQ(command("GET #1 !4"), "");
    EXPECT_EQ(string_variable(0, 4), line);
    EXPECT_EQ(command("EOF #1"), "");
    EXPECT_EQ(shell.status_value, 0);
  }
  // Past the last line: nothing read, the variable keeps its text, GET
  // succeeds, and EOF now fails without a message.
  EXPECT_EQ(command("GET #1 !4"), "");
  EXPECT_EQ(shell.status_value, 0);
  EXPECT_EQ(string_variable(0, 4), "last");
  EXPECT_EQ(command("EOF #1"), "");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(command("GET #1 !4"), "");
  EXPECT_EQ(command("EOF #1"), "");
  EXPECT_EQ(shell.status_value, -1);
}

TEST_F(FileCommandsTest, AFileWrittenByCloseReadsBackAsItsLinesAndOneEmptyLine) {
  set_string_variable(0, 1, "alpha");
  ASSERT_EQ(command("OPEN #1 DIR/f w"), "");
  ASSERT_EQ(command("PUT #1 !1"), "");
  ASSERT_EQ(command("CLOSE #1"), "");
  ASSERT_EQ(command("OPEN #1 DIR/f r"), "");
  std::string lines;
  for (int i = 0; i < 10; ++i) {
    set_string_variable(0, 2, "-");
    command("GET #1 !2");
    command("EOF #1");
    if (shell.status_value != 0) break;
    lines += "[" + string_variable(0, 2) + "]";
  }
  EXPECT_EQ(lines, "[alpha][]");  // the Ctrl-Z ends the text
}

TEST_F(FileCommandsTest, GetKeepsTheFirst79CharactersOfALongLineAndGoesOnAtTheNext) {
  std::string long_line;
  for (int i = 0; i < 500; ++i) long_line += static_cast<char>('a' + i % 26);
  write_file("long", long_line + "\nnext\n");
  ASSERT_EQ(command("OPEN #1 DIR/long r"), "");
  EXPECT_EQ(command("GET #1 !1"), "");
  EXPECT_EQ(shell.status_value, 0);
  EXPECT_EQ(string_variable(0, 1), long_line.substr(0, STRING_VARIABLE_MAX));
  EXPECT_EQ(command("GET #1 !1"), "");
  EXPECT_EQ(string_variable(0, 1), "next");
}

TEST_F(FileCommandsTest, AFileWrittenThroughAnotherSlotIsReadOn) {
  set_string_variable(0, 1, "late");
  ASSERT_EQ(command("OPEN #1 DIR/f w"), "");
  ASSERT_EQ(command("OPEN #2 DIR/f r"), "");
  command("GET #2 !2");
  command("EOF #2");
  EXPECT_EQ(shell.status_value, -1);
  command("PUT #1 !1");
  command("GET #2 !2");
  EXPECT_EQ(string_variable(0, 2), "late");
  command("EOF #2");
  EXPECT_EQ(shell.status_value, 0);
}

TEST_F(FileCommandsTest, VariablesOfTheLevelAndTheGlobalBank) {
  write_file("in", "a\nb\n");
  sources.current = 0;
  ASSERT_EQ(command("OPEN #1 DIR/in r"), "");
  command("GET #1 !3");
  command("GET #1 !!3");
  EXPECT_EQ(string_variable(0, 3), "a");
  EXPECT_EQ(string_variable(GLOBAL_BANK, 3), "b");
}

TEST_F(FileCommandsTest, AFailedWriteIsThePutErrorAndTheSlotStaysOpen) {
  set_string_variable(0, 1, "x");
  ASSERT_EQ(command("OPEN #4 /dev/full w"), "");
  EXPECT_EQ(command("PUT #4 !1"), "CTRL : Put error.\n");
  EXPECT_EQ(shell.status_value, -1);
  // CLOSE cannot write its end marks: the slot stays open.
  EXPECT_EQ(command("CLOSE #4"), "CTRL : Put error.\n");
  EXPECT_NE(file_slot(4).file, nullptr);
  EXPECT_EQ(command("CLOSE *"), "");  // no marks to write
  EXPECT_EQ(file_slot(4).file, nullptr);
}

TEST_F(FileCommandsTest, AFailedReadIsTheGetErrorAndAFailedCloseFreesTheSlot) {
  write_file("in", "a\n");
  write_file("other", "");
  set_string_variable(0, 1, "kept");
  ASSERT_EQ(command("OPEN #1 DIR/in r"), "");
  // Put a descriptor that cannot be read where the file was.
  int fd = fileno(file_slot(1).file);
  int write_only = ::open(path("other").c_str(), O_WRONLY);
  ASSERT_GE(write_only, 0);
  ASSERT_EQ(dup2(write_only, fd), fd);
  close(write_only);
  EXPECT_EQ(command("GET #1 !1"), "CTRL : Get error.\n");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(string_variable(0, 1), "kept");
  // Now take the descriptor away: the close fails, the slot is free all the same.
  close(fd);
  EXPECT_EQ(command("CLOSE #1"), "CTRL : File close error.\n");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(file_slot(1).file, nullptr);
  EXPECT_EQ(command("OPEN #1 DIR/in r"), "");
}

TEST_F(FileCommandsTest, TheFirstFailingCloseEndsCloseStar) {
  write_file("in", "a\n");
  ASSERT_EQ(command("OPEN #1 DIR/in r"), "");
  ASSERT_EQ(command("OPEN #2 DIR/in r"), "");
  close(fileno(file_slot(1).file));
  EXPECT_EQ(command("CLOSE *"), "CTRL : File close error.\n");
  EXPECT_EQ(shell.status_value, -1);
  EXPECT_EQ(file_slot(1).file, nullptr);
  EXPECT_NE(file_slot(2).file, nullptr);  // not reached
}

TEST_F(FileCommandsTest, QuitClosesTheSlotsWithoutTheEndMarks) {
  set_string_variable(0, 1, "x");
  ASSERT_EQ(command("OPEN #1 DIR/q w"), "");
  ASSERT_EQ(command("PUT #1 !1"), "");
  command("Quit");
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_EQ(file_slot(1).file, nullptr);
  EXPECT_EQ(read_file("q"), "x\n");
}

TEST_F(FileCommandsTest, ASlotOpenedInABatchFileOutlivesIt) {
  write_file("in", "from the file\n");
  push_batch("OPEN #5 " + path("in") + " r\n");
  run_levels();
  EXPECT_EQ(sources.current, 0);
  command("GET #5 !1");
  EXPECT_EQ(string_variable(0, 1), "from the file");
}

}  // namespace
