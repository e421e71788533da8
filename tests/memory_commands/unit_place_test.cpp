// A word or long unit where it cannot stand: at an odd address (-58, the
// CPU's address error) or running past FFFFFF (-5 naming the word, or -58
// at the address when no word gave it). Every command that reads or writes
// units refuses it with its error; none ends quietly having done nothing.
#include <string>

#include "asm68k/asm_commands.h"
#include "memory_fixture.h"

namespace {

class UnitPlaceTest : public MemoryCommandTest {
 protected:
  void SetUp() override {
    MemoryCommandTest::SetUp();
    install_asm_commands();
    map(SPACE_ANY, 0xFFF000, 0xFFFFFF, ATTR_RW);
    map(SPACE_ANY, 0x0, 0xFFF, ATTR_RW);
  }
};

constexpr const char* ODD_TOP = "EMU : An illegal memory access was attempted at SD:FFFFFF.\n";
constexpr const char* ODD_1001 = "EMU : An illegal memory access was attempted at SD:001001.\n";
constexpr const char* PAST_TOP = "EMU : No such parameter \"0FFFFFE\" - Check syntax.\n";

TEST_F(UnitPlaceTest, EveryCommandRefusesAUnitThatCannotStandThere) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"DUMP /LONG 0FFFFFF", ODD_TOP},  // the default length held no whole unit
      {"DUMP /WORD 0FFFFFF", ODD_TOP},
      {"DUMP /LONG 0FFFFFE", PAST_TOP},
      {"DUMP /LONG 0FFFFFE +1", PAST_TOP},  // the start is at fault, not the count
      {"DUMP /WORD 1001 1003", ODD_1001},
      {"EXAMINE /WORD 0FFFFFF", ODD_TOP},
      {"EXAMINE /WORD 0FFFFFF = 1", ODD_TOP},
      {"EXAMINE /LONG 0FFFFFE", PAST_TOP},  // interactive: refused before the prompt
      {"EXAMINE /LONG 0FFFFFE = 1", PAST_TOP},
      {"EXAMINE /WORD /NOREAD 1001", ODD_1001},
      {"FILL /WORD 1001 1003 5", ODD_1001},
      {"FILL /WORD 0FFFFFF,,1", ODD_TOP},  // an empty range is one pattern long
      {"FILL /LONG 0FFFFFE,,1", PAST_TOP},
      {"FILL /LONG 0FFFFFE +1 1", PAST_TOP},
      {"SEARCH /WORD 1001 1003 5", ODD_1001},
      {"SEARCH /WORD 0FFFFFF,,1", ODD_TOP},
      {"SEARCH /LONG 0FFFFFE,,1", PAST_TOP},
      {"DI 1001", "EMU : An illegal memory access was attempted at SP:001001.\n"},
      {"DI 0FFFFFF +1", "EMU : An illegal memory access was attempted at SP:FFFFFF.\n"},
      {"ASSEMBLE 0FFFFFF", "EMU : An illegal memory access was attempted at SP:FFFFFF.\n"},
      {"DUMP /BYTE ML(0FFFFFE)", "EMU : An illegal memory access was attempted at SD:FFFFFE.\n"},
  };
  for (const Case& c : cases) {
    poke(0x0, {0xAA, 0xAA});
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(take(), c.shown) << c.line;
    EXPECT_EQ(peek(0x0, 2), (std::vector<uint8_t>{0xAA, 0xAA})) << c.line << ": nothing wrapped to 000000";
  }
}

TEST_F(UnitPlaceTest, ADumpThatGoesOnAtTheTopNamesTheAddress) {
  EXPECT_EQ(run("DUMP /BYTE 0FFFFFD 0FFFFFD"), 1);
  take();
  EXPECT_EQ(run("DUMP /LONG"), 0);
  EXPECT_EQ(take(), "EMU : An illegal memory access was attempted at SD:FFFFFE.\n");
}

TEST_F(UnitPlaceTest, InteractiveExamineStopsAtALongThatWouldRunPastTheTop) {
  scripted_answers = {""};
  EXPECT_EQ(run("EXAMINE /LONG 0FFFFFA"), 0);
  EXPECT_EQ(
      take(),
      "SD:FFFFFA  00000000 = \nSD:FFFFFE  \nEMU : An illegal memory access was attempted at SD:FFFFFE.\n");
}

TEST_F(UnitPlaceTest, UnitsThatFitUpToTheTopAreShown) {
  EXPECT_EQ(run("DUMP /LONG 0FFFFFC"), 1);
  EXPECT_NE(take().find("SD:FFFFFC  00000000"), std::string::npos);
  EXPECT_EQ(run("EXAMINE /WORD 0FFFFFE = 1234"), 1);
  EXPECT_EQ(peek(0xFFFFFE, 2), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(run("FILL /LONG 0FFFFFC,,0ABCDEF01H"), 1);
  EXPECT_EQ(peek(0xFFFFFC, 4), (std::vector<uint8_t>{0xAB, 0xCD, 0xEF, 0x01}));
}

}  // namespace
