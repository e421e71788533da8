// ASSEMBLE: prompts, words written to target memory, the "^" step back and
// its ring of 16, assembler errors, labels, and the ways the command ends.
#include <string>
#include <vector>

#include "asm_command_fixture.h"
#include "symbols/symbol_names.h"

// Plays typed lines into ASSEMBLE and compares three things: the screen, the words in target
// memory and the command's result. session() loads the script, clears the screen and runs the
// command, so what the script still holds afterwards shows how far the command read. An accepted
// instruction moves the prompt on by its length; a rejected line or a comment leaves it where it
// was. A result of 1 means that an empty or blank line ended the input, and 0 that an error or an
// abort did.
class AssembleCommandTest : public AsmCommandTest {
 protected:
  // Runs a command with the given typed lines; returns the command's result.
  int16_t session(const std::string& command, const std::vector<std::string>& lines) {
    scripted_lines.assign(lines.begin(), lines.end());
    screen.clear();
    return run(command);
  }
};

class Assemble68010CommandTest : public AssembleCommandTest {
 protected:
  int cpu_model() const override { return 68010; }
};

TEST_F(AssembleCommandTest, WritesEachLineAndMovesOn) {
  EXPECT_EQ(session("ASSEMBLE 1000", {"MOVE.W #$1234,D0", "MOVEM.L D0-D2/A6,-(SP)", "NOP", ""}), 1);
  EXPECT_EQ(screen,
            "SP:001000  MOVE.W #$1234,D0\n"
            "SP:001004  MOVEM.L D0-D2/A6,-(SP)\n"
            "SP:001008  NOP\n"
            "SP:00100A  \n");
  // In the predecrement form the MOVEM mask runs backwards from D0 in bit 15 to A7 in bit 0. D0 to
  // D2 give 0xE000 and A6 gives 0x0002, together 0xE002.
  EXPECT_EQ(peek_words(0x1000, 5), (std::vector<uint16_t>{0x303C, 0x1234, 0x48E7, 0xE002, 0x4E71}));
}

// MOVE.L #1,D0 takes three words, so the NOP starts at 2006 and the next prompt is 2008. The steps
// back follow the remembered starts, 2006 and then 2000, not a fixed distance.
TEST_F(AssembleCommandTest, StepBackRewritesTheInstructionBefore) {
  EXPECT_EQ(session("A 2000", {"MOVE.L #1,D0", "NOP", "^", "^ anything after it is ignored", "RTS", "", ""}),
            1);
  EXPECT_EQ(screen,
            "SP:002000  MOVE.L #1,D0\n"
            "SP:002006  NOP\n"
            "SP:002008  ^\n"
            "SP:002006  ^ anything after it is ignored\n"
            "SP:002000  RTS\n"
            "SP:002002  \n");
  // RTS replaces just the first word. The 0x0000 after it is the upper half of the long constant 1
  // from the MOVE.L.
  EXPECT_EQ(peek_words(0x2000, 2), (std::vector<uint16_t>{0x4E75, 0x0000}));
}

TEST_F(AssembleCommandTest, StepBackWithNothingRememberedStays) {
  EXPECT_EQ(session("A 2000", {"^", ""}), 1);
  EXPECT_EQ(screen, "SP:002000  ^\nSP:002000  \n");
}

// With twenty instructions entered, the starts of the four oldest, 3000 to 3006, are no longer
// remembered, which makes 3008 the furthest point back.
TEST_F(AssembleCommandTest, StepBackGoesAtMostSixteenInstructions) {
  std::vector<std::string> lines(20, "NOP");
  for (int i = 0; i < 17; ++i) lines.push_back("^");
  lines.push_back("");
  EXPECT_EQ(session("A 3000", lines), 1);
  // 20 NOPs end at 3028; sixteen steps reach 3008, the seventeenth stays.
  const std::string tail = "SP:003008  ^\nSP:003008  \n";
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail) << screen;
}

// ADDQ takes 1 to 8, so 9 is a value error, while MOVEC is unknown on the 68000 model used here.
// The 8 is stored as 0 in its three-bit field, which gives 0x5040.
TEST_F(AssembleCommandTest, ErrorLineIsAskedForAgainAtTheSameAddress) {
  EXPECT_EQ(session("A 1000", {"ADDQ #9,D0", "FROB D0", "MOVEC VBR,D0", "ADDQ #8,D0", ""}), 1);
  EXPECT_EQ(screen,
            "SP:001000  ADDQ #9,D0\n"
            "ASM : Value error.\n"
            "SP:001000  FROB D0\n"
            "ASM : Unknown opecode.\n"
            "SP:001000  MOVEC VBR,D0\n"
            "ASM : Unknown opecode.\n"
            "SP:001000  ADDQ #8,D0\n"
            "SP:001002  \n");
  EXPECT_EQ(peek_words(0x1000, 1), (std::vector<uint16_t>{0x5040}));
}

