// Macros: definition at the keyboard and from batch files, calls, MShow,
// MDelete, and the macro file written by MSAve and read by MLoad and at
// start-up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/macro_file.h"
#include "language/macros.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/state.h"
#include "tests/language/language_fixture.h"

namespace {

// The handler below is a plain function without access to the fixture, so its record is kept here
// and SetUp empties it for each test.
std::vector<std::string> dumps;
int16_t recording_dump(int16_t count, char** words) {
  std::string text;
  // words[0] is the command itself and is skipped. The arguments are joined with one blank,
  // whatever separated them: "DUMP 200,100" is recorded as "200 100".
  for (int i = 1; i < count; ++i) text += (i > 1 ? " " : "") + std::string(words[i]);
  dumps.push_back(text);
  return 1;
}

// Replaces the DUMP command by a recorder, so a test can see which macro lines ran and with which
// arguments. Each test gets its own directory for macro files, removed at the end.
class MacroTest : public LanguageTest {
 protected:
  std::string dir;

  void SetUp() override {
    LanguageTest::SetUp();
    dumps.clear();
    // Installed after the base set-up, so that nothing installed there can replace the recorder.
    install_target_handler(ICE_DUMP, recording_dump);
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kevmacXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    LanguageTest::TearDown();
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // Defines a macro at the keyboard: the lines are typed at "MACRO>".
  void define(const std::string& name, const std::string& typed_lines) {
    // The lines must wait in the key pipe before MACRO runs, because the command reads them while
    // it executes. They have to finish with an empty line, which ends the body.
    type(typed_lines);
    run("MACRO " + name);
  }
  std::string body_of(const std::string& name) {
    const MacroRecord* m = find_macro(name);
    // "(none)" keeps a missing macro apart from one with an empty body, which gives "".
    return m ? m->body : "(none)";
  }
  std::string names() {
    // Lists the names in the order of the records, so tests can check where a definition was
    // placed.
    std::string text;
    for (const MacroRecord& m : macro_list.records) text += (text.empty() ? "" : " ") + m.name;
    return text;
  }
  std::string write_file(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string does not allow. The test on f below then guards the writes.
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
  std::string contents(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "(none)";
    // c is an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
};

TEST_F(MacroTest, DefinedAtTheKeyboardUpToAnEmptyLine) {
  define("Check", "DUMP %1\nDUMP %2,%1\n\n");
  EXPECT_EQ(take_screen(), "MACRO>DUMP %1\nMACRO>DUMP %2,%1\nMACRO>\n");
  EXPECT_EQ(body_of("CHECK"), "DUMP %1\rDUMP %2,%1\r") << "the name is kept in upper case";
  run("check 100 200");
  // The call above starts the macro; its lines are carried out by the main-loop turns that follow,
  // so the recorder is checked after these.
  run_levels();
  EXPECT_EQ(dumps, (std::vector<std::string>{"100", "200 100"}));
  // The lines are echoed with their arguments filled in: with 100 and 200, "DUMP %2,%1" appears as
  // "DUMP 200,100".
  EXPECT_EQ(take_screen(), "DUMP 100\nDUMP 200,100\n\nMacro CHECK completed.\n");
}

TEST_F(MacroTest, DefinedFromABatchFileWithItsLinesShown) {
  // MACRO takes its body from the batch file that called it, up to the line of blanks, and the
  // batch goes on with "DUMP b". The body lines are shown in spite of ECHO OFF.
  push_batch("ECHO OFF\nMACRO m1\nDUMP a\n   \nDUMP b\n");
  run_levels();
  EXPECT_EQ(body_of("M1"), "DUMP a\r") << "a line of blanks ends the body";
  EXPECT_EQ(dumps, (std::vector<std::string>{"b"}));
  EXPECT_EQ(take_screen(), "DUMP a\n   \n");
}

TEST_F(MacroTest, AnEmptyBodyIsAllowed) {
  define("EMPTY", "\n");
  EXPECT_EQ(body_of("EMPTY"), "");
  take_screen();
  run("EMPTY");
  run_levels();
  EXPECT_EQ(take_screen(), "\nMacro EMPTY completed.\n");
}

TEST_F(MacroTest, ABodyPastFiveThousandBytesIsDroppedWithItsLines) {
  std::string lines;
  // Each line is 95 characters and a CR, so 60 of them need 5760 bytes, more than a body can hold.
  for (int i = 0; i < 60; ++i) lines += "DUMP " + std::string(90, 'x') + "\n";
  push_batch("MACRO BIG\n" + lines + "\nDUMP after\n");
  shell.echo_mode = ECHO_KILL;  // the definition lines would be shown
  run_levels();
  EXPECT_EQ(find_macro("BIG"), nullptr) << "a macro without its body must not run";
  EXPECT_EQ(dumps, (std::vector<std::string>{"after"})) << "no line of the definition ran as a command";
}

TEST_F(MacroTest, FiveThousandBytesJustFit) {
  // 39 lines of 127 characters and their CRs are 4992 bytes; a line of 6
  // more, its CR and the terminator make 5000.
  std::string lines;
  for (int i = 0; i < 39; ++i) lines += std::string(127, 'y') + "\n";
  shell.echo_mode = ECHO_KILL;
  define("FULL", lines + "123456\n\n");
  EXPECT_EQ(body_of("FULL").size(), 4999u);
  // One character more than above: 4992 + 7 + 1 + 1 = 5001 bytes. The "DUMP 1" behind the line
  // that overflows must be swallowed with the rest of the definition, which the check for an empty
  // record confirms.
  define("OVER", lines + "1234567\nDUMP 1\n\n");
  EXPECT_EQ(find_macro("OVER"), nullptr);
  EXPECT_TRUE(dumps.empty());
}

TEST_F(MacroTest, RedefiningKeepsThePlaceAndNewMacrosGoFirst) {
  define("A", "DUMP 1\n\n");
  define("B", "DUMP 2\n\n");
  define("A", "DUMP 3\n\n");
  // B went in front of A when it was defined; the second definition of A replaced the body without
  // moving it.
  EXPECT_EQ(names(), "B A");
  EXPECT_EQ(body_of("A"), "DUMP 3\r");
  take_screen();
  run("MSHOW");
  EXPECT_EQ(take_screen(), "MACRO B\n  1: DUMP 2\nMACRO A\n  1: DUMP 3\n");
  run("MS a");
  EXPECT_EQ(take_screen(), "MACRO A\n  1: DUMP 3\n");
}

TEST_F(MacroTest, ShowAndDeleteRefusals) {
  run("MSHOW");
  EXPECT_EQ(take_screen(), "") << "no macros: nothing shown";
  run("MSHOW X");
  EXPECT_EQ(take_screen(), "KEV : Macro not found error.\n");
  run("MDELETE");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("MDELETE X");
  EXPECT_EQ(take_screen(), "KEV : Macro not found error.\n");
  run("MACRO");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  // Macro parameters are not declared by name, so a second word is refused.
  run("MACRO A B");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  define("GONE", "DUMP 1\n\n");
  take_screen();
  run("MDEL gone");
  EXPECT_EQ(take_screen(), "Macro GONE deleted.\n");
  EXPECT_EQ(macro_count(), 0u);
}

TEST_F(MacroTest, AMacroNamedLikeACommandRunsInsteadOfIt) {
  define("DUMP", "DUMP inner %1\n\n");
  take_screen();
  shell.echo_mode = ECHO_OFF;
  run("DUMP 5");
  run_levels();
  // The body calls DUMP itself. If that name led back to the macro, the call would nest without
  // end instead of reaching the recorder with "inner 5".
  EXPECT_EQ(dumps, (std::vector<std::string>{"inner 5"})) << "inside the macro its name is the command";
}

TEST_F(MacroTest, ArgumentsLeftOutAreEmpty) {
  define("ARGS", "DUMP [%1][%2][%3][%10]\n\n");
  shell.echo_mode = ECHO_OFF;
  run("ARGS A B");
  run_levels();
  // The last pair of brackets shows that %10 is read as argument ten: taken as %1 followed by a
  // zero, it would give "[A0]".
  EXPECT_EQ(dumps, (std::vector<std::string>{"[A][B][][]"}));
  dumps.clear();
  run("ARGS 1 2 3 4 5 6 7 8 9 10");
  run_levels();
  EXPECT_EQ(dumps, (std::vector<std::string>{"[1][2][3][10]"}));
}

TEST_F(MacroTest, MacrosCallMacrosAndRecursionStopsAtTheNestingLimit) {
  define("OUTER", "DUMP outer\nINNER\nDUMP back\n\n");
  // INNER is defined after OUTER, whose body already mentions it, so the name is looked up when
  // the line runs and not at the definition.
  define("INNER", "DUMP inner\n\n");
  define("PING", "PONG\n\n");
  define("PONG", "PING\n\n");
  shell.echo_mode = ECHO_OFF;
  take_screen();
  run("OUTER");
  run_levels();
  EXPECT_EQ(dumps, (std::vector<std::string>{"outer", "inner", "back"}));
  run("PING");
  run_levels();
  // The two macros call each other without end. The message appears once and the level is back at
  // 0, so reaching the limit abandons the whole chain of calls and not just the innermost one.
  EXPECT_EQ(take_screen(), "KEV : Maximum nesting of macros reached.\n");
  EXPECT_EQ(sources.current, 0);
}

TEST_F(MacroTest, ChangingAMacroWhileItRunsTakesEffectAtItsNextCall) {
  define("SELF", "MDELETE SELF\nDUMP still\n\n");
  shell.echo_mode = ECHO_OFF;
  take_screen();
  run("SELF");
  run_levels();
  // The line behind MDELETE still runs, so a running macro must not depend on the record that was
  // just removed.
  EXPECT_EQ(dumps, (std::vector<std::string>{"still"}));
  EXPECT_EQ(find_macro("SELF"), nullptr);
}

TEST_F(MacroTest, SaveAndLoadRoundTripInReverseOrder) {
  define("FIRST", "DUMP 1\nQ\n" + std::string(120, 'L') + "\n\n");
  define("SECOND", "DUMP 2\n\n");
  take_screen();
  std::string file = dir + "/set";
  run("MSAVE " + file);
  EXPECT_EQ(take_screen(), "Saving macros to file: " + file + ".mac\n\nmacro save completed.\n");
  EXPECT_EQ(contents(file + ".mac"),
            "MACRO SECOND\nDUMP 2\n\nMACRO FIRST\nDUMP 1\nQ\n" + std::string(120, 'L') + "\n\n");
  // Empties the table so that the macros found after MLOAD can come from the file alone.
  reset_macros();
  run("MLOAD " + file);
  EXPECT_EQ(take_screen(), "Loading macros ...\nLoad completed.\n");
  // The file holds SECOND first, in list order. Loading puts each new macro in front of those
  // before it, so the order is reversed after one round trip.
  EXPECT_EQ(names(), "FIRST SECOND");
  EXPECT_EQ(body_of("FIRST"), "DUMP 1\rQ\r" + std::string(120, 'L') + "\r")
      << "one-character and long lines come back whole";
}

TEST_F(MacroTest, ReadingAMacroFile) {
  const char nul_line[] = "DUMP\0 b\n";
  // The literal holds a NUL byte, so its length is passed explicitly; the minus 1 leaves out the
  // terminator. Built from a plain pointer, the string would stop after "DUMP".
  std::string path = write_file("odd.mac",
                                "not a macro line\n"
                                "macro test extra words\r\n"
                                "DUMP a\r\n"
                                "\r\n"
                                "REM between records\n"
                                "  MACRO  two\n" +
                                    std::string(nul_line, sizeof nul_line - 1) +
                                    "\x1a\n"
                                    "MACRO\n"
                                    "DUMP orphan\n"
                                    "\n"
                                    "MACRO LAST\n"
                                    "DUMP c");
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  MacroFileReport report;
  read_macro_file(f, report);
  std::fclose(f);
  // TEST, TWO and LAST count. The MACRO line without a name does not, and its "DUMP orphan" must
  // not end up in a neighbouring macro.
  EXPECT_EQ(report.loaded, 3);
  EXPECT_EQ(names(), "LAST TWO TEST");
  EXPECT_EQ(body_of("TEST"), "DUMP a\r") << "CR LF line ends";
  EXPECT_EQ(body_of("TWO"), "DUMP b\r") << "NUL bytes dropped; a Ctrl-Z line ends the body";
  EXPECT_EQ(body_of("LAST"), "DUMP c\r") << "the end of the file ends the last body";
}

TEST_F(MacroTest, FileRecordsThatDoNotFit) {
  std::string long_name(40, 'N');
  std::string text = "MACRO KEEP\nDUMP k\n\nMACRO HUGE\n" + std::string(6000, 'h') + "\n\nMACRO " +
                     long_name + "\nDUMP n\n\nMACRO AFTER\nDUMP z\n\n";
  run("MLOAD " + write_file("big.mac", text));
  // One error is for the body of 6000 bytes and one for the name of 40 characters. Loading goes on
  // behind each of them, so AFTER is still read.
  EXPECT_EQ(take_screen(),
            "Loading macros ...\nKEV : Size Over error.\nKEV : Size Over error.\nLoad completed.\n");
  EXPECT_EQ(names(), "AFTER KEEP");
}

TEST_F(MacroTest, LoadRefusals) {
  run("MLOAD");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("MLOAD " + dir + "/missing");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
  run("MSAVE");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("MSAVE " + dir + "/none");
  EXPECT_EQ(take_screen(), "No macros stored.\n");
  // With nothing to save, the command must stop before it creates a file.
  EXPECT_EQ(contents(dir + "/none.mac"), "(none)");
}

TEST_F(MacroTest, AFailedSaveLeavesTheOldFile) {
  std::string path = write_file("keep.mac", "MACRO OLD\nDUMP old\n\n");
  define("NEW", "DUMP new\n\n");
  take_screen();
  run("MSAVE " + dir + "/no/such/dir/keep.mac");
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
  // A directory stands where the file would go: nothing is written.
  std::string blocked = dir + "/blocked.mac";
  ASSERT_EQ(std::system(("mkdir '" + blocked + "'").c_str()), 0);
  // The name already ends in ".mac" and gets no second extension, so the save runs into the
  // directory of that name.
  run("MSAVE " + blocked);
  EXPECT_EQ(take_screen(), "KEV : File open error.\n");
  EXPECT_EQ(contents(path), "MACRO OLD\nDUMP old\n\n");
  // The quotes do not become part of the file name: the text lands in the existing file and
  // replaces it as a whole.
  run("MSAVE \"" + path + "\"");
  EXPECT_EQ(contents(path), "MACRO NEW\nDUMP new\n\n");
}

TEST_F(MacroTest, TheTableHasRoomForAThousandMacros) {
  std::string text;
  // The "<=" writes one macro more than the table holds, so the last one meets a full table.
  for (size_t i = 0; i <= MACRO_COUNT_MAX; ++i) text += "MACRO M" + std::to_string(i) + "\nDUMP\n\n";
  run("MLOAD " + write_file("many.mac", text));
  EXPECT_EQ(take_screen(), "Loading macros ...\nKEV : MACRO table full.\nLoad completed.\n");
  EXPECT_EQ(macro_count(), MACRO_COUNT_MAX);
  run("MACRO ONEMORE");
  // No "MACRO>" prompt is on the screen, so the refusal comes before any line of a body is asked
  // for.
  EXPECT_EQ(take_screen(), "KEV : Not enough memory error.\n");
  run("MDELETE M0");
  take_screen();
  define("ONEMORE", "DUMP\n\n");
  EXPECT_NE(find_macro("ONEMORE"), nullptr) << "a deletion makes room again";
}

TEST_F(MacroTest, TheStartUpFileIsSearchedAlongThePath) {
  write_file("KEVTEST.MAC", "MACRO BOOT\nDUMP boot\n\n");
  shell.saved_path = dir;
  load_startup_macros("KEVTEST.MAC");
  EXPECT_EQ(take_screen(), "Loading macro file ...\n");
  EXPECT_NE(find_macro("BOOT"), nullptr);
  // Without this reset BOOT would still be there from the first load, and the second check would
  // prove nothing.
  reset_macros();
  load_startup_macros("kevtest.mac");
  EXPECT_NE(find_macro("BOOT"), nullptr) << "the program's own file is found regardless of case";
  take_screen();
  load_startup_macros("NOSUCH.MAC");
  EXPECT_EQ(take_screen(), "") << "no file, nothing said";
}

}  // namespace
