// Ctrl-C during a long DUMP at a real terminal: answered N, the listing
// stops and the prompt comes back; answered Y, the program ends at once and
// nothing follows "exiting kev68k.".
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"

namespace {

const char* const QUESTION = "Do you wish to abort KEV (Y/N) ? ";

class AbortAtATerminal : public ::testing::Test {
 protected:
  PtySession kev;
  void SetUp() override {
    ASSERT_TRUE(kev.start(KEV68K_PATH));
    ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
    // 1 MB of target memory in bytes: far more lines than come out before
    // the Ctrl-C below.
    kev.send("DUMP /BYTE 0 0FFFFFH\r");
    ASSERT_TRUE(kev.wait_for("SD:000100  ")) << kev.output();
  }

  // Sends Ctrl-C and answers the question; returns the output from the
  // question on.
  std::string interrupt_and_answer(const std::string& answer) {
    kev.send("\x03");
    EXPECT_TRUE(kev.wait_for(QUESTION)) << tail();
    size_t at = kev.output().rfind(QUESTION);
    kev.send(answer);
    return at == std::string::npos ? std::string() : kev.output().substr(at);
  }

  std::string tail() const {
    const std::string& out = kev.output();
    return out.substr(out.size() > 400 ? out.size() - 400 : 0);
  }

  std::string from(size_t at) const { return at < kev.output().size() ? kev.output().substr(at) : ""; }
};

TEST_F(AbortAtATerminal, AnsweringNoStopsTheListing) {
  interrupt_and_answer("n\r");
  ASSERT_TRUE(kev.wait_for("kev68k>")) << tail();
  std::string after = from(kev.output().rfind(QUESTION));
  EXPECT_EQ(after.find("SD:"), std::string::npos) << "the listing went on after the answer: " << after;
  EXPECT_EQ(kev.output().find("SD:0FFFF0  "), std::string::npos) << "the listing ran to its end";

  // The program goes on: the next command runs.
  kev.send("XAA\r");
  EXPECT_TRUE(kev.wait_for("Unknown command  \"XAA\".")) << tail();
  ASSERT_TRUE(kev.wait_for("kev68k>"));
  kev.send("Q\r");
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

TEST_F(AbortAtATerminal, AnsweringNoDuringAPauseStopsTheListing) {
  kev.send(" ");
  // The listing has paused once the output stays the same for a moment.
  for (size_t before = 0; before != kev.output().size();) {
    before = kev.output().size();
    kev.wait_for("\x01 no such text \x01", 1);
  }
  interrupt_and_answer("n\r");
  ASSERT_TRUE(kev.wait_for("kev68k>")) << "the pause still waits for its key: " << tail();
  EXPECT_EQ(from(kev.output().rfind(QUESTION)).find("SD:"), std::string::npos) << tail();
  kev.send("Q\r");
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

TEST_F(AbortAtATerminal, AnsweringYesEndsTheProgramAtOnce) {
  interrupt_and_answer("Y\r");
  ASSERT_TRUE(kev.wait_for("exiting kev68k.")) << tail();
  EXPECT_EQ(kev.wait_exit(), 0);
  std::string after = from(kev.output().rfind("exiting kev68k.") + std::string("exiting kev68k.").size());
  EXPECT_EQ(after.find_first_not_of("\r\n"), std::string::npos) << "printed after the end: " << after;
  termios restored;
  ASSERT_TRUE(kev.terminal_settings(restored));
  EXPECT_NE(restored.c_lflag & ICANON, 0u) << "the terminal is restored";
}

}  // namespace
