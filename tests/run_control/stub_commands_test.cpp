// The STUB and ONBREAK commands: their listings, every refusal with its
// message, the table limits, and which ONBREAK entry an event name picks.
#include <unistd.h>

#include <string>

#include "commands/control/run_commands.h"
#include "platform/keyboard.h"
#include "target/memory_map.h"
#include "tests/run_control/stub_fixture.h"

namespace {

// These are the messages as the screen shows them; `error_text()` gives the same text without the
// leading "EMU : ".
const char* const SYNTAX = "EMU : Syntax error - Re-enter command.\n";
const char* const RUNNING = "EMU : Emulation in progress - Type \"STOP\" first.\n";
const char* const NO_STUB = "EMU : I can't find that STUB - Redirect me.\n";
const char* const CANT_PLACE = "EMU : I can't place a STUB at that location!.\n";
const char* const NO_MEMORY = "EMU : Not enough memory in your computer.\n";

// The listing follows the slots of the table, not the addresses. Clearing 1004 frees the first
// slot and 1000 takes it, so 1000 is listed first because of its slot.
TEST_F(StubTest, StubListsItsEntriesInTableOrder) {
  EXPECT_EQ(stub("STUB"), "** STUB is Clear\n");
  EXPECT_EQ(stub("STUB 1004 GO"), "");
  // The quotes keep a command with blanks together as one word. They are not stored: the listing
  // puts quotes around a command typed without them as well.
  EXPECT_EQ(stub("STUB 1008 \"DUMP /WORD 1000 1007\""), "");
  EXPECT_EQ(stub("STUB UP:2000 REGISTER"), "");
  EXPECT_EQ(stub("STUB 1004 = OFF"), "");
  EXPECT_EQ(stub("STUB"),
            "Address   Switch  Command\n"
            "SP:001004 (OFF)   \"GO\"\n"
            "SP:001008 (ON)    \"DUMP /WORD 1000 1007\"\n"
            "UP:002000 (ON)    \"REGISTER\"\n");
  // A freed entry is the first one a new stub takes.
  EXPECT_EQ(stub("STUB 1004 = CLR"), "");
  EXPECT_EQ(stub("STUB 1000 STEP"), "");
  // Defining an existing stub again replaces its command and switches it ON.
  EXPECT_EQ(stub("STUB 1008 = OFF"), "");
  EXPECT_EQ(stub("STUB 1008 GO"), "");
  EXPECT_EQ(stub("STUB"),
            "Address   Switch  Command\n"
            "SP:001000 (ON)    \"STEP\"\n"
            "SP:001008 (ON)    \"GO\"\n"
            "UP:002000 (ON)    \"REGISTER\"\n");
  EXPECT_EQ(defined_stub_count(), 3);
}

TEST_F(StubTest, StubAddressesCompareWithTheirSettledSpace) {
  // P: and an address with no prefix are settled by the S bit, so it must be known here. With S at
  // 1 the first three lines name one stub and the last command, C, remains; U: and UP: likewise
  // share a second stub at the same address.
  set_reg(REG_S, 1);
  EXPECT_EQ(stub("STUB P:1000 A"), "");
  EXPECT_EQ(stub("STUB SP:1000 B"), "") << "P: is SP in supervisor state: the same stub";
  EXPECT_EQ(stub("STUB 1000 C"), "") << "no prefix is P:";
  EXPECT_EQ(stub("STUB U:1000 D"), "");
  EXPECT_EQ(stub("STUB UP:1000 E"), "") << "U: is UP";
  EXPECT_EQ(stub("STUB"),
            "Address   Switch  Command\n"
            "SP:001000 (ON)    \"C\"\n"
            "UP:001000 (ON)    \"E\"\n");
  EXPECT_EQ(stub("STUB UP:1000 = CLEAR"), "");
  EXPECT_EQ(stub("STUB UP:1000 = OFF"), NO_STUB);
  // Clearing the UP stub leaves the SP one at the same address in place.
  EXPECT_EQ(stub("STUB 1000 = OFF"), "");
}

// "O" could begin ON or OFF and is refused, while "CL" is enough for CLEAR. An address without a
// stub is reported as such even in the guarded page, so for a switch the lookup comes before the
// test of the location. A new stub needs an even address that is not guarded.
TEST_F(StubTest, StubRefusals) {
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  struct Case {
    const char* line;
    bool with_stub;  // a stub defined at 1004 first
    const char* shown;
    int stubs_after;
  } cases[] = {
      {"STUB 1004", false, SYNTAX, 0},
      {"STUB 1004 = ON X", true, SYNTAX, 1},
      {"STUB 1004 + ON", true, SYNTAX, 1},
      {"STUB 1004 = MAYBE", true, "EMU : No such parameter \"MAYBE\" - Check syntax.\n", 1},
      {"STUB 1004 = O", true, "EMU : No such parameter \"O\" - Check syntax.\n", 1},
      {"STUB 1004 = CL", true, "", 0},  // CL abbreviates CLEAR
      {"STUB 1000 = ON", true, NO_STUB, 1},
      {"STUB 1000 = CLEAR", false, NO_STUB, 0},
      {"STUB * = OFF", false, NO_STUB, 0},
      {"STUB 5000 GO", false, CANT_PLACE, 0},
      {"STUB 5000 = ON", false, NO_STUB, 0},
      {"STUB 1001 GO", false, CANT_PLACE, 0},
      {"STUB nowhere GO", false, "EMU : I can't find the symbol \"nowhere\" - Check spelling.\n", 0},
      {"STUB nowhere = ON", true, "EMU : I can't find the symbol \"nowhere\" - Check spelling.\n", 1},
  };
  for (const Case& c : cases) {
    reset_stub_table();
    if (c.with_stub) {
      // The stub is defined directly in the table, so the row tests just its own command line. The
      // count afterwards shows whether a refused line changed the table.
      ASSERT_TRUE(define_stub(COUNT_LOOP + 4, SPACE_SP, "GO"));
    }
    EXPECT_EQ(stub(c.line), c.shown) << c.line;
    EXPECT_EQ(defined_stub_count(), c.stubs_after) << c.line;
  }
}

// The stub at 2000 lies outside the loop at 1000, so the program keeps running while the commands
// are tried. Changes are refused because the opcodes are in target memory and must match the
// table.
TEST_F(StubTest, StubRefusesChangesWhileTheProgramRuns) {
  EXPECT_EQ(stub("STUB 2000 GO"), "");
  EXPECT_EQ(run(go_command, "GO SP:1000"), "");
  ASSERT_TRUE(is_running());
  EXPECT_EQ(stub("STUB 1004 GO"), RUNNING);
  EXPECT_EQ(stub("STUB 2000 = OFF"), RUNNING);
  EXPECT_EQ(stub("STUB * = CLEAR"), RUNNING);
  EXPECT_EQ(stub("STUB 2000 = MAYBE"), "EMU : No such parameter \"MAYBE\" - Check syntax.\n")
      << "the keyword is checked first";
  EXPECT_EQ(stub("STUB"), "Address   Switch  Command\nSP:002000 (ON)    \"GO\"\n") << "listing is allowed";
}

TEST_F(StubTest, StubTableHoldsThirtyTwo) {
  for (uint32_t i = 0; i < STUB_COUNT; ++i) {
    // The addresses run from 0x6000 to 0x603E in steps of two, so 7000 below is a new stub and
    // finds no free entry.
    ASSERT_TRUE(define_stub(0x6000 + 2 * i, SPACE_SP, "GO")) << i;
  }
  EXPECT_EQ(stub("STUB 7000 GO"), "EMU : No STUB memory available.\n");
  EXPECT_EQ(stub("STUB 6000 REGISTER"), "") << "an existing stub still takes a new command";
  EXPECT_STREQ(find_stub(0x6000, SPACE_SP)->command.data(), "REGISTER");
  // A command longer than a command line does not fit an entry.
  const std::string long_command(STUB_TEXT_SIZE, 'R');
  EXPECT_EQ(run_words(stub_command, {"STUB", "6002", long_command}), NO_MEMORY);
  EXPECT_STREQ(find_stub(0x6002, SPACE_SP)->command.data(), "GO") << "the entry is unchanged";
  const std::string longest(STUB_TEXT_SIZE - 1, 'R');
  EXPECT_TRUE(define_stub(0x6002, SPACE_SP, longest.c_str()));
}

TEST_F(StubTest, StubSwitchesAll) {
  EXPECT_EQ(stub("STUB 1004 GO"), "");
  // The stub that will fail sits in the middle slot, and its page is guarded after it is defined,
  // because a guarded page would refuse the definition.
  EXPECT_EQ(stub("STUB 5000 GO"), "");
  EXPECT_EQ(stub("STUB 1008 GO"), "");
  EXPECT_EQ(stub("STUB * = OFF"), "");
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  // The switch goes through the table in order and stops at the first stub it cannot place: 1004
  // is already ON, while 5000 and 1008 stay OFF. Nothing is rolled back.
  EXPECT_EQ(stub("STUB * = ON"), CANT_PLACE);
  EXPECT_EQ(stub("STUB"),
            "Address   Switch  Command\n"
            "SP:001004 (ON)    \"GO\"\n"
            "SP:005000 (OFF)   \"GO\"\n"
            "SP:001008 (OFF)   \"GO\"\n")
      << "the stubs after the one that failed are not changed";
  EXPECT_EQ(stub("STUB 5000 = ON"), CANT_PLACE);
  // Switching OFF and clearing need no usable location, so a stub in a page guarded later can
  // still be got rid of.
  EXPECT_EQ(stub("STUB 5000 = OFF"), "");
  EXPECT_EQ(stub("STUB * = CLEAR"), "");
  EXPECT_EQ(stub("STUB"), "** STUB is Clear\n");
}

TEST_F(StubTest, StubTakesOpcodesOutBeforeTheTableChanges) {
  // A stop not yet handled leaves the opcodes in memory; clearing the stub
  // must not leave its opcode there for good.
  EXPECT_EQ(stub("STUB 1004 REGISTER"), "");
  EXPECT_EQ(run(go_command, "GO /WAIT SP:1000"), "");
  // GO /WAIT returns at the stop, but the opcodes come out when the stop is handled or the table
  // changes. `raw_word` reads below the access layer and can therefore see the opcode.
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), STUB_OPCODE);
  EXPECT_EQ(stub("STUB 1004 = CLEAR"), "");
  EXPECT_EQ(raw_word(COUNT_LOOP + 4), 0x5280);
  std::string text, report;
  // The stop is still pending and its cause is still a stub. With no entry left for the address,
  // poll writes a report instead of returning a command.
  ASSERT_EQ(poll(text, report), 1);
  EXPECT_EQ(text, "") << "the stub is gone: the stop is reported";
  EXPECT_NE(report.find("<Stub Break>"), std::string::npos) << report;
}

