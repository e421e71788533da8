/*
 * Checks the console output layer by writing through it and comparing two sinks: the captured
 * screen, which take_screen returns, and a temporary log stream hooked into log_files.log. The
 * echo mode in the shared shell state decides which sink gets the text. The cases also cover long
 * texts, buffered output that is flushed or dropped, tab and escape expansion, dispatch by
 * operation number, and a log that refuses writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/console.h"
#include "shell/errors.h"
#include "shell/logfiles.h"
#include "shell_fixture.h"

namespace {

class ConsoleTest : public ShellTest {
 protected:
  FILE* log = nullptr;
  void open_log() {
    log = std::tmpfile();
    log_files.log = log;
  }
  // The same stream is written by the console and read here, so it is flushed and rewound before
  // the first fread. Reading stops when fread returns 0, which leaves the position at the end of
  // the log.
  std::string log_text() {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) text.append(buf, n);
    return text;
  }
};

TEST_F(ConsoleTest, EchoModesDecideWhatIsShownAndWhatIsLogged) {
  const struct {
    int16_t mode;
    bool shown;
    bool logged;
  } cases[] = {
      {ECHO_ON, true, true}, {ECHO_OFF, true, true}, {ECHO_KILL, false, false}, {ECHO_LOG, false, true}};
  for (const auto& c : cases) {
    open_log();
    shell.echo_mode = c.mode;
    EXPECT_EQ(put_text("listing\n"), 1);
    EXPECT_EQ(show_messagef("message %d\n", 1), 1);
    EXPECT_EQ(put_char("c"), 1);
    std::string expect = "listing\nmessage 1\nc";
    EXPECT_EQ(take_screen(), c.shown ? expect : "") << "mode " << c.mode;
    EXPECT_EQ(log_text(), c.logged ? expect : "") << "mode " << c.mode;
    // The log is unhooked before it is closed, so no later output can reach a closed stream.
    log_files.log = nullptr;
    std::fclose(log);
  }
}

TEST_F(ConsoleTest, ErrorsFollowTheEchoModeToo) {
  open_log();
  shell.echo_mode = ECHO_LOG;
  report_error(-4);
  EXPECT_EQ(take_screen(), "");
  EXPECT_EQ(log_text(), "EMU : Syntax error - Re-enter command.\n");
}

TEST_F(ConsoleTest, TextsLongerThanThePageBufferAreWrittenWhole) {
  std::string big;
  for (int i = 0; i < 300; ++i) big += "line " + std::to_string(i) + "\n";
  // The text has 10 lines of 7 characters, 90 of 8 and 200 of 9, 2590 in all. The assertion stops
  // the test if the buffer grows so much that the text no longer spans it several times.
  ASSERT_GT(big.size(), PAGE_BUFFER_SIZE * 3);
  EXPECT_EQ(put_text(big.c_str()), 1);
  EXPECT_EQ(take_screen(), big);
  show_messagef("%s", big.c_str());
  EXPECT_EQ(take_screen(), big);
  append_output(big.c_str());
  flush_output(1);
  EXPECT_EQ(take_screen(), big);
}

TEST_F(ConsoleTest, FlushWithZeroDiscards) {
  append_output("kept back");
  // Zero drops the held text, so the flush with 1 that follows finds nothing to show.
  flush_output(0);
  flush_output(1);
  EXPECT_EQ(take_screen(), "");
}

TEST_F(ConsoleTest, TabsExpandToMultiplesOfEightPerLine) {
  // The column restarts after a newline, so the second line opens with eight blanks. The eight d's
  // end at column 24, already a multiple of eight, and the tab after them still adds a full eight.
  show_messagef("a\tb\n\tc\tdddddddd\te\n");
  EXPECT_EQ(take_screen(), "a       b\n        c       dddddddd        e\n");
}

TEST_F(ConsoleTest, EscapedMessagesTurnBackslashLettersIntoControls) {
  // The doubled backslashes put a real backslash and a letter in the buffer. "\n" becomes a
  // newline, "\b" becomes the bell, and the unknown "\x" keeps both characters.
  message_buffer = "one\\ntwo\\b\\x";
  show_message_escaped();
  EXPECT_EQ(take_screen(), "one\ntwo\a\\x");
  shell.echo_mode = ECHO_KILL;
  message_buffer = "hidden\\n";
  show_message_escaped();
  EXPECT_EQ(take_screen(), "");
}

TEST_F(ConsoleTest, ColourOnlyWhenOutputIsShown) {
  set_colour(32);
  shell.echo_mode = ECHO_KILL;
  // Under KILL the second colour change must leave no escape sequence, so the screen holds the
  // first one alone.
  set_colour(0);
  EXPECT_EQ(take_screen(), "\x1b[32m");
}

TEST_F(ConsoleTest, ConsoleIoDispatchesByOperation) {
  char text[] = "xy";
  EXPECT_EQ(console_io(CONSOLE_PUT_TEXT, text), 1);
  EXPECT_EQ(console_io(CONSOLE_PUT_CHAR, text), 1);
  // An operation number that is not known returns 0 and prints nothing. The screen therefore shows
  // "xy" from the text call and "x" from the character call, which takes just the first character.
  EXPECT_EQ(console_io(9, text), 0);
  EXPECT_EQ(take_screen(), "xyx");
  type(
      "hi\r"
      "z");
  char line[INPUT_LINE_MAX + 1];
  EXPECT_EQ(console_io(CONSOLE_READ_LINE, line), 1);
  EXPECT_STREQ(line, "hi");
  char one[2];
  EXPECT_EQ(console_io(CONSOLE_GET_CHAR, one), 1);
  EXPECT_STREQ(one, "z");
}

TEST_F(ConsoleTest, AFailedLogWriteIsReportedOnceAndStopsTheListing) {
  // A log opened for reading only: every write to it fails.
  char name[] = "/tmp/kevlogXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  log_files.log = std::fopen(name, "r");
  ASSERT_NE(log_files.log, nullptr);
  EXPECT_EQ(put_text("listing\n"), 0);
  EXPECT_EQ(take_screen(), "KEV : File write error.\n");
  // The broken log was closed: later output shows without a second report.
  EXPECT_FALSE(log_open());
  EXPECT_EQ(show_messagef("still shown\n"), 1);
  EXPECT_EQ(take_screen(), "still shown\n");
  EXPECT_EQ(put_text("next\n"), 1);
  EXPECT_EQ(take_screen(), "next\n");
  std::remove(name);
}

TEST_F(ConsoleTest, NewLineGoesToTheLog) {
  open_log();
  new_line();
  EXPECT_EQ(take_screen(), "\n");
  EXPECT_EQ(log_text(), "\n");
}

}  // namespace
