/*
 * Checks the host side of the program against real system objects: keys are read from a pipe,
 * files are looked up in a temporary directory, and the clock is simply read. The keyboard is
 * process-wide state, so its fixture points it at the pipe before a test and back at standard
 * input afterwards. The flag given with the descriptor selects plain script bytes or terminal
 * keys, and the two keyboard fixtures differ in that flag. The file tests share one small tree
 * with mixed-case names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"

namespace {

// The sequences are given without their leading ESC. Several spellings lead to one code, as "OP",
// "[11~" and "[[A" all give 0x3B, and a modifier as in "[1;5A" is ignored. Unknown, cut-off or
// oversized sequences give 0.
TEST(EscapeSequences, DecodeToPcScanCodes) {
  const struct {
    const char* seq;
    uint8_t scan;
  } cases[] = {
      {"[A", SCAN_UP},   {"[B", SCAN_DOWN},  {"[C", SCAN_RIGHT},   {"[D", SCAN_LEFT},
      {"OA", SCAN_UP},   {"OD", SCAN_LEFT},  {"[2~", SCAN_INSERT}, {"[3~", SCAN_DELETE},
      {"OP", 0x3B},      {"OQ", 0x3C},       {"OR", 0x3D},         {"OS", 0x3E},
      {"[11~", 0x3B},    {"[15~", 0x3F},     {"[17~", 0x40},       {"[18~", 0x41},
      {"[19~", 0x42},    {"[20~", 0x43},     {"[21~", 0x44},       {"[[A", 0x3B},
      {"[[E", 0x3F},     {"[1;5A", SCAN_UP}, {"[1;2P", 0x3B},      {"[H", SCAN_HOME},
      {"[4~", SCAN_END}, {"[16~", 0},        {"[23~", 0},          {"[Z", 0},
      {"[", 0},          {"O", 0},           {"[99999999~", 0},    {"X", 0},
      {"[[F", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_escape_sequence(c.seq), c.scan) << c.seq;
}

// Keys from a script: the pipe takes the place of standard input and is declared not to be a
// terminal, so ESC and DEL pass through unchanged.
class ScriptedKeyboard : public ::testing::Test {
 protected:
  // A write end of -1 means already closed, so TearDown does not close it a second time.
  int fds[2] = {-1, -1};
  void SetUp() override {
    ASSERT_EQ(pipe(fds), 0);
    keyboard_use_descriptor(fds[0], false);
  }
  void TearDown() override {
    if (fds[1] >= 0) close(fds[1]);
    close(fds[0]);
    // The keyboard would otherwise keep the number of a closed descriptor into the next test.
    keyboard_use_descriptor(STDIN_FILENO, false);
  }
  void feed(const std::string& bytes) {
    // Nobody reads while this writes, so the bytes must fit in the pipe's buffer; the few used
    // here do.
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // One read gives up to two bytes, since a scan code comes as a zero and the code. Appending by
  // length keeps those zeros in the result.
  std::string drain() {
    std::string keys;
    uint8_t k[2];
    int n;
    while ((n = keyboard_read(k)) > 0) keys.append(reinterpret_cast<char*>(k), static_cast<size_t>(n));
    return keys;
  }
};

TEST_F(ScriptedKeyboard, LineEndsBecomeOneEnterAndZeroStartsAScanCode) {
  // The lengths are explicit because the text holds a NUL, and the literal is split because
  // "\x48d" would be read as a single hex escape.
  feed(std::string("a\nb\r\nc\r\r\n", 9) + std::string("\0\x48"
                                                       "d",
                                                       3));
  // CR LF counts as one Enter, so "\r\r\n" gives two: the first CR alone, then the pair.
  EXPECT_EQ(drain(), std::string("a\rb\rc\r\r\0\x48"
                                 "d",
                                 10));
  // Closing the write end is what turns an empty pipe into the end of input.
  close(fds[1]);
  fds[1] = -1;
  EXPECT_FALSE(keyboard_wait(1000));
  EXPECT_TRUE(keyboard_input_ended());
}

TEST_F(ScriptedKeyboard, KeysAreNotEndedWhileInputIsOpen) {
  EXPECT_FALSE(keyboard_key_waiting());
  EXPECT_FALSE(keyboard_input_ended());
  feed("\x1b\x7f");
  // A script's ESC and DEL are plain bytes.
  EXPECT_EQ(drain(), "\x1b\x7f");
}

// Keys from a terminal: the whole input is in the pipe and its end is
// reached, so an escape sequence is never waited for.
class TerminalKeyboard : public ScriptedKeyboard {
 protected:
  // Replaces the base SetUp instead of calling it, so just one pipe is opened; the inherited
  // TearDown still closes it.
  void SetUp() override {
    ASSERT_EQ(pipe(fds), 0);
    keyboard_use_descriptor(fds[0], true);
  }
  // Usable once per test, because it closes the write end.
  std::string keys_of(const std::string& bytes) {
    feed(bytes);
    close(fds[1]);
    fds[1] = -1;
    return drain();
  }
};

TEST_F(TerminalKeyboard, SequencesGiveScanCodesAndDelIsBackspace) {
  EXPECT_EQ(keys_of("a\x1b[Ab\x7f"), std::string("a\0\x48"
                                                 "b\x08",
                                                 5));
}

TEST_F(TerminalKeyboard, ANulByteIsNoKeyAndMakesNoScanCodeOfTheNextKey) {
  // Ctrl-@ and Ctrl-Space send a NUL; "H" behind it must not become Up.
  EXPECT_EQ(keys_of(std::string("\0Hx\0", 4)), "Hx");
}

TEST_F(TerminalKeyboard, TheKeyAfterALoneEscIsReadAsOnItsOwn) {
  // ESC DEL (Alt-Backspace) is ESC and Backspace; ESC ESC [ A is ESC and Up,
  // not ESC, ESC and the text "[A".
  EXPECT_EQ(keys_of("\x1b\x7f\x1b\x1b[A"), std::string("\x1b\x08\x1b\0\x48", 5));
}

// Of 12 ESC bytes, 11 come out as keys and the twelfth joins "[B" to give the zero and 0x50; "z"
// follows as itself.
TEST_F(TerminalKeyboard, ARunOfEscBytesIsAsManyEscKeys) {
  // Each but the last is the ESC key, none lost; the last starts the
  // sequence behind it.
  EXPECT_EQ(keys_of(std::string(12, '\x1b') + "[Bz"), std::string(11, '\x1b') + std::string("\0\x50z", 3));
}

TEST_F(ScriptedKeyboard, TheIdleHookHearsOfEveryWait) {
  // Static because the hook is a lambda without captures; it is set to 0 again so a repeated run
  // in the same process starts fresh.
  static int calls = 0;
  calls = 0;
  set_idle_hook([](uint32_t) { ++calls; });
  keyboard_wait(1);
  keyboard_wait(1);
  // The hook outlives the test unless it is removed.
  set_idle_hook(nullptr);
  EXPECT_EQ(calls, 2);
}

class HostFiles : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char templ[] = "/tmp/kevfilesXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(mkdir((dir + "/Sub").c_str(), 0700), 0);
    write_file(dir + "/Sub/Kev68k.mac", "macros");
  }
  // rmdir removes empty directories only, so the order is file, Sub, dir, and a test that adds an
  // entry has to remove it itself.
  void TearDown() override {
    std::remove((dir + "/Sub/Kev68k.mac").c_str());
    rmdir((dir + "/Sub").c_str());
    rmdir(dir.c_str());
  }
  static void write_file(const std::string& name, const char* text) {
    FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  // Takes over the file and closes it; reads at most 63 bytes, enough for the short texts here.
  static std::string read_all(FILE* f) {
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
  }
};

TEST_F(HostFiles, NamesAreFoundWithoutRegardToCaseAndWithBackslashes) {
  FILE* f = open_host_file((dir + "\\SUB\\KEV68K.MAC").c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), "macros");
  EXPECT_EQ(open_host_file((dir + "/sub/missing.mac").c_str(), "r"), nullptr);
  EXPECT_EQ(open_host_file("", "r"), nullptr);
  EXPECT_EQ(host_path("a\\b/c"), "a/b/c");
}

TEST_F(HostFiles, AnExistingNameIsFoundAsWrittenOrElseRegardlessOfCase) {
  EXPECT_EQ(find_host_path((dir + "/Sub/Kev68k.mac").c_str()), dir + "/Sub/Kev68k.mac");
  // The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(find_host_path((dir + "\\sub\\KEV68K.MAC").c_str()), dir + "/Sub/Kev68k.mac");
  EXPECT_EQ(find_host_path((dir + "/Sub").c_str()), dir + "/Sub");  // a directory exists too
  EXPECT_EQ(find_host_path((dir + "/sub/missing").c_str()), "");
  EXPECT_EQ(find_host_path(""), "");
}

TEST_F(HostFiles, SearchTriesThePathElementsInOrderUpToAnEmptyOne) {
  std::string found;
  FILE* f = search_host_file("kev68k.MAC", "r", "/nonexistent;" + dir + "/Sub", &found);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Unlike find_host_path, the reported name keeps the spelling of the request.
  EXPECT_EQ(found, dir + "/Sub/kev68k.MAC");
  f = search_host_file("kev68k.mac", "r", "/usr/bin:" + dir + "/Sub");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The empty element between the two semicolons ends the search, so Sub is not reached although
  // it holds the file.
  EXPECT_EQ(search_host_file("kev68k.mac", "r", "/nonexistent;;" + dir + "/Sub"), nullptr);
}

TEST_F(HostFiles, ADirectoryNamedTwiceInThePathIsSearchedOnceAndTheSearchGoesOn) {
  // The link makes /usr appear under a second name; "/usr/" in the path below is a third spelling.
  ASSERT_EQ(symlink("/usr", (dir + "/usr_again").c_str()), 0);
  std::string found;
  FILE* f = search_host_file("Kev68k.mac", "r", "/usr:" + dir + "/usr_again:/usr/:" + dir + "/Sub", &found);
  // Removed before the assertion, which could leave the test early and make the rmdir of dir fail.
  std::remove((dir + "/usr_again").c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(found, dir + "/Sub/Kev68k.mac");
}

TEST(Clock, NeverRunsBackwards) {
  uint64_t a = clock_microseconds();
  uint64_t b = clock_microseconds();
  EXPECT_LE(a, b);
  // The hundredths are read after b, so they may have ticked on: b = 19999 gives 1, while a
  // reading just after it can give 2.
  EXPECT_LE(clock_hundredths(), b / 10000 + 1);
}

}  // namespace