TEST_F(StubTest, EscStopsTheStubListing) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  keyboard_use_descriptor(keys[0], true);
  // The stub is defined before the Esc is sent, so the key is waiting when the listing starts.
  EXPECT_EQ(stub("STUB 1004 GO"), "");
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  std::string shown;
  EXPECT_EQ(command(stub_command, "STUB", shown), 1) << "a listing the user stopped is no failure";
  EXPECT_EQ(shown.find("\"GO\""), std::string::npos) << shown;
  // The keyboard goes back to standard input before the pipe is closed, so it is not left with a
  // closed descriptor.
  keyboard_use_descriptor(STDIN_FILENO, false);
  close(keys[0]);
  close(keys[1]);
}

// ---- ONBREAK ----

TEST_F(StubTest, OnbreakPicksTheLastMatchingEntryThatIsOn) {
  // The entries are searched so that the latest match wins. MAIN.X matches both MAIN.* and *X*,
  // and the later one gives E. OFF.X passes over the entry that is OFF and also gets E. A "?"
  // takes exactly one character, so IO.AB finds nothing; "*" may take none, so "MAIN." gives B. A
  // leading ~ is an ordinary character and case matters.
  EXPECT_EQ(onbreak("ONBREAK MAIN.LOOP A"), "");
  EXPECT_EQ(onbreak("ONBREAK MAIN.* B"), "");
  EXPECT_EQ(onbreak("ONBREAK IO.? C"), "");
  EXPECT_EQ(onbreak("ONBREAK OFF.* D"), "");
  EXPECT_EQ(onbreak("ONBREAK OFF.* = OFF"), "");
  EXPECT_EQ(onbreak("ONBREAK *X* E"), "");
  struct Case {
    const char* event;
    const char* command;  // null: none
  } cases[] = {
      {"MAIN.LOOP", "B"}, {"~MAIN.LOOP", nullptr}, {"MAIN.", "B"},  {"main.loop", nullptr},
      {"IO.A", "C"},      {"IO.AB", nullptr},      {"OFF.X", "E"},  {"OFF.Y", nullptr},
      {"~IO.X", "E"},     {"", nullptr},           {"MAIN.X", "E"},
  };
  // Checks one event against the table as it stands; `when` goes into the failure message to tell
  // the table's states apart. The text is compared just when a command is expected.
  auto check = [&](const Case& c, const char* when) {
    std::string text = "unchanged";
    bool found = onbreak_command_for(c.event, text);
    EXPECT_EQ(found, c.command != nullptr) << when << c.event;
    if (c.command) {
      EXPECT_EQ(text, c.command) << when << c.event;
    }
  };
  for (const Case& c : cases) check(c, "");
  // With the later entry OFF, the earlier one answers; deleting it moves
  // the later entries up and they keep their order.
  EXPECT_EQ(onbreak("ONBREAK MAIN.* = OFF"), "");
  check({"MAIN.LOOP", "A"}, "MAIN.* OFF: ");
  EXPECT_EQ(onbreak("ONBREAK MAIN.LOOP = CLEAR"), "");
  // With the first entry gone and MAIN.* still OFF, nothing is left for MAIN.LOOP. Once MAIN.* is
  // ON again, MAIN.X must still give E, which shows that *X* has stayed behind it.
  check({"MAIN.LOOP", nullptr}, "MAIN.LOOP deleted: ");
  EXPECT_EQ(onbreak("ONBREAK MAIN.* = ON"), "");
  check({"MAIN.LOOP", "B"}, "MAIN.* ON again: ");
  check({"MAIN.X", "E"}, "MAIN.* ON again: ");
}

