// A long DUMP at a real terminal: SPACE pauses the listing, Enter resumes it
// where it stopped, ESC ends it and the prompt comes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pty_session.h"

namespace {

// The address of the last complete dump line in the output, or -1.
long last_dump_line(const std::string& out) {
  size_t end = out.rfind('\n');
  while (end != std::string::npos && end > 0) {
    size_t start = out.rfind('\n', end - 1);
    size_t at = start == std::string::npos ? 0 : start + 1;
    if (out.compare(at, 3, "SD:") == 0) return std::strtol(out.substr(at + 3, 6).c_str(), nullptr, 16);
    if (start == std::string::npos) break;
    end = start;
  }
  return -1;
}

// Reads until the output stops growing; the listing then waits for a key.
std::string read_until_quiet(PtySession& kev) {
  size_t before = 0;
  for (int round = 0; round < 30; ++round) {
    before = kev.output().size();
    kev.wait_for("\x01 no such text \x01", 1);
    if (kev.output().size() == before) break;
  }
  return kev.output();
}

std::string dump_line_start(long address) {
  char text[16];
  std::snprintf(text, sizeof text, "SD:%06lX  ", address);
  return text;
}

TEST(DumpAtATerminal, SpacePausesEnterResumesEscEnds) {
  PtySession kev;
  ASSERT_TRUE(kev.start(KEV68K_PATH));
  ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output();
  // 1 MB of target memory in bytes: far more lines than the pauses below let through.
  kev.send("DUMP /BYTE 0 0FFFFFH\r");
  ASSERT_TRUE(kev.wait_for("SD:000100  ")) << kev.output();

  kev.send(" ");
  std::string paused = read_until_quiet(kev);
  long stopped_at = last_dump_line(paused);
  ASSERT_GE(stopped_at, 0x100) << paused.substr(paused.size() > 400 ? paused.size() - 400 : 0);
  ASSERT_LT(stopped_at, 0xFFFF0) << "the listing ran to its end instead of pausing";

  // Enter: the very next line follows (a header line may stand between).
  kev.send("\r");
  ASSERT_TRUE(kev.wait_for(dump_line_start(stopped_at + 0x10))) << kev.output().substr(paused.size());
  std::string resumed = kev.output().substr(paused.size());
  size_t next = resumed.find(dump_line_start(stopped_at + 0x10));
  std::string between = resumed.substr(0, next);
  EXPECT_TRUE(between.find("SD:") == std::string::npos)
      << "lines between the pause and the resume: " << between;

  // ESC: the listing ends and the prompt is back.
  kev.send("\x1b");
  ASSERT_TRUE(kev.wait_for("kev68k>")) << kev.output().substr(kev.output().size() - 400);
  std::string all = kev.output();
  EXPECT_EQ(all.find("SD:0FFFF0  "), std::string::npos) << "ESC did not end the listing";
  long ended_at = last_dump_line(all.substr(0, all.rfind("kev68k>")));
  EXPECT_GT(ended_at, stopped_at);

  kev.send("Q\r");
  EXPECT_TRUE(kev.wait_for("exiting kev68k."));
  EXPECT_EQ(kev.wait_exit(), 0);
}

}  // namespace
