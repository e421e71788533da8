// The fixture of the LOAD, SAVE and VERIFY tests: the simulated board of
// this build, the screen captured, and a scratch directory as the current
// directory.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objfiles/objfile_commands.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbols.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"

// Puts a test on a newly started simulated board with an empty symbol table and moves the process
// into a scratch directory, so that plain file names in command lines end up there. run() passes a
// line through the tokenizer to a command handler and hands back the captured screen text, while
// fill(), memory() and pc() reach the board directly, without the commands under test. A derived
// class must call this SetUp first and this TearDown last.
class ObjfileCommandsTest : public ::testing::Test {
 protected:
  std::string screen;
  std::string dir;
  char previous_dir[4096] = {};

  void SetUp() override {
    PortBackendConfig config;
    std::string message;
    ASSERT_TRUE(start_port_backend(config, message)) << message;
    ASSERT_EQ(initialise_board_and_units(), 1);
    reset_shell_state();
    console_reset();
    clear_symbol_table();
    force_setting = false;
    terminal_capture_output(&screen);
    char templ[] = "/tmp/kevobjXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    // The working directory belongs to the whole process. It is saved before the change, so
    // TearDown can leave the scratch directory before deleting it.
    ASSERT_NE(getcwd(previous_dir, sizeof previous_dir), nullptr);
    ASSERT_EQ(chdir(templ), 0);
  }
  void TearDown() override {
    // The capture ends first, as it points to a member that dies with the fixture.
    terminal_capture_output(nullptr);
    ASSERT_EQ(chdir(previous_dir), 0);
    clear_symbol_table();
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write_file(const std::string& name, const std::string& content) const {
    std::ofstream out(path(name), std::ios::binary);
    out << content;
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs a command line in the scratch directory. Returns what it showed;
  // `result` gets its status.
  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line, int16_t* result = nullptr) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    const int16_t status = handler(words.count, words.words.data());
    if (result) *result = status;
    flush_output(1);
    std::string shown;
    // The swap empties the capture buffer, so the next call returns only its own output.
    shown.swap(screen);
    return shown;
  }
  std::vector<uint8_t> memory(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    // EXPECT rather than ASSERT: a fatal assertion contains a plain return, which a function with
    // a result cannot use.
    EXPECT_EQ(read_memory(SPACE_SP, address, count, 1, bytes.data(), false), count);
    return bytes;
  }
  void fill(uint32_t address, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write_memory(SPACE_SP, address, bytes.size(), 1, bytes.data(), true, false), bytes.size());
  }
  uint32_t pc() {
    uint32_t value = 0;
    EXPECT_TRUE(read_register(REG_PC, value));
    return value;
  }
};

using Bytes = std::vector<uint8_t>;