TEST_F(StubTest, OnbreakListsItsEntries) {
  EXPECT_EQ(onbreak("ONBREAK"), "** ONBREAK is Clear\n");
  EXPECT_EQ(onbreak("ONBREAK MAIN.LOOP \"HISTORY /DISASSEMBLE\""), "");
  EXPECT_EQ(onbreak("ONBREAK *.TICK GO"), "");
  // "OF" is long enough to mean OFF, and below a single "C" means CLEAR. The qualifier is
  // stricter: /CLEAR works but /C is refused.
  EXPECT_EQ(onbreak("ONBREAK *.TICK = OF"), "");
  EXPECT_EQ(onbreak("ONBREAK"),
            "Symbol                    Switch  Command\n"
            "MAIN.LOOP                 (ON)    \"HISTORY /DISASSEMBLE\"\n"
            "*.TICK                    (OFF)   \"GO\"\n");
  // A new command for an existing pattern switches it ON in its place.
  EXPECT_EQ(onbreak("ONBREAK *.TICK REGISTER"), "");
  EXPECT_EQ(onbreak("ONBREAK MAIN.LOOP = C"), "");
  EXPECT_EQ(onbreak("ONBREAK"),
            "Symbol                    Switch  Command\n"
            "*.TICK                    (ON)    \"REGISTER\"\n");
  EXPECT_EQ(onbreak("ONBREAK /CLEAR"), "");
  EXPECT_EQ(onbreak("ONBREAK"), "** ONBREAK is Clear\n");
}

