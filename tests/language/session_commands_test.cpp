// Journal, NOJournal, LOG, NOLog, PAuse, $$WREF and the commands without
// an action, run the way the main loop runs a typed line.
#include <sys/stat.h>

#include <string>

#include "shell/keys.h"
#include "shell/logfiles.h"
#include "shell/state.h"
#include "tests/language/session_fixture.h"

namespace {

TEST_F(SessionTest, JournalAndLogTakeTheirDefaultExtensions) {
  const struct {
    const char* open;
    const char* file;
  } cases[] = {
      {"JOURNAL j", "j.cmd"},                // no extension: ".cmd"
      {"J \"two words\"", "two words.cmd"},  // a quoted name keeps its blank
      {"JOURNAL j.txt", "j.txt"},            // an extension of its own stays
      {"JOURNAL a.b/j", "a.b/j.cmd"},        // only the last part counts
      {"LOG l", "l.log"},
      {"LOG l,x", "l.log"},  // the name ends at a comma
      {"LOG l.out", "l.out"},
  };
  ASSERT_EQ(mkdir("a.b", 0755), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    run(c.open);
    EXPECT_TRUE(exists(c.file));
    EXPECT_EQ(take_screen(), "");
    run("NOJOURNAL");
    run("NOLOG");
    take_screen();
  }
}

TEST_F(SessionTest, JournalTakesTypedLinesButNotNoJournal) {
  run("JOURNAL j");
  run("DUMPX 1");  // an unknown command is journalled too: it was typed
  run("ECHO OFF");
  run("NOJOURNAL");
  EXPECT_FALSE(journal_open());
  EXPECT_EQ(file_text("j.cmd"), "DUMPX 1\nECHO OFF\n");
  EXPECT_NE(take_screen().find("Command journalling stopped.\n"), std::string::npos);
  run("NOJOURNAL");
  EXPECT_EQ(take_screen(), "Command journalling not executing.\n");
}

TEST_F(SessionTest, LogTakesOutputAndTypedLinesOnlyWhileEchoIsOn) {
  run("LOG l");
  run("ECHO");      // typed under ON: logged with its answer
  run("ECHO OFF");  // logged, then the mode is OFF
  run("ECHO");      // not logged as typed; its answer is
  run("ECHO KILL");
  run("ECHO");  // nothing at all
  run("ECHO LOG");
  run("ECHO");  // the answer goes to the log only
  run("ECHO ON");
  run("NOLOG");
  EXPECT_EQ(file_text("l.log"), "ECHO\nECHO is on\nECHO OFF\nECHO is off\nECHO is log_only\n");
  EXPECT_EQ(take_screen(), "ECHO is on\nECHO is off\nTransaction logging stopped.\n");
  run("NOLOG");
  EXPECT_EQ(take_screen(), "Transaction logging not executing.\n");
}

TEST_F(SessionTest, ASecondJournalOrLogKeepsTheFirst) {
  run("JOURNAL first");
  run("JOURNAL second");
  EXPECT_EQ(take_screen(), "KEV : Journalling already active\n");
  EXPECT_FALSE(exists("second.cmd"));
  run("LOG first");
  run("LOG second");
  EXPECT_EQ(take_screen(), "KEV : Transaction logging already active\n");
  EXPECT_FALSE(exists("second.log"));
  run("NOJOURNAL");
  run("NOLOG");
  // The second attempts were typed with the journal open.
  EXPECT_EQ(file_text("first.cmd"), "JOURNAL second\nLOG first\nLOG second\n");
  EXPECT_EQ(
      file_text("first.log"),
      "LOG second\nKEV : Transaction logging already active\nNOJOURNAL\nCommand journalling stopped.\n");
}

TEST_F(SessionTest, JournalAndLogNeedANameThatCanBeOpened) {
  ASSERT_EQ(mkdir("dir.d", 0755), 0);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"JOURNAL", "KEV : Command parameter error.\n"},
      {"LOG", "KEV : Command parameter error.\n"},
      {"JOURNAL \"\"", "KEV : Command parameter error.\n"},
      {"JOURNAL dir.d", "KEV : File open error.\n"},  // a directory
      {"LOG dir.d", "KEV : File open error.\n"},
      {"LOG no/such/dir/l", "KEV : File open error.\n"},  // no such directory
      {"NOLOG x", "KEV : Command parameter error.\n"},    // takes no argument
      {"NOJOURNAL x", "KEV : Command parameter error.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    EXPECT_EQ(take_screen(), c.message);
    EXPECT_FALSE(journal_open());
    EXPECT_FALSE(log_open());
  }
}

