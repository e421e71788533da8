/*
 * Checks how temporary files are created and how the tracked ones are removed, on request or when
 * a signal ends the process. What entries() still lists afterwards shows which files survived. The
 * tracking list belongs to the process, so the signal test works on it in a forked child.
 */
#include "mkload/temp_files.h"

#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <set>

namespace {

TEST(TempFiles, NamesAreFreshAndPrivate) {
  ScratchDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    std::string name;
    int fd = create_unique_file(dir.path, "vo", "", name);
    ASSERT_GE(fd, 0);
    close(fd);
    // A slash and eight characters: the prefix "vo" and six more.
    EXPECT_EQ(name.size(), dir.path.size() + 1 + 8);
    EXPECT_EQ(name.substr(dir.path.size() + 1, 2), "vo");
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // insert reports false for a name that came up before.
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  std::string with_suffix;
  int fd = create_unique_file(dir.path, "tempfile", ".tmp", with_suffix);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(with_suffix.substr(with_suffix.size() - 4), ".tmp");
}

TEST(TempFiles, CreationFailureIsReported) {
  ScratchDir dir;
  std::string name;
  EXPECT_LT(create_unique_file(dir.at("missing"), "vo", "", name), 0);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(TempFiles, DirectoryOfPaths) {
  EXPECT_EQ(directory_of("prog.abs"), ".");
  EXPECT_EQ(directory_of("a/b/prog.abs"), "a/b");
  EXPECT_EQ(directory_of("/prog.abs"), "/");
}

TEST(TempFiles, TerminatingSignalRemovesTrackedFiles) {
  ScratchDir dir;
  std::string kept = dir.at("finished");
  std::string temp = dir.at("half-written");
  write_text_file(kept, "x");
  write_text_file(temp, "y");
  pid_t pid = fork();
  if (pid == 0) {
    track_file(kept);
    track_file(temp);
    untrack_file(kept);
    install_cleanup_on_signals();
    // The child must die of this signal. A handler that removed the files and then exited normally
    // would fail WIFSIGNALED in the parent.
    raise(SIGTERM);
    _exit(0);  // not reached: the signal ends the process
  }
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFSIGNALED(st));
  EXPECT_EQ(WTERMSIG(st), SIGTERM);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"finished"}));
}

TEST(TempFiles, RemoveAllForgetsEverything) {
  ScratchDir dir;
  for (const char* n : {"a", "b", "c"}) {
    write_text_file(dir.at(n), n);
    EXPECT_EQ(track_file(dir.at(n)), 1);
  }
  // Holds only if no earlier test in the same process left a file tracked.
  EXPECT_EQ(tracked_file_count(), 3);
  remove_all_tracked_files();
  EXPECT_EQ(tracked_file_count(), 0);
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_EQ(track_file(std::string(5000, 'x')), 0);  // too long to hold
}

}  // namespace