// The pattern is looked up before the keyword is read, so X.Y = MAYBE complains about the missing
// entry. In these commands A.* is a name to be found as written, not a pattern that would match
// A.B.
TEST_F(StubTest, OnbreakRefusals) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"ONBREAK A.B", SYNTAX},
      {"ONBREAK A.B = ON X", SYNTAX},
      {"ONBREAK A.B + ON", SYNTAX},
      {"ONBREAK A.B = MAYBE", "EMU : No such parameter \"MAYBE\" - Check syntax.\n"},
      {"ONBREAK X.Y = ON", "EMU : I can't find that \"ONBREAK\"!\n"},
      {"ONBREAK A.* = ON", "EMU : I can't find that \"ONBREAK\"!\n"},  // names compare exactly
      {"ONBREAK X.Y = MAYBE", "EMU : I can't find that \"ONBREAK\"!\n"},
      {"ONBREAK /XYZ", "EMU : Qualifier \"XYZ\" is incorrect - Check syntax.\n"},
      {"ONBREAK /C", "EMU : Qualifier \"C\" is incorrect - Check syntax.\n"},
      {"ONBREAK /CLEAR A.B", SYNTAX},
  };
  for (const Case& c : cases) {
    clear_onbreak_table();
    ASSERT_TRUE(define_onbreak("A.B", "GO"));
    EXPECT_EQ(onbreak(c.line), c.shown) << c.line;
    EXPECT_EQ(onbreak_table.count, 1) << c.line << ": nothing deleted";
  }
}

TEST_F(StubTest, OnbreakTableHoldsThirtyTwo) {
  // The patterns are E0.* to E31.*, so E32.* is the first one without room.
  for (int i = 0; i < ONBREAK_COUNT; ++i) {
    EXPECT_EQ(onbreak("ONBREAK E" + std::to_string(i) + ".* GO"), "") << i;
  }
  EXPECT_EQ(onbreak("ONBREAK E32.* GO"),
            "EMU : Exceeded maximum number of \"ONBREAK\" definitions allowed.\n");
  EXPECT_EQ(onbreak("ONBREAK E0.* STEP"), "") << "an existing entry still takes a new command";
  EXPECT_EQ(onbreak_table.count, ONBREAK_COUNT);
  const std::string long_text(STUB_TEXT_SIZE, 'R');
  EXPECT_EQ(run_words(onbreak_command, {"ONBREAK", "E1.*", long_text}), NO_MEMORY);
  EXPECT_STREQ(find_onbreak("E1.*")->command.data(), "GO");
  // The table is emptied first, so the refusal below comes from the length of the pattern and not
  // from a full table. The count of 0 shows that no half-made entry is left.
  clear_onbreak_table();
  EXPECT_EQ(run_words(onbreak_command, {"ONBREAK", long_text, "GO"}), NO_MEMORY);
  EXPECT_EQ(onbreak_table.count, 0);
}

}  // namespace