TEST_F(SessionTest, AJournalThatCannotBeWrittenIsReportedOnceAndClosed) {
  ASSERT_EQ(symlink("/dev/full", "full.cmd"), 0);
  run("JOURNAL full");
  ASSERT_TRUE(journal_open());
  run("ECHO");
  EXPECT_EQ(take_screen(), "KEV : File write error.\nECHO is on\n");  // the line still runs
  EXPECT_FALSE(journal_open());
  run("ECHO");
  EXPECT_EQ(take_screen(), "ECHO is on\n");
  run("NOJOURNAL");
  EXPECT_EQ(take_screen(), "Command journalling not executing.\n");
}

TEST_F(SessionTest, ALogThatCannotBeWrittenIsReportedOnceAndClosed) {
  ASSERT_EQ(symlink("/dev/full", "full.log"), 0);
  run("LOG full");
  ASSERT_TRUE(log_open());
  run("ECHO");
  EXPECT_EQ(take_screen(), "KEV : File write error.\nECHO is on\n");
  EXPECT_FALSE(log_open());
  run("ECHO");
  EXPECT_EQ(take_screen(), "ECHO is on\n");
}

TEST_F(SessionTest, QuitClosesJournalAndLog) {
  run("JOURNAL j");
  run("LOG l");
  run("QUIT");
  EXPECT_FALSE(journal_open());
  EXPECT_FALSE(log_open());
  EXPECT_EQ(take_screen(), "exiting KEV.\nCommand journalling stopped.\nTransaction logging stopped.\n");
  EXPECT_EQ(file_text("j.cmd"), "LOG l\nQUIT\n");
  EXPECT_EQ(file_text("l.log"), "QUIT\nexiting KEV.\nCommand journalling stopped.\n");
}

TEST_F(SessionTest, PauseWaitsForOneKey) {
  type("xy");
  run("PAUSE");
  EXPECT_EQ(take_screen(), "Strike a key when ready . . .\n");
  // One key was taken, the next is still there.
  end_input();
  EXPECT_EQ(wait_next_key(), 'y');
}

TEST_F(SessionTest, PauseTakesAnExtendedKeyWhole) {
  type(ext(0x3B) + "z");
  run("PA");
  EXPECT_EQ(take_screen(), "Strike a key when ready . . .\n");
  end_input();
  EXPECT_EQ(wait_next_key(), 'z');
}

TEST_F(SessionTest, PauseEndsAtTheEndOfTheInput) {
  end_input();
  run("PAUSE");
  EXPECT_EQ(take_screen(), "Strike a key when ready . . .\n");
  run("PAUSE now");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
}

TEST_F(SessionTest, CommandsWithoutAnActionPrintNothing) {
  for (const char* line : {"$$WREF", "REM a remark, with (anything) in it", "TOASC x y", "TOBIN 1 2 3"}) {
    SCOPED_TRACE(line);
    run(line);
    EXPECT_EQ(take_screen(), "");
  }
  run("$$WREF x");
  EXPECT_EQ(take_screen(), "KEV : Command parameter error.\n");
  run("$$WRE");  // must be typed in full
  EXPECT_EQ(take_screen(), "EMU : What ?!? - Unknown command  \"$$WRE\".\n");
}

TEST_F(SessionTest, CalculationShowsTheValueOrOneError) {
  run("C 10+20");
  EXPECT_EQ(take_screen(),
            "Hex = 1E\nDec = 30(30)\nOct = 36\nBin = 0000,0000,0000,0000,0000,0000,0001,1110\n");
  for (const char* line : {"C", "C 7/0", "C (1+2", "CALCULATION NOSUCH"}) {
    SCOPED_TRACE(line);
    run(line);
    EXPECT_EQ(take_screen(), "KEV : Calculate argument error \n");
  }
}

}  // namespace
