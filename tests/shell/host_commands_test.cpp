/*
 * Drives the host-side commands as typed lines and checks three things: the screen, the shared
 * shell state they change and the error shown for bad parameters. Most commands act at once, but
 * FNKEY leaves a key number behind for the next turn of the main loop. The later tests call the
 * start-up helpers directly, covering the program name, the batch command, the saved path and the
 * command-line options. Option cases go through one parse helper, which also demands an error text
 * for each refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include <cstdio>

#include "shell/console.h"
#include "shell/logfiles.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace {

using HostCommandTest = ShellTest;

TEST_F(HostCommandTest, EchoSetsAndShowsTheMode) {
  const struct {
    const char* line;
    int16_t mode;
  } cases[] = {{"ECHO off", ECHO_OFF}, {"EC KILL", ECHO_KILL}, {"echo Log", ECHO_LOG}, {"ECHO ON", ECHO_ON}};
  // Commands and modes are accepted in mixed case, and EC stands for ECHO. The row order matters:
  // the last one sets ON, which the bare ECHO below then reports.
  for (const auto& c : cases) {
    run(c.line);
    EXPECT_EQ(shell.echo_mode, c.mode) << c.line;
  }
  // Whatever the loop left on the screen is discarded, so the next comparison sees just the
  // answer.
  take_screen();
  run("ECHO");
  EXPECT_EQ(take_screen(), "ECHO is on\n");
  run("ECHO LOG");
  run("ECHO OFF");
  run("ECHO");
  EXPECT_EQ(take_screen(), "ECHO is off\n");
  run("ECHO MAYBE");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  // A refused parameter must leave the earlier mode in place.
  EXPECT_EQ(shell.echo_mode, ECHO_OFF);
  run("ECHO ON OFF");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(HostCommandTest, EchoAloneUnderLogGoesToTheLogOnly) {
  FILE* log = std::tmpfile();
  log_files.log = log;
  run("ECHO LOG");
  run("ECHO");
  EXPECT_EQ(take_screen(), "");
  // The console lets go of the stream before the test rewinds, reads and closes it.
  log_files.log = nullptr;
  std::rewind(log);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, log);
  std::fclose(log);
  // "ECHO LOG" was typed under ON and is logged; "ECHO" was typed under LOG
  // and is not, but its answer is.
  EXPECT_EQ(std::string(buf, n), "ECHO LOG\nECHO is log_only\n");
}

TEST_F(HostCommandTest, PromptChangesTheNameAndRawPromptPrintsIt) {
  run("PROMPT target");
  EXPECT_EQ(shell.prompt_name, "target");
  // The raw form prints the name alone, with no newline, and refuses an argument. The plain form
  // is the opposite and needs one.
  run("$$PROMPT");
  EXPECT_EQ(take_screen(), "target");
  run("PR");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("$$PROMPT x");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(HostCommandTest, BeepRingsTheBell) {
  run("BEEP");
  EXPECT_EQ(take_screen(), "\a");
  run("BEEP 3");
  EXPECT_EQ(take_screen(), "\a\a\a");
  run("BEEP x");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  // The count must be a number of at least 1, so zero is refused and does not count as a silent
  // success.
  run("BEEP 0");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(HostCommandTest, ClsClearsTheScreen) {
  run("CLS");
  // The cursor goes home first, then the whole screen is erased.
  EXPECT_EQ(take_screen(), "\x1b[H\x1b[2J");
}

TEST_F(HostCommandTest, ExecuteRunsACommandAndNeedsOne) {
  run("EXEC");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(HostCommandTest, KeyDefinesListsAndRefusesFunctionKeys) {
  // Double quotes around a definition are removed, while single quotes stay part of it. The
  // backslash and N are stored as two characters, not turned into a newline.
  run("KEY 3 = \"DUMP 100\\N\"");
  run("K 1=D 1");
  run("KEY 9 = 'a=b' x");  // a quoted item alone
  run("KEY 10 = x 'a=b'");
  EXPECT_EQ(take_screen(), "");
  EXPECT_EQ(shell.key_definitions[3], "DUMP 100\\N");
  EXPECT_EQ(shell.key_definitions[1], "D 1");
  EXPECT_EQ(shell.key_definitions[9], "'a=b'");
  EXPECT_EQ(shell.key_definitions[10], "x 'a=b'");
  run("KEY");
  EXPECT_EQ(take_screen(), "key  1 = D 1\nkey  3 = DUMP 100\\N\nkey  9 = 'a=b'\nkey 10 = x 'a=b'\n");

  // Keys run from 1 to 10, so 11 and 0 are both refused. The last row has an equals sign, but
  // inside quotes it is text and does not separate the number from the definition.
  const char* bad[] = {"KEY 11 = x", "KEY 0 = x", "KEY 1 x", "KEY A = x", "KEY 1 '=' x"};
  for (const char* line : bad) {
    run(line);
    EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n") << line;
  }
  // A definition holds at most 79 characters. One of 80 is refused whole, not cut short, and the
  // key stays empty.
  run("KEY 2 = " + std::string(80, 'z'));
  EXPECT_EQ(take_screen(), "KEV : Size Over error.\n");
  EXPECT_EQ(shell.key_definitions[2], "");
  run("KEY 2 = " + std::string(79, 'z'));
  EXPECT_EQ(shell.key_definitions[2].size(), 79u);
}

TEST_F(HostCommandTest, FnkeyRunsTheKeyNext) {
  run("KEY 4 = ECHO OFF");
  run("FNKEY 4");
  // FNKEY merely records the key number. The definition runs in the next main loop turn, which
  // also resets the number to 0 so that the key runs once.
  EXPECT_EQ(shell.pending_key, 4);
  run_main_loop_turn();
  EXPECT_EQ(shell.echo_mode, ECHO_OFF);
  EXPECT_EQ(shell.pending_key, 0);
  run("FN 0");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("FN");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

// Both slash styles end the directory part, the extension is dropped and the rest is cut to eight
// characters. An empty name, a path ending in a slash and a null pointer all fall back to "KEV".
TEST(ProgramName, ComesFromTheBaseNameOfTheProgramFile) {
  EXPECT_EQ(program_name_from("C:\\TOOLS\\KEV68K.EXE"), "KEV68K");
  EXPECT_EQ(program_name_from("/usr/local/bin/kev68k"), "kev68k");
  EXPECT_EQ(program_name_from("build/kev68k.debug"), "kev68k");
  EXPECT_EQ(program_name_from("averyverylongname"), "averyver");
  EXPECT_EQ(program_name_from(""), "KEV");
  EXPECT_EQ(program_name_from("dir/"), "KEV");
  EXPECT_EQ(program_name_from(nullptr), "KEV");
}

// A blank or a comma would end the file name when the command is split into words, so either one
// brings in the quotes. The newline completes the command line.
TEST(StartupBatch, NamesWithBlanksAreQuoted) {
  EXPECT_EQ(startup_batch_command("job.cmd"), "BAT job.cmd\n");
  EXPECT_EQ(startup_batch_command("my job.cmd"), "BAT \"my job.cmd\"\n");
  EXPECT_EQ(startup_batch_command("a,b"), "BAT \"a,b\"\n");
}

// The variable name is matched in any letter case but must be complete, so PATHX is passed over.
// The empty "path=" does not wipe out "/one"; the later "Path" entry replaces it.
TEST(SavedPath, LastNonEmptyPathEntryWins) {
  char a[] = "HOME=/x";
  char b[] = "PATH=/one";
  char c[] = "path=";
  char d[] = "Path=/two;/three";
  char e[] = "PATHX=/no";
  char* env[] = {a, b, c, d, e, nullptr};
  EXPECT_EQ(path_from_environment(env), "/two;/three");
  char* none[] = {a, nullptr};
  EXPECT_EQ(path_from_environment(none), "");
}

struct OptionCase {
  std::vector<const char*> args;
  bool ok;
};

// Puts a program name in front of the arguments, as the parser expects for argv[0]. The array has
// no closing null pointer, so the count is its only bound. The env argument stands for the board
// choice taken from the environment, and null means none.
KevOptions parse(std::vector<const char*> args, bool* ok, const char* env = nullptr) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("kev68k"));
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  KevOptions o;
  std::string error;
  *ok = parse_options(static_cast<int>(argv.size()), argv.data(), env, o, error) != 0;
  if (!*ok) {
    EXPECT_FALSE(error.empty());
  }
  return o;
}

TEST(Options, AreParsedBeforeTheBatchFile) {
  bool ok = false;
  KevOptions o = parse({"--board=isa", "--cpu=68010", "--emulation-memory=256", "--target=t.txt", "--ems=64",
                        "--pace=fast", "--gdb=127.0.0.1:2331", "job.cmd"},
                       &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(o.board, BOARD_ISA);
  EXPECT_TRUE(o.cpu_68010);
  EXPECT_EQ(o.emulation_memory_kb, 256);
  EXPECT_EQ(o.target_file, "t.txt");
  EXPECT_EQ(o.ems_pages, 64);
  EXPECT_EQ(o.pace, PACE_FAST);
  EXPECT_EQ(o.batch_file, "job.cmd");
  EXPECT_TRUE(o.gdb);
  EXPECT_EQ(o.gdb_endpoint, "127.0.0.1:2331");
  // A port alone is enough for an endpoint, and the text is kept as given.
  o = parse({"--gdb=0"}, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(o.gdb_endpoint, "0");

  o = parse({}, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(o.board, BOARD_SIM);
  EXPECT_FALSE(o.cpu_68010);
  EXPECT_EQ(o.emulation_memory_kb, 512);
  EXPECT_EQ(o.ems_pages, 0);
  EXPECT_EQ(o.pace, PACE_AUTO);
  EXPECT_FALSE(o.gdb);
  // Automatic pace is settled by the flag: true gives real time and false gives fast.
  EXPECT_EQ(effective_pace(o, true), PACE_REALTIME);
  EXPECT_EQ(effective_pace(o, false), PACE_FAST);
}

TEST(Options, BadOnesAreRefused) {
  // Sizes such as 100 and 500 fail because they are not multiples of 64, while 256 and 512 pass
  // above. Port 65536 is one past the largest 16-bit value. An option after the batch file is
  // refused, and so is a second batch file.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},
      {"--board=pci"},
      {"--cpu=68020"},
      {"--emulation-memory=513"},
      {"--emulation-memory=3"},
      {"--emulation-memory=4"},  // the size probe counts 64 KB groups
      {"--emulation-memory=100"},
      {"--emulation-memory=500"},
      {"--emulation-memory=-4"},
      {"--emulation-memory=1k"},
      {"--ems=99999"},
      {"--pace=slow"},
      {"--gdb"},
      {"--gdb="},
      {"--gdb=65536"},
      {"--gdb=localhost:"},
      {"--gdb=port"},
      {"--target="},
      {"--board"},
      {"--help=yes"},
      {"a.cmd", "b.cmd"},
      {"a.cmd", "--cpu=68010"},
      {"-x"},
  };
  for (const auto& args : bad) {
    // Starting from true means that a false result must come from the parser.
    bool ok = true;
    parse(args, &ok);
    EXPECT_FALSE(ok) << args[0];
  }
}

// The arguments are writable arrays because argv takes pointers to non-const characters. Both runs
// must return from kev_main instead of entering the command loop.
TEST(Options, ABadCommandLineEndsWithStatusTwoAndHelpWithZero) {
  char program[] = "kev68k";
  char bad[] = "--frobnicate";
  char help[] = "--help";
  char* env[] = {nullptr};
  char* bad_argv[] = {program, bad, nullptr};
  char* help_argv[] = {program, help, nullptr};
  EXPECT_EQ(kev_main(2, bad_argv, env), 2);
  EXPECT_EQ(kev_main(2, help_argv, env), 0);
}

// An explicit option wins over the environment, and an unknown board name there is an error, not a
// silent default. A bare "--" ends the options, so the word after it is a batch file even though
// it begins with dashes.
TEST(Options, TheEnvironmentChoosesTheBoardUnlessAnOptionDoes) {
  bool ok = false;
  EXPECT_EQ(parse({}, &ok, "isa").board, BOARD_ISA);
  EXPECT_EQ(parse({"--board=sim"}, &ok, "isa").board, BOARD_SIM);
  parse({}, &ok, "nonsense");
  EXPECT_FALSE(ok);
  KevOptions o = parse({"--", "--odd-name.cmd"}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(o.batch_file, "--odd-name.cmd");
  EXPECT_TRUE(parse({"--help"}, &ok).help);
}

}  // namespace
