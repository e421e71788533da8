/*
 * Drives the line editor and the simpler key readers with scripted keystrokes and compares the
 * lines that come out. For command lines, session() feeds the keys through the main loop and a
 * recording DUMP handler collects what was dispatched; the readers that answer prompts are called
 * directly after type() has queued their keys. The tests also look at the shared shell state, such
 * as the two histories, the level stack and the abort and quit flags. Keys have to be queued
 * before a reader is called.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/keys.h"
#include "shell/keywords.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/logfiles.h"
#include "shell_fixture.h"

namespace {

// Filled by record_dump and living outside the fixture, so it has to be emptied for each test.
std::vector<std::string> executed;
// Joins the words with single blanks, so expected lines show the split words and not the original
// spacing. The result 1 reports success.
int16_t record_dump(int16_t count, char** words) {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + std::string(words[i]);
  executed.push_back(line);
  return 1;
}

class LineEditorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    executed.clear();
    install_target_handler(ICE_DUMP, record_dump);
  }
};

// An extended key is read as two values, 0 and then the scan code. These are std::string objects
// so that they can be joined to literals with +.
const std::string up = ext(SCAN_UP);
const std::string down = ext(SCAN_DOWN);
const std::string left = ext(SCAN_LEFT);
const std::string right = ext(SCAN_RIGHT);
const std::string ins = ext(SCAN_INSERT);
const std::string del = ext(SCAN_DELETE);

// After recall the cursor stands at 5, behind "D 100"; three lefts bring it to 2, on the "1", and
// the inserted "2" pushes the rest right to give "D 2100".
TEST_F(LineEditorTest, UpRecallsAndInsertModeEdits) {
  // Type a line, recall it, move into it, insert text, run it.
  session("D 100\r" + up + left + left + left + ins + "2" + "\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 100", "D 2100"}));
}

// Two lefts from the end of "D 100" put the cursor on the first "0", so "77" replaces both zeros.
// In "D 12345" the cursor ends on the "4", and two deletes take the "4" and the "5".
TEST_F(LineEditorTest, OverwriteIsTheDefaultAndDeleteRemovesAtTheCursor) {
  session("D 100" + left + left + "77\r" + "D 12345" + left + left + del + del + "\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 177", "D 123"}));
}

// In the second line the cursor is on the "2" when backspace removes the "1"; right then moves
// behind the "2" and "5" is appended, giving "D 25".
TEST_F(LineEditorTest, BackspaceDeletesBeforeTheCursor) {
  session("D 1009\b\r" + std::string("D 12") + left + "\b" + right + "5\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 100", "D 25"}));
}

// The cycle is 17 steps long even with three lines stored, because unused slots count as empty
// lines. The 18th step therefore shows "D 2", the same as the first.
TEST_F(LineEditorTest, HistoryHoldsSeventeenEntriesAndWrapsToTheEmptyLine) {
  std::string keys;
  for (int i = 0; i < 3; ++i) keys += "D " + std::to_string(i) + "\r";
  // Up seventeen times comes back to the empty line; one more is the newest.
  for (int i = 0; i < 17; ++i) keys += up;
  keys += "\r";  // empty: nothing runs
  for (int i = 0; i < 18; ++i) keys += up;
  keys += "\r";
  // Down from the newest entry is the empty line again.
  keys += up + down + "D 9\r";
  session(keys);
  EXPECT_EQ(executed, (std::vector<std::string>{"D 0", "D 1", "D 2", "D 2", "D 9"}));
}

// Ctrl-A is followed by no Enter, yet the line runs a second time, so the key both recalls and
// submits. It brings back all 82 characters, while the history slot read by Up was cut to 69.
TEST_F(LineEditorTest, HistoryKeepsSixtyNineCharactersCtrlARepeatsTheWholeLine) {
  std::string line = "D " + std::string(80, '1');
  session(line + "\r" + "\x01" + up + "\r");
  ASSERT_EQ(executed.size(), 3u);
  EXPECT_EQ(executed[0], line);
  EXPECT_EQ(executed[1], line);
  EXPECT_EQ(executed[2], line.substr(0, 69));
}

// A trailing \N stands for Enter, so F3 runs at once. F4 has none and leaves the line open for the
// typed "5". A definition that is nothing but the mark is inserted as plain text.
TEST_F(LineEditorTest, FunctionKeysInsertTheirTextOrRunIt) {
  set_key_definition(3, "D 300\\N");
  set_key_definition(4, "D 4");
  set_key_definition(5, "\\n");  // too short to carry the Enter mark
  session(ext(SCAN_F1 + 2) + ext(SCAN_F1 + 3) + "5\r" + "D " + ext(SCAN_F1 + 4) + "\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 300", "D 45", "D \\n"}));
}

// With the cursor on the "1" the function key is dropped altogether; its text is neither inserted
// nor appended.
TEST_F(LineEditorTest, FunctionKeysOnlyWorkAtTheEndOfTheLine) {
  set_key_definition(1, "XX");
  session("D 1" + left + ext(SCAN_F1) + "\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 1"}));
}

// The first Enter stores nothing. The blank line goes to slot 0 and, recalled and entered again,
// to slot 1, so next ends at 2.
TEST_F(LineEditorTest, EmptyLinesAreNotStoredBlankLinesAre) {
  session("\r   \r" + up + "\r");
  EXPECT_EQ(command_history.next, 2);
  EXPECT_EQ(command_history.entry[0], "   ");
}

TEST_F(LineEditorTest, ALeadingBackslashIsIgnored) {
  session("\\D 5\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 5"}));
}

// 0xFF is -1 when char is signed, so this also checks that such a byte is not taken for the end of
// the input.
TEST_F(LineEditorTest, ControlAndHighBytesAreIgnored) {
  session(std::string("D\x02\x7f\xff\x80 6\r"));
  EXPECT_EQ(executed, (std::vector<std::string>{"D 6"}));
}

// There is no Enter after the 496th character: reaching that length drops the line by itself, and
// "D 7" begins a new one.
TEST_F(LineEditorTest, ALineOf496CharactersIsDiscarded) {
  std::string keys = "D " + std::string(494, '1');  // 496 characters
  session(keys + "D 7\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 7"}));
  std::string keys495 = "D " + std::string(493, '1');
}

TEST_F(LineEditorTest, ALineOf495CharactersRuns) {
  session("D " + std::string(493, '2') + "\r");
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].size(), 495u);
}

// The handler prints nothing, so what is left is the editor's own echo. Enter shows as a line
// feed, and the end of the input at the second prompt leaves the program.
TEST_F(LineEditorTest, PromptShowsTheNameAndTypedKeysAreEchoed) {
  std::string out = session("D 1\r");
  EXPECT_EQ(out, "KEV>D 1\nKEV>exiting KEV.\n");
}

TEST_F(LineEditorTest, EscDropsTheLineCtrlZQuits) {
  // The literals are split because a hex escape takes every hex digit that follows: "\x1bD" in one
  // piece would be a single, different escape.
  std::string out = session(
      "D 1\x1b"
      "D 2\r\x1a"
      "D 3\r");
  EXPECT_EQ(executed, (std::vector<std::string>{"D 2"})) << out;
  EXPECT_TRUE(shell.quit_flag);
}

// Ctrl-E recalls the last answer. Both answers enter input_history, the recalled one included,
// while command_history stays untouched, so prompts never mix with command recall.
TEST_F(LineEditorTest, ReadInputLineEditsAndKeepsItsOwnHistory) {
  type(
      "abc\bd\r"
      "\x05\r"
      "x\x1b");
  std::string answer;
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "abd");
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "abd");
  EXPECT_EQ(read_input_line(answer), 0);  // ESC
  EXPECT_EQ(command_history.next, 0);
  EXPECT_EQ(input_history.next, 2);
}

// The 128th character ends the answer without an Enter. The two left over stay queued and become
// the next answer, together with the Enter.
TEST_F(LineEditorTest, ReadInputLineEndsAt128Characters) {
  type(std::string(130, 'q') + "\r");
  std::string answer;
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, std::string(128, 'q'));
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "qq");
}

// Answers from a file keep leading blanks, lose the CR, and shrink to nothing when they are all
// blanks. Reaching the end of the file still returns 1, not the 0 that ESC gives.
TEST_F(LineEditorTest, ReadInputLineTakesTheAnswerFromARunningBatchFile) {
  FILE* f = std::tmpfile();
  std::fputs("  answer one\r\n    \n", f);
  std::rewind(f);
  push_batch_level(f, "B");
  std::string answer;
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "  answer one");
  EXPECT_EQ(read_input_line(answer), 1);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(read_input_line(answer), 1);  // end of file ends the level
  EXPECT_EQ(sources.current, 0);
  EXPECT_EQ(take_screen(), "  answer one\n\nBatch file B completed.\n");
}

TEST_F(LineEditorTest, ReadInputLineIsJournaledSoAReplayAnswersTheSame) {
  FILE* journal = std::tmpfile();
  log_files.journal = journal;
  type("42\r");
  std::string answer;
  read_input_line(answer);
  std::rewind(journal);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, journal), 3u);
  EXPECT_STREQ(buf, "42\n");
}

TEST_F(LineEditorTest, GetCharSkipsControlKeysAndStopsOnEsc) {
  type(std::string("\x01") + ext(SCAN_UP) + "k" + "\x1b");
  // Filled with non-zero bytes so that the string comparison passes only if get_char writes the
  // terminator too.
  char c[2] = {'?', '?'};
  EXPECT_EQ(get_char(c), 1);
  EXPECT_STREQ(c, "k");
  EXPECT_EQ(get_char(c), 0);
}

// Of the twenty characters ten are kept, and backspace takes one of those, leaving nine. ESC
// raises the abort flag but still hands over what was typed.
TEST_F(LineEditorTest, ReadSimpleLineKeepsItsLimit) {
  type(std::string(20, 'y') + "\b\r" + "abc\x1b");
  std::string out;
  read_simple_line(out, 10);
  EXPECT_EQ(out, std::string(9, 'y'));
  read_simple_line(out, 10);
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(shell.abort_flag);
}

TEST_F(LineEditorTest, EndOfInputEndsEveryReader) {
  end_input();
  std::string out;
  EXPECT_EQ(read_input_line(out), 0);
  char c[2];
  EXPECT_EQ(get_char(c), 0);
  read_simple_line(out);
  EXPECT_EQ(out, "");
}

// The ring takes 127 keys. Once it is full a poll must leave the next key unread, since taking it
// would lose it; the last two lines show that it arrives after the ring is drained.
TEST_F(LineEditorTest, TheTypeAheadRingNeverOverwritesKeys) {
  std::string keys(300, 'a');
  type(keys);
  for (int i = 0; i < 300; ++i) poll_keyboard();
  int queued = 0;
  while (!type_ahead_empty()) {
    EXPECT_EQ(type_ahead_take(), 'a');
    ++queued;
  }
  EXPECT_EQ(queued, 127);
  // The keys that did not fit are still there.
  poll_keyboard();
  EXPECT_EQ(next_queued_key(), 'a');
}

// The question is asked from inside key_available, which also consumes the answer line, so "n"
// leaves no key behind. A "no" still sets the abort flag, which stops the running command but not
// the program.
TEST_F(LineEditorTest, CtrlCAsksAndNoGoesOn) {
  terminal_raise_interrupt();
  type("n\r");
  EXPECT_FALSE(key_available());
  EXPECT_FALSE(shell.quit_flag);
  EXPECT_TRUE(shell.abort_flag);
  EXPECT_EQ(take_screen(), "\nDo you wish to abort KEV (Y/N) ? n\n");
  terminal_raise_interrupt();
  type("yes\r");
  key_available();
  EXPECT_TRUE(shell.quit_flag);
  EXPECT_EQ(take_screen(), "\nDo you wish to abort KEV (Y/N) ? yes\nexiting KEV.\n");
}

}  // namespace
