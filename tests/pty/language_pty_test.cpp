// Batch files and macros at a real terminal: ESC and an unconfirmed Ctrl-C
// end them in the middle of their work, and bad input (binary garbage, a
// macro file of a megabyte) leaves the program running with the terminal
// in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "pty_session.h"

namespace {

class LanguagePtyTest : public ::testing::Test {
 protected:
  PtySession kev;
  std::string dir;

  void SetUp() override {
    char pattern[] = "/tmp/kevptyXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // A batch file that never ends by itself: it counts and says so.
    write_file("spin.cmd", "LET @1 = 0\n:top\nLET @1 = @1 + 1\nLET !1 = \"REM round \" + @1\n!1\nGOTO top\n");
    ASSERT_TRUE(kev.start(KEV68K_PATH));
    ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

  void write_file(const std::string& name, const std::string& text) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // Quits and checks that the terminal is back in its usual mode.
  void quit_and_check_terminal() {
    kev.send("Q\r");
    ASSERT_TRUE(kev.wait_for("exiting kev68k.")) << tail();
    EXPECT_EQ(kev.wait_exit(), 0);
    termios restored;
    ASSERT_TRUE(kev.terminal_settings(restored));
    EXPECT_NE(restored.c_lflag & ICANON, 0u);
    EXPECT_NE(restored.c_lflag & ECHO, 0u);
  }
  std::string tail() {
    const std::string& out = kev.output();
    return out.substr(out.size() > 600 ? out.size() - 600 : 0);
  }
};

TEST_F(LanguagePtyTest, EscEndsABatchFileInTheMiddle) {
  kev.send("BAT " + dir + "/spin\r");
  ASSERT_TRUE(kev.wait_for("REM round 00000005H")) << tail();
  kev.send("\x1b");
  ASSERT_TRUE(kev.wait_for("Batch file " + dir + "/spin aborted.")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  // Nothing of the file runs any more: the next command is answered at once.
  kev.send("ECHO\r");
  ASSERT_TRUE(kev.wait_for("ECHO is on")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  size_t after = kev.output().rfind("aborted.");
  EXPECT_EQ(kev.output().find("REM round", after), std::string::npos) << tail();
  quit_and_check_terminal();
}

TEST_F(LanguagePtyTest, CtrlCAnsweredNoEndsAMacroAndItsBatchFile) {
  write_file("outer.cmd", "MACRO SPIN\nBAT " + dir + "/spin\n\nSPIN\n");
  kev.send("BAT " + dir + "/outer\r");
  ASSERT_TRUE(kev.wait_for("REM round 00000003H")) << tail();
  kev.send("\x03");
  ASSERT_TRUE(kev.wait_for("Do you wish to abort KEV (Y/N) ? ")) << tail();
  kev.send("n\r");
  ASSERT_TRUE(kev.wait_for("Batch file " + dir + "/spin aborted.")) << tail();
  ASSERT_TRUE(kev.wait_for("Macro command SPIN aborted.")) << tail();
  ASSERT_TRUE(kev.wait_for("Batch file " + dir + "/outer aborted.")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  quit_and_check_terminal();
}

TEST_F(LanguagePtyTest, BadInputLeavesTheProgramRunning) {
  // Every byte value, escape sequences included, in a batch file.
  std::mt19937 rng(68010);
  std::string garbage;
  for (int i = 0; i < 4000; ++i) garbage += static_cast<char>(rng() & 0xFF);
  write_file("garbage.cmd", garbage + "\nLET @1 = 1\n");
  // A megabyte of macro file: a body far past its limit, more macros than
  // the table holds, then binary garbage.
  std::string macros = "MACRO HUGE\n";
  for (int i = 0; i < 4000; ++i) macros += "DUMP 1000 " + std::to_string(i) + "\n";
  macros += "\n";
  for (int i = 0; i < 1100; ++i)
    macros += "MACRO M" + std::to_string(i) + "\nDUMP " + std::to_string(i) + "\n\n";
  while (macros.size() < 1000000) macros += static_cast<char>(rng() & 0xFF);
  write_file("huge.mac", macros);

  kev.send("BAT " + dir + "/garbage\r");
  ASSERT_TRUE(kev.wait_for("Batch file " + dir + "/garbage completed.", 60)) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  kev.send("MLOAD " + dir + "/huge\r");
  ASSERT_TRUE(kev.wait_for("KEV : Size Over error.")) << tail();
  ASSERT_TRUE(kev.wait_for("KEV : MACRO table full.")) << tail();
  ASSERT_TRUE(kev.wait_for("Load completed.")) << tail();
  // The output key check takes a key typed while a listing is shown:
  // each command waits for the prompt.
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  kev.send("MSHOW M999\r");
  ASSERT_TRUE(kev.wait_for("  1: DUMP 999")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  kev.send("ECHO\r");
  ASSERT_TRUE(kev.wait_for("ECHO is on")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  quit_and_check_terminal();
}

}  // namespace