TEST_F(AssembleCommandTest, LabelsBecomeSymbolsAndCommentsProduceNothing) {
  EXPECT_EQ(session("A 1000", {"* a comment", "LOOP: NOP", "; another", "BRA LOOP", "LOOP: NOP", ""}), 1);
  EXPECT_EQ(screen,
            "SP:001000  * a comment\n"
            "SP:001000  LOOP: NOP\n"
            "SP:001002  ; another\n"
            "SP:001002  BRA LOOP\n"
            "SP:001004  LOOP: NOP\n"
            "ASM : Duplicate label.\n"
            "SP:001004  \n");
  uint32_t value = 0;
  ASSERT_EQ(symbol_value("LOOP", &value), 1);
  // The rejected second LOOP must not move the symbol from 1000 to 1004.
  EXPECT_EQ(value, 0x1000u);
  // The branch at 1002 counts from 1004, so reaching 1000 takes -4, the 0xFC in 0x60FC.
  EXPECT_EQ(peek_words(0x1000, 2), (std::vector<uint16_t>{0x4E71, 0x60FC}));
  // The listing shows the label in its column and as the branch target.
  EXPECT_EQ(output_of("DI 1002 +1"), "SP:001002 60FC                 " + NO_LABEL + " BRA.S   LOOP\n");
}

// The displacement counts from the word after the opcode. BRA at 1234 needs 1234 - 1236 = -2, the
// byte 0xFE; DBF at 1236 needs 1236 - 1238 = -2, here a full word 0xFFFE.
TEST_F(AssembleCommandTest, BranchToItselfUsesTheAddressOfTheLine) {
  EXPECT_EQ(session("A 1234", {"BRA *", "DBF D0,*", ""}), 1);
  EXPECT_EQ(peek_words(0x1234, 3), (std::vector<uint16_t>{0x60FE, 0x51C8, 0xFFFE}));
}

TEST_F(AssembleCommandTest, ArgumentErrors) {
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"A", "EMU : Syntax error - Re-enter command.\n"},
      {"A 1000 2000", "EMU : Syntax error - Re-enter command.\n"},
      {"A NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
      {"A 1001", "EMU : An illegal memory access was attempted at SP:001001.\n"},
  };
  for (const Case& c : cases) {
    // Lines are on offer, yet the screen must hold the message alone: a bad argument ends the
    // command before its first prompt.
    EXPECT_EQ(session(c.command, {"NOP", ""}), 0) << c.command;
    EXPECT_EQ(screen, c.message) << c.command;
  }
}

TEST_F(AssembleCommandTest, FailedWriteIsReportedAndEndsTheCommand) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x10000, 0x10FFF, ATTR_NO, failed));
  EXPECT_EQ(session("A 10000", {"NOP", "NOP", ""}), 0);
  EXPECT_EQ(screen, "SP:010000  NOP\nEMU : Memory guarded access error at SP:010000.\n");
  // Three lines were scripted and one was consumed, so the command stopped at the failed write
  // instead of prompting again.
  EXPECT_EQ(scripted_lines.size(), 2u);  // nothing more was read
}

TEST_F(AssembleCommandTest, AbortedInputEndsWithFailure) {
  EXPECT_EQ(session("A 1000", {"NOP"}), 0);  // the script runs out: like ESC
  // Aborting does not undo earlier lines; the NOP was written as soon as it was accepted.
  EXPECT_EQ(peek_words(0x1000, 1), (std::vector<uint16_t>{0x4E71}));
}

TEST_F(AssembleCommandTest, BlankLineEndsLikeAnEmptyOne) {
  EXPECT_EQ(session("A 1000", {"   ", "NOP"}), 1);
  EXPECT_EQ(scripted_lines.size(), 1u);
}

TEST_F(AssembleCommandTest, SpacePrefixSelectsWhereTheWordsGo) {
  uint32_t failed = 0;
  // User program space gets its own memory, away from the supervisor's.
  ASSERT_TRUE(map_set_range(SPACE_UP, 0x5000, 0x5FFF, ATTR_RW, failed));
  EXPECT_EQ(session("A UP:5000", {"RTS", ""}), 1);
  EXPECT_EQ(screen, "UP:005000  RTS\nUP:005002  \n");
  uint16_t word = 0;
  // Reads through SPACE_UP directly, because peek_words looks in SPACE_SP and would miss the
  // separate memory mapped above.
  ASSERT_EQ(read_memory(SPACE_UP, 0x5000, 1, 2, &word, false), 1u);
  EXPECT_EQ(word, 0x4E75);
}

TEST_F(Assemble68010CommandTest, MovecOn68010) {
  EXPECT_EQ(session("A 1000", {"MOVEC VBR,D0", ""}), 1);
  // The second word carries D0 as 0 in its top four bits and the control register code 0x801 for
  // VBR.
  EXPECT_EQ(peek_words(0x1000, 2), (std::vector<uint16_t>{0x4E7A, 0x0801}));
}
