/*
 * Checks the two command tables and the lookups that turn a typed word into a command id.
 * lookup_keyword gets one word and a table whose entries carry a minimum length, while
 * lookup_host_command gets the whole line, finds the word itself and also hands back an argument
 * count. One group of tests feeds words in and compares ids; the other walks the tables entry by
 * entry, because the order of the entries decides which command an ambiguous abbreviation selects.
 * Nothing is shared between the tests except the constant tables, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/keywords.h"

namespace {

// One lookup and its expected id; ICE_NONE marks a word that must not match.
struct WordCase {
  const char* word;
  int16_t id;
};

// A word fits an entry when it is a prefix of the name, ignoring case, and has at least the
// minimum length; the first entry that fits wins. "RE" gives REGISTER, which stands before RESET
// and needs one letter, while "RES" is no prefix of REGISTER and so reaches RESET. "ES" passes
// over ESAVE, which needs three letters, and lands on ESHOW. A word longer than the name, such as
// "DUMPS", fits nothing.
TEST(IceCommandTable, AbbreviationsSelectTheFirstEntryTheyFit) {
  const WordCase cases[] = {
      {"D", ICE_DUMP},
      {"DU", ICE_DUMP},
      {"DUM", ICE_DUMP},
      {"DUMP", ICE_DUMP},
      {"dump", ICE_DUMP},
      {"Dump", ICE_DUMP},
      {"DUMPX", ICE_NONE},
      {"DUMPS", ICE_NONE},
      {"DI", ICE_DISASSEMBLE},
      {"EX", ICE_EXAMINE},
      {"E", ICE_EXAMINE},
      {"CL", ICE_CLOCK},
      {"C", ICE_NONE},
      {"CO", ICE_COMPARE},
      {"COV", ICE_COVERAGE},
      {"A", ICE_ASSEMBLE},
      {"B", ICE_BREAK},
      {"F", ICE_FILL},
      {"G", ICE_GO},
      {"H", ICE_HISTORY},
      {"I", ICE_IDENTIFICATION},
      {"L", ICE_LOAD},
      {"M", ICE_MOVE},
      {"R", ICE_REGISTER},
      {"S", ICE_STEP},
      {"V", ICE_VIEW},
      {"MA", ICE_MAP},
      {"ICERES", ICE_ICERESET},
      {"ICERE", ICE_NONE},
      {"IC", ICE_NONE},
      {"RES", ICE_RESET},
      {"RE", ICE_REGISTER},
      {"STO", ICE_STOP},
      {"ST", ICE_STEP},
      {"STU", ICE_STUB},
      {"EM", ICE_NONE},
      {"EMS", ICE_EMSELECT},
      {"ES", ICE_ESHOW},
      {"ESA", ICE_ESAVE},
      {"ESH", ICE_ESHOW},
      {"EV", ICE_EVENT},
      {"ED", ICE_EDELETE},
      {"ON", ICE_ONBREAK},
      {"O", ICE_NONE},
      {"PE", ICE_PERFORMANCE},
      {"PI", ICE_PIN},
      {"P", ICE_NONE},
      {"SA", ICE_SAVE},
      {"SC", ICE_SCOPE},
      {"SE", ICE_SEARCH},
      {"TRI", ICE_TRIGGER},
      {"TR", ICE_NONE},
      {"VE", ICE_VERIFY},
      {"VI", ICE_VIEW},
      {"$$IODIRECT", ICE_IODIRECT_RAW},
      {"$$IODIREC", ICE_NONE},
      {"$$R", ICE_REGISTER_RAW},
      {"$$", ICE_NONE},
      {"$$C", ICE_NONE},
      {"$$CL", ICE_CLOCK_RAW},
      {"$$ES", ICE_ESHOW_RAW},
      {"$$EM", ICE_EMSELECT_RAW},
      {"$$PI", ICE_PIN_RAW},
      {"$$E", ICE_NONE},
      {"", ICE_NONE},
      {"XYZ", ICE_NONE},
  };
  for (const WordCase& c : cases) {
    // The word is added to the failure text because the loop reports the same source line for
    // every case.
    EXPECT_EQ(lookup_keyword(c.word, ice_command_table), c.id) << "word \"" << c.word << "\"";
  }
}

// Pins the literal numbers and the order, which the test above sees only through symbolic ids.
// Moving STOP before STEP would leave "ST" alone, since STOP needs three letters, but giving STOP
// a minimum of 2 as well would change what "ST" selects.
TEST(IceCommandTable, HoldsEveryCommandInOrderWithItsIdAndMinimum) {
  const KeywordEntry expected[] = {
      {"ASSEMBLE", 1, -2},        {"BREAK", 1, -3},       {"CLOCK", 2, -4},        {"COMPARE", 2, -5},
      {"COVERAGE", 3, -6},        {"DISASSEMBLE", 2, -7}, {"DUMP", 1, -8},         {"EDELETE", 2, -9},
      {"EMSELECT", 3, -36},       {"ESAVE", 3, -10},      {"ESHOW", 2, -11},       {"EVENT", 2, -12},
      {"EXAMINE", 1, -13},        {"FILL", 1, -14},       {"GO", 1, -15},          {"HISTORY", 1, -16},
      {"IDENTIFICATION", 1, -17}, {"ICERESET", 6, -35},   {"LOAD", 1, -18},        {"MAP", 2, -19},
      {"MOVE", 1, -20},           {"ONBREAK", 2, -37},    {"PERFORMANCE", 2, -21}, {"PIN", 2, -22},
      {"REGISTER", 1, -24},       {"RESET", 3, -25},      {"SAVE", 2, -26},        {"SCOPE", 2, -27},
      {"SEARCH", 2, -28},         {"STEP", 1, -29},       {"STOP", 3, -30},        {"STUB", 3, -31},
      {"TRIGGER", 3, -32},        {"VERIFY", 2, -33},     {"VIEW", 1, -38},        {"$$IODIRECT", 10, -34},
      {"$$CLOCK", 4, -39},        {"$$ESHOW", 4, -40},    {"$$EMSELECT", 4, -41},  {"$$PIN", 4, -42},
      {"$$REGISTER", 3, -43},
  };
  size_t n = 0;
  // The target table ends at a null name, so the walk needs no length.
  for (; ice_command_table[n].name; ++n) {
    // ASSERT rather than EXPECT: a table with extra entries must stop the test here, before
    // expected is read past its end.
    ASSERT_LT(n, std::size(expected));
    EXPECT_STREQ(ice_command_table[n].name, expected[n].name);
    EXPECT_EQ(ice_command_table[n].minimum, expected[n].minimum) << expected[n].name;
    EXPECT_EQ(ice_command_table[n].id, expected[n].id) << expected[n].name;
  }
  // Catches the opposite case, a table that ends before the expected entries are used up.
  EXPECT_EQ(n, std::size(expected));
  EXPECT_EQ(ice_command_table[n].id, 0);
}

// A whole input line, since this lookup cuts out the command word itself.
struct HostCase {
  const char* line;
  int16_t id;
};

// In this table the capitals of a name are the part that must be typed: BAtch accepts "BA", "BAT"
// and so on up to "BATCH", but not "B". The word ends at a blank, a tab, "/" or ";", whereas ","
// and "(" count as part of it, so "BATCH,X" is unknown. Leading blanks are skipped, and a ":" in
// front makes the line a label whatever follows. Words refused here, such as "CL" or "DUMP 100",
// can still be target commands.
TEST(HostCommandTable, CapitalsAreTheAbbreviation) {
  const HostCase cases[] = {
      {"BA", HOST_BATCH},
      {"BAT", HOST_BATCH},
      {"BATC", HOST_BATCH},
      {"BATCH", HOST_BATCH},
      {"batch x", HOST_BATCH},
      {"B", HOST_NONE},
      {"BATCHES", HOST_NONE},
      {"BATCH/X", HOST_BATCH},
      {"BATCH,X", HOST_NONE},
      {"BATCH(X)", HOST_NONE},
      {"BATCH;Q", HOST_BATCH},
      {"BATCH\tX", HOST_BATCH},
      {"J", HOST_JOURNAL},
      {"C", HOST_CALCULATION},
      {"CL", HOST_NONE},
      {"CLS", HOST_CLS},
      {"CLOSE", HOST_CLOSE},
      {"EX", HOST_NONE},
      {"EXEC", HOST_EXECUTE},
      {"EXECUTE", HOST_EXECUTE},
      {"EXIT", HOST_EXIT},
      {"MSA", HOST_MSAVE},
      {"MS", HOST_MSHOW},
      {"GDB", HOST_GDBSERVER},  // the gdb server, beyond the specified table
      {"gdbserver 0", HOST_GDBSERVER},
      {"G", HOST_NONE},  // still GO of the target table
      {"GD", HOST_NONE},
      {"GDBSERVERS", HOST_NONE},
      {"MSHOW", HOST_MSHOW},
      {"M", HOST_NONE},
      {"MAC", HOST_MACRO},
      {"MA", HOST_NONE},
      {"Q", HOST_QUIT},
      {"quit", HOST_QUIT},
      {"EC", HOST_ECHO},
      {"ECHO OFF", HOST_ECHO},
      {"E", HOST_NONE},
      {"PR", HOST_PROMPT},
      {"P", HOST_NONE},
      {"PA", HOST_PAUSE},
      {"$$WREF", HOST_WREF},
      {"$$WRE", HOST_NONE},
      {"$$PROMPT", HOST_PROMPT_RAW},
      {"FO", HOST_FORCE},
      {"F", HOST_NONE},
      {"FN", HOST_FNKEY},
      {"K", HOST_KEY},
      {"DEFM", HOST_DEFMODULE},
      {"DEF", HOST_NONE},
      {"DISP", HOST_DISPLAY},
      {"DIS", HOST_NONE},
      {"SYM", HOST_SYMLEN},
      {"MOD", HOST_MODLEN},
      {"NOL", HOST_NOLOG},
      {"NOJ", HOST_NOJOURNAL},
      {"NO", HOST_NONE},
      {"LOG", HOST_LOG},
      {"LO", HOST_NONE},
      {"SHE", HOST_SHELL},
      {"HE", HOST_HELP},
      {"H", HOST_NONE},
      {"REM anything", HOST_REM},
      {"  REM", HOST_REM},
      {":label", HOST_LABEL},
      {"  :x y", HOST_LABEL},
      {"LOOPOUT", HOST_LOOPOUT},
      {"WAIT 5", HOST_WAIT},
      {"IF", HOST_IF},
      {"ELSE", HOST_ELSE},
      {"LET", HOST_LET},
      {"GOTO", HOST_GOTO},
      {"DUMP 100", HOST_NONE},
      {"", HOST_NONE},
  };
  for (const HostCase& c : cases) {
    // Neither start value is an expected result, so an output that the lookup leaves alone shows
    // up. On no match the id has to be overwritten, but the count must not be.
    int16_t id = 99;
    int16_t count = 77;
    lookup_host_command(c.line, host_command_table, id, count);
    EXPECT_EQ(id, c.id) << "line \"" << c.line << "\"";
    if (c.id == HOST_NONE) {
      EXPECT_EQ(count, 77) << "the argument count stays as it was on no match";
    }
  }
}

// A count of 0 differs from -1: NOL takes no words and rejects any, as the main loop tests check
// with "NOLOG x", while BATCH and LET carry -1.
TEST(HostCommandTable, GivesTheArgumentCountOfTheCommand) {
  const struct {
    const char* line;
    int16_t count;
  } cases[] = {{"SYM", 1},  {"BA", -1}, {"NOL", 0},  {"PUT", 2}, {"GET", 2},
               {"ECHO", 1}, {"Q", 0},   {"LET", -1}, {":x", 0},  {"FO", 1}};
  for (const auto& c : cases) {
    int16_t id = 0;
    // Starts at a value no case expects, so a count that was never written fails.
    int16_t count = 99;
    lookup_host_command(c.line, host_command_table, id, count);
    EXPECT_EQ(count, c.count) << c.line;
  }
}

// The ids rise through the table with a gap at 52 and 53. Unlike the target table, this one ends
// at id 0 with an empty name, not a null one, so a loop over it must test the id.
TEST(HostCommandTable, HoldsEveryIdOnceAndEndsAtIdZero) {
  const int16_t ids[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                         19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                         37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 54, 55};
  size_t n = 0;
  for (; host_command_table[n].id != 0; ++n) {
    ASSERT_LT(n, std::size(ids));
    EXPECT_EQ(host_command_table[n].id, ids[n]) << host_command_table[n].name;
  }
  EXPECT_EQ(n, std::size(ids));
  EXPECT_STREQ(host_command_table[n].name, "");
  EXPECT_EQ(host_command_table[n].argument_count, -1);
}

// The lookup has no fixed failure value: it returns the id of the end entry, here -1, where
// ice_command_table gives 0. Each table can therefore pick a value that is not one of its own ids.
TEST(KeywordLookup, EndEntryIdIsTheNoMatchValue) {
  const KeywordEntry qualifiers[] = {{"BREAK", 2, 1}, {"HISTORY", 1, 2}, {nullptr, 0, -1}};
  EXPECT_EQ(lookup_keyword("BR", qualifiers), 1);
  EXPECT_EQ(lookup_keyword("B", qualifiers), -1);
  EXPECT_EQ(lookup_keyword("h", qualifiers), 2);
  EXPECT_EQ(lookup_keyword("HISTORYX", qualifiers), -1);
}

}  // namespace
