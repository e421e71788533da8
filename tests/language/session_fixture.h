// The session's host commands on the shell of the unit tests: screen
// captured, keys from a pipe, the handlers of language/session_commands.h
// installed, and a scratch directory to write journals and logs into.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "language/session_commands.h"
#include "shell/errors.h"
#include "tests/shell/shell_fixture.h"

class SessionTest : public ShellTest {
 protected:
  std::string scratch;
  std::string previous_dir;

  void SetUp() override {
    ShellTest::SetUp();
    clear_error_shown();
    install_session_commands();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous_dir = cwd;
    char dir[] = "/tmp/kevsessXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    scratch = dir;
    ASSERT_EQ(chdir(scratch.c_str()), 0);
  }
  void TearDown() override {
    ShellTest::TearDown();  // closes a journal or log still open
    ASSERT_EQ(chdir(previous_dir.c_str()), 0);
    std::string command = "rm -rf '" + scratch + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }
};
