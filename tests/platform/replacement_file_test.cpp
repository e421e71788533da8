// A file written through a replacement takes its name only when the whole
// text was written: a failure leaves the old file as it was and no
// temporary file behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {

// Each test has a directory of its own, so the number of entries shows directly whether a
// temporary file was left behind.
class ReplacementFileTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char pattern[] = "/tmp/kevreplXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
  // A missing file reads as "(none)", which keeps it apart from an empty one.
  std::string contents(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "(none)";
    // The int keeps EOF distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
  // Files in the directory, "." and ".." not counted.
  int entries() {
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    }
    closedir(d);
    return n;
  }
};

TEST_F(ReplacementFileTest, ACompleteWriteReplacesTheFileAndKeepsItsMode) {
  std::string path = dir + "/m.mac";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("old\n", f);
  std::fclose(f);
  // The mode is set explicitly so that it differs from the 0644 a new file gets under the common
  // umask of 022; otherwise a lost mode could go unnoticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  FileReplacement r;
  ASSERT_TRUE(open_replacement(path.c_str(), "w", r) != nullptr);
  std::fputs("new\n", r.file);
  EXPECT_EQ(contents(path), "old\n") << "the old file stays until the new one is complete";
  ASSERT_TRUE(commit_replacement(r) != 0);
  EXPECT_EQ(contents(path), "new\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

TEST_F(ReplacementFileTest, AFailedWriteLeavesTheOldFile) {
  std::string path = dir + "/m.mac";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("old\n", f);
  std::fclose(f);
  FileReplacement r;
  ASSERT_TRUE(open_replacement(path.c_str(), "w", r) != nullptr);
  // The disk fills up under the writer.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Swaps the descriptor beneath the open stream, so r.file stays valid while its writes fail with
  // "no space left". The original descriptor can then be closed.
  ASSERT_GE(dup2(full, fileno(r.file)), 0);
  close(full);
  // A text this short normally stays in the stream's buffer, so the failure appears when the
  // commit flushes it, not here.
  std::fputs("new contents that never reach the disk\n", r.file);
  EXPECT_FALSE(commit_replacement(r) != 0);
  EXPECT_EQ(contents(path), "old\n");
  EXPECT_EQ(entries(), 1);
}

// No old file exists here, so after the discard the directory must be empty. A missing directory
// or an empty name already fails at the opening, with null.
TEST_F(ReplacementFileTest, AbandonedAndImpossibleReplacementsChangeNothing) {
  std::string path = dir + "/m.mac";
  FileReplacement r;
  ASSERT_TRUE(open_replacement(path.c_str(), "w", r) != nullptr);
  std::fputs("half", r.file);
  discard_replacement(r);
  EXPECT_EQ(contents(path), "(none)");
  EXPECT_EQ(entries(), 0);
  EXPECT_FALSE(open_replacement((dir + "/no/such/dir/m.mac").c_str(), "w", r) != nullptr);
  EXPECT_FALSE(open_replacement("", "w", r) != nullptr);
}

TEST_F(ReplacementFileTest, AFileInTheCurrentDirectory) {
  // With a null buffer getcwd allocates the result, which is freed below.
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  FileReplacement r;
  // The outcome is kept in a variable and asserted after the chdir back: the current directory
  // belongs to the whole process, and a fatal assertion here would leave later tests in a removed
  // directory.
  bool begun = open_replacement("here.mac", "w", r) != nullptr;
  if (begun) {
    std::fputs("x\n", r.file);
    EXPECT_TRUE(commit_replacement(r) != 0);
  }
  ASSERT_EQ(chdir(old), 0);
  std::free(old);
  ASSERT_TRUE(begun);
  // Reading by the full path shows that the bare name landed in the directory that was current at
  // the time.
  EXPECT_EQ(contents(dir + "/here.mac"), "x\n");
}

}  // namespace
