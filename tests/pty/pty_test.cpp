#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"

namespace {

const std::string up = "\x1b[A";
const std::string left = "\x1b[D";
const std::string insert = "\x1b[2~";
const std::string f3 = "\x1bOR";
const std::string f6 = "\x1b[17~";

class PtyTest : public ::testing::Test {
 protected:
  PtySession kev;
  void SetUp() override {
    ASSERT_TRUE(kev.start(KEV68K_PATH));
    ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
  }
};

TEST_F(PtyTest, TypedLineIsRecalledWithUpEditedInInsertModeAndRun) {
  kev.send("XAA\r");
  ASSERT_TRUE(kev.wait_for("Unknown command  \"XAA\".")) << kev.output();
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  // Up recalls XAA; two steps left put the cursor behind X; Insert makes
  // the B go in between instead of over the first A.
  kev.send(up + left + left + insert + "B\r");
  EXPECT_TRUE(kev.wait_for("Unknown command  \"XBAA\".")) << kev.output();
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  kev.send("Q\r");
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

TEST_F(PtyTest, EditingALineThatWrapsMovesUpARow) {
  // 7 columns of prompt and 100 of line: the line takes two rows of 80.
  std::string left95;
  for (int i = 0; i < 95; ++i) left95 += left;
  kev.send("Z" + std::string(99, 'A') + left95 + insert + "B\r");
  EXPECT_TRUE(kev.wait_for("Unknown command  \"ZAAAAB" + std::string(95, 'A') + "\".")) << kev.output();
  EXPECT_NE(kev.output().find("\x1b[1A"), std::string::npos) << "the cursor climbed to the first row";
}

TEST_F(PtyTest, FunctionKeyEndingInBackslashNRunsAtOnce) {
  kev.send("KEY 3 = \"NOSUCH3\\N\"\r");
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  kev.send("KEY 6 = PART\r");
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  kev.send(f3);
  EXPECT_TRUE(kev.wait_for("Unknown command  \"NOSUCH3\".")) << kev.output();
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  // Without the ending the text is only inserted and can be added to.
  kev.send(f6 + "X\r");
  EXPECT_TRUE(kev.wait_for("Unknown command  \"PARTX\".")) << kev.output();
  // A key that comes in while a message is still being written is taken
  // by the output key check, so the next key waits for the prompt.
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  kev.send("\x1a");  // Ctrl-Z quits
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

TEST_F(PtyTest, CtrlCAsksBeforeAborting) {
  kev.send("\x03");
  ASSERT_TRUE(kev.wait_for("Do you wish to abort KEV (Y/N) ? ")) << kev.output();
  kev.send("n\r");
  ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
  kev.send("ECHO\r");
  ASSERT_TRUE(kev.wait_for("ECHO is on"));
  kev.send("\x03");
  ASSERT_TRUE(kev.wait_for("Do you wish to abort KEV (Y/N) ? "));
  kev.send("Y\r");
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

TEST_F(PtyTest, TerminalIsRestoredWhenTheProgramIsTerminated) {
  termios raw;
  ASSERT_TRUE(kev.terminal_settings(raw));
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u) << "the program reads raw keys";
  kill(kev.pid(), SIGTERM);
  EXPECT_EQ(kev.wait_exit(), -1);
  termios restored;
  ASSERT_TRUE(kev.terminal_settings(restored));
  EXPECT_NE(restored.c_lflag & ICANON, 0u);
  EXPECT_NE(restored.c_lflag & ECHO, 0u);
}

TEST_F(PtyTest, TerminalIsRestoredAfterQuit) {
  kev.send("Q\r");
  ASSERT_TRUE(kev.wait_for("exiting kev68k."));
  termios restored;
  EXPECT_EQ(kev.wait_exit(), 0);
  ASSERT_TRUE(kev.terminal_settings(restored));
  EXPECT_NE(restored.c_lflag & ICANON, 0u);
}

TEST_F(PtyTest, EscDropsTheLineBeingTyped) {
  kev.send("XYZ");
  ASSERT_TRUE(kev.wait_for("XYZ"));
  kev.send("\x1b");
  // A lone ESC is told from an escape sequence by the pause behind it.
  ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
  kev.send("ABC\r");
  EXPECT_TRUE(kev.wait_for("Unknown command  \"ABC\".")) << kev.output();
  EXPECT_EQ(kev.output().find("XYZABC"), std::string::npos);
}

}  // namespace
