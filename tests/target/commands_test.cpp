// The target interface's command handlers, run on the stand-in board with
// the screen captured: MAP, the board configuration commands and FOrce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"
#include "tests/target/fake_board.h"

namespace {

// Runs handlers on a board that went through the full start-up and compares the exact text they
// show.
class CommandsTest : public ::testing::Test {
 protected:
  std::string screen;

  // Can be called again inside a test to start over with another memory size, power state or CPU
  // type.
  void start(int emulation_kb = 512, bool powered = true, uint8_t cpu_type = 0) {
    install_fake_board();
    fake.cpu_type = cpu_type;
    fake.emulation_kb = emulation_kb;
    fake.powered = powered;
    // The settings above must be in place by now, because start-up reads the CPU type, the memory
    // size and the power state from the board.
    ASSERT_EQ(initialise_board_and_units(), 1);
    reset_shell_state();
    console_reset();
    screen.clear();
    // Capture begins last, so output from start-up is not mixed with that of the first command.
    terminal_capture_output(&screen);
  }
  void SetUp() override { start(); }
  // The capture points at a member of this fixture, so it must end before the fixture is
  // destroyed.
  void TearDown() override { terminal_capture_output(nullptr); }

  // Runs a target command line; returns what it showed.
  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    // The handler's return value is dropped; tests judge a command by its text and by the board's
    // state.
    handler(words.count, words.words.data());
    flush_output(1);
    std::string shown;
    // The swap also empties screen, so the next run shows its own output only.
    shown.swap(screen);
    return shown;
  }
};

// An address without a space means all four, and they share the same blocks: mapping 64 KB takes
// 64 from 512, not four times that.
TEST_F(CommandsTest, MapAfterStartupAndAfterChanges) {
  EXPECT_EQ(run(map_command, "MAP"),
            "SP:000000 - FFFFFF = US\nSD:000000 - FFFFFF = US\nUP:000000 - FFFFFF = US\n"
            "UD:000000 - FFFFFF = US\nAvailable Memory Size = 512Kbyte(s)\n");
  EXPECT_EQ(run(map_command, "MAP 0 0FFFF = RW"), "");
  EXPECT_EQ(run(map_command, "MAP SD:0"),
            "SD:000000 - 00FFFF = RW\nSD:010000 - FFFFFF = US\n"
            "Available Memory Size = 448Kbyte(s)\n");
  // Only SP gives up its mapping. The other three spaces still use the blocks, so the free size
  // stays at 448 until all four are back to US.
  EXPECT_EQ(run(map_command, "MAP SP:0 0FFFF = US"), "");
  // The end address is rounded up to its 4 KB page, so 0 to 0 shows 000000 - 000FFF.
  EXPECT_EQ(run(map_command, "MAP SP:0 0"), "SP:000000 - 000FFF = US\nAvailable Memory Size = 448Kbyte(s)\n");
  EXPECT_EQ(run(map_command, "MAP 0 0FFFF = US"), "");
  // A plus sign gives a length instead of an end, in decimal here: 8192 is 0x2000, so the range
  // ends at 009FFF.
  EXPECT_EQ(run(map_command, "MAP UD:8000 +8192"),
            "UD:008000 - 009FFF = US\nAvailable Memory Size = 512Kbyte(s)\n");
  // With no end address the setting covers one page, which costs 4 KB.
  EXPECT_EQ(run(map_command, "MAP 0 = RO"), "");
  EXPECT_EQ(run(map_command, "MAP U:0 1FFF"),
            "UP:000000 - 000FFF = RO\nUP:001000 - 001FFF = US\n"
            "UD:000000 - 000FFF = RO\nUD:001000 - 001FFF = US\n"
            "Available Memory Size = 508Kbyte(s)\n");
}

// The command asks for 256 KB and the board has 128. The first 0x20000 bytes stay mapped, so the
// failure is partial and the rest is left to the target.
TEST_F(CommandsTest, MapOverflowOnSmallBoard) {
  start(128);
  EXPECT_EQ(run(map_command, "MAP 0 3FFFF = RW"),
            "EMU : Emulation memory exceeded at 020000 - Remap remainder to Target.\n");
  EXPECT_EQ(run(map_command, "MAP SD:0 7FFFF"),
            "SD:000000 - 01FFFF = RW\nSD:020000 - 07FFFF = US\n"
            "Available Memory Size = 0Kbyte(s)\n");
}

// A hex number must start with a digit: 0FFFF is a number, while FFFF is looked up as a symbol.
// 0GG starts like a number but is none, so it is a bad parameter and not an unknown symbol.
TEST_F(CommandsTest, MapRefusesBadWords) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"MAP 0 = XX", "EMU : No such parameter \"XX\" - Check syntax.\n"},
      {"MAP 10 5", "EMU : Parameter error. \"10\" is greater than \"5\" - Swap or revise.\n"},
      {"MAP 0 1 2", "EMU : Syntax error - Re-enter command.\n"},
      {"MAP 0 1 = RW X", "EMU : Syntax error - Re-enter command.\n"},
      {"MAP = RW", "EMU : Syntax error - Re-enter command.\n"},
      {"MAP 0GG", "EMU : No such parameter \"0GG\" - Check syntax.\n"},
      {"MAP 0 NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
      {"MAP 0 FFFF", "EMU : I can't find the symbol \"FFFF\" - Check spelling.\n"},  // 0FFFF
      {"MAP XX:0", "EMU : No such parameter \"XX:0\" - Check syntax.\n"},
      {"MAP 0 XX:100", "EMU : No such parameter \"XX:100\" - Check syntax.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(map_command, c.line), c.shown) << c.line;
  fake.running = true;
  EXPECT_EQ(run(map_command, "MAP 0 0FFFF = RW"), "EMU : Emulation in progress - Type \"STOP\" first.\n");
  // Still the full size, so none of the refused lines took memory.
  EXPECT_EQ(map_free_kbytes(), 512);
}

// The raw form lists A to J as E or D, then K and L as numbers. A change shows a CPU reset,
// because options are written with the CPU held.
TEST_F(CommandsTest, EmselectShowsAndSets) {
  EXPECT_EQ(run(emselect_raw_command, "$$EMSELECT"), "D E D E D D D E D E 2 7\n");
  // K accepts 1 to 7, so 8 is the first value past its range.
  EXPECT_EQ(run(emselect_command, "EMSELECT K = 8"), "EMU : No such parameter \"8\" - Check syntax.\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT L = 4K"), "** CPU Reset\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT L"),
            "L (Number of timeout clock [8,128,2K,4K,8K,16K,32K]) = 4Kclock\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT A"),
            "A (Assert AS into monitor)                           = Disable\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT ALL = ENABLE"), "** CPU Reset\n");
  // ALL reaches the ten on/off options only: K keeps 2 and L keeps 4, the place of 4K in its list.
  EXPECT_EQ(run(emselect_raw_command, "$$EMSELECT"), "E E E E E E E E E E 2 4\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT K = 5"), "** CPU Reset\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT K"),
            "K (Number of auto wait clock [1-7])                  = 5clock\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT Q"), "EMU : No such parameter \"Q\" - Check syntax.\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT A = 1"), "EMU : No such parameter \"1\" - Check syntax.\n");
  EXPECT_EQ(run(emselect_command, "EMSELECT A ENABLE"), "EMU : Syntax error - Re-enter command.\n");
  std::string all = run(emselect_command, "EMSELECT");
  // One line for each option, A to L.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 12);
}

// Power is on after start-up, so all eleven pins begin enabled. NMI is accepted as another name
// for L7.
TEST_F(CommandsTest, PinShowsAndSets) {
  EXPECT_EQ(run(pin_raw_command, "$$PIN"), "E E E E E E E E E E E\n");
  EXPECT_EQ(run(pin_command, "PIN NMI = DISABLE"), "");
  EXPECT_EQ(run(pin_command, "PIN L7"), "L7     =  --    (Disable)\n");
  // The level is read inverted: 7 - 4 = 3.
  fake.iplstat = 4;  // level 3 requested
  EXPECT_EQ(run(pin_command, "PIN L3"), "L3     = Active (Enable )\n");
  fake.pinstat = 0x0D;  // RESET* low
  EXPECT_EQ(run(pin_command, "PIN RESET"), "RESET* = Low    (Enable )\n");
  // The words for the setting may be shortened, so DI is taken as DISABLE.
  EXPECT_EQ(run(pin_command, "PIN ALL = DI"), "");
  EXPECT_EQ(run(pin_raw_command, "$$PIN"), "D D D D D D D D D D D\n");
  std::string all = run(pin_command, "PIN");
  // Only the first line is compared in full; the count below covers the rest of the table.
  EXPECT_EQ(all.substr(0, all.find('\n') + 1), "BR*    = High   (Disable)\n");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 11);
  EXPECT_EQ(run(pin_command, "PIN XX"), "EMU : No such parameter \"XX\" - Check syntax.\n");
  EXPECT_EQ(run(pin_command, "PIN BR = MAYBE"), "EMU : No such parameter \"MAYBE\" - Check syntax.\n");
  EXPECT_EQ(run(pin_command, "PIN BR ="), "EMU : Syntax error - Re-enter command.\n");
}

// Without target power, start-up disables every pin and picks the internal clock.
TEST_F(CommandsTest, PinsFollowPowerAtStartup) {
  start(512, false);
  EXPECT_EQ(run(pin_raw_command, "$$PIN"), "D D D D D D D D D D D\n");
  EXPECT_EQ(run(clock_raw_command, "$$CLOCK"), "1\n");
}

TEST_F(CommandsTest, ClockCommand) {
  EXPECT_EQ(run(clock_raw_command, "$$CLOCK"), "0\n") << "a powered target supplies the clock";
  EXPECT_EQ(run(clock_command, "CLOCK 2"), "** CPU Reset\n");
  EXPECT_EQ(clock_mode(), 2);
  EXPECT_EQ(run(clock_command, "CLOCK 4"), "EMU : No such parameter \"4\" - Check syntax.\n");
  EXPECT_EQ(run(clock_command, "CLOCK 1 2"), "EMU : Syntax error - Re-enter command.\n");
  // Mode 0 takes its clock from the target, so it is refused without power and the earlier mode 2
  // stays.
  fake.powered = false;
  EXPECT_EQ(run(clock_command, "CLOCK 0"), "EMU : Target fault - Check power to target.\n");
  EXPECT_EQ(clock_mode(), 2);
  // A mode that needs no target power is used here, so the running program is the one reason to
  // refuse.
  fake.running = true;
  EXPECT_EQ(run(clock_command, "CLOCK 3"), "EMU : Emulation in progress - Type \"STOP\" first.\n");
}

std::vector<std::string> answers;
// Stands in for the line reader: hands out the prepared answers in order, and returns 0 once they
// are used up.
int16_t scripted_answer(std::string& line) {
  if (answers.empty()) return 0;
  line = answers.front();
  answers.erase(answers.begin());
  return 1;
}

TEST_F(CommandsTest, ClockAsksForTheMode) {
  auto* saved = parameter_line_reader;
  parameter_line_reader = scripted_answer;
  answers = {"3"};
  std::string shown = run(clock_command, "CLOCK");
  // The scripted answer echoes nothing, so the reset message follows the prompt on the same line.
  EXPECT_EQ(shown,
            "Clock Mode is 0\n0. External (TTL)\n1. Internal (10MHz)\n2. Internal (5MHz)\n"
            "3. Internal (2.5MHz)\nSelect (0-3) ? ** CPU Reset\n");
  EXPECT_EQ(clock_mode(), 3);
  // An empty answer keeps the present mode.
  answers = {""};
  run(clock_command, "CLOCK");
  EXPECT_EQ(clock_mode(), 3);
  // The reader is a global. The checks above do not end the test early, so this line is reached
  // even when one of them fails.
  parameter_line_reader = saved;
}

TEST_F(CommandsTest, IdentificationAndFirmware) {
  EXPECT_EQ(run(identification_command, "IDENTIFICATION"), "KEV for 68000      Software Version 2.10\n");
  EXPECT_EQ(run(identification_command, "I FW"), fake.firmware + "\n");
  EXPECT_EQ(run(identification_command, "I XX"), "EMU : Syntax error - Re-enter command.\n");
  // The CPU type is learnt at start-up, so showing the other one takes a new start.
  start(512, true, 1);
  EXPECT_EQ(run(identification_command, "IDENTIFICATION"), "KEV for 68010      Software Version 2.10\n");
}

// Raw port access works while the program runs, unlike the configuration commands. Port 0x114 then
// reads 80; on a stopped board the same command shows 00.
TEST_F(CommandsTest, IodirectReadsAndWritesPorts) {
  fake.running = true;
  EXPECT_EQ(run(iodirect_command, "$$IODIRECT 114"), "Input Data 0114 = 80\n");
  EXPECT_EQ(run(iodirect_command, "$$IODIRECT 103 5"), "Output Data 0103 = 05\n");
  EXPECT_EQ(fake.latched[0x03], 5);
  // The latch now holds 5 while the shadow keeps its start-up value, so the two differ until the
  // register is next written the normal way.
  EXPECT_EQ(board_shadow(0x103), 0x08) << "no shadow follows a raw write";
  EXPECT_EQ(run(iodirect_command, "$$IODIRECT 60"), "EMU : No such parameter \"60\" - Check syntax.\n");
  EXPECT_EQ(run(iodirect_command, "$$IODIRECT"), "EMU : Syntax error - Re-enter command.\n");
}

// Calls the host command without the shell, so the split words are filled in by hand: word 1 is
// the parameter. Upper and lower case are both accepted, and the return value is 1 for success and
// 0 for a bad word.
TEST_F(CommandsTest, ForceSetting) {
  host_words.count = 2;
  std::snprintf(host_words.word[1].data(), HOST_WORD_SIZE, "on");
  EXPECT_EQ(force_host_command(""), 1);
  EXPECT_TRUE(force_setting);
  std::snprintf(host_words.word[1].data(), HOST_WORD_SIZE, "OFF");
  EXPECT_EQ(force_host_command(""), 1);
  EXPECT_FALSE(force_setting);
  std::snprintf(host_words.word[1].data(), HOST_WORD_SIZE, "MAYBE");
  EXPECT_EQ(force_host_command(""), 0);
  flush_output(1);
  EXPECT_EQ(screen, "KEV : Command parameter error.\n");
}

}  // namespace

#include "shell/main_loop.h"
#include "shell/state.h"
#include "symbols/symbol_display.h"

namespace {

// Typed lines go through the shell's tables to the installed handlers.
class DispatchTest : public CommandsTest {
 protected:
  // Unlike run, this takes the whole path from the typed text through the command tables, so
  // names, short forms and letter case are tested too.
  std::string line(const std::string& text) {
    // The handlers must be in the tables before execute_line looks the word up.
    install_target_interface_commands();
    shell.command_line = text;
    execute_line();
    flush_output(1);
    std::string shown;
    shown.swap(screen);
    return shown;
  }
};

TEST_F(DispatchTest, CommandWordsReachTheirHandlers) {
  EXPECT_EQ(line("$$EMSELECT"), "D E D E D D D E D E 2 7\n");
  EXPECT_EQ(line("$$em"), "D E D E D D D E D E 2 7\n");
  EXPECT_EQ(line("$$PIN"), "E E E E E E E E E E E\n");
  EXPECT_EQ(line("$$CLOCK"), "0\n");
  EXPECT_EQ(line("ma sd:0 0"), "SD:000000 - 000FFF = US\nAvailable Memory Size = 512Kbyte(s)\n");
  EXPECT_EQ(line("$$IODIRECT 114"), "Input Data 0114 = 00\n");
  EXPECT_EQ(line("I"), "KEV for 68000      Software Version 2.10\n");
  EXPECT_EQ(line("FO ON"), "");
  EXPECT_TRUE(force_setting);
  EXPECT_EQ(line("FORCE off"), "");
  EXPECT_FALSE(force_setting);
  EXPECT_EQ(line("SYMLEN 40"), "");
  // A length above the limit is accepted without a message but held at 31, whereas a negative one
  // is refused.
  EXPECT_EQ(line("SYMlen"), "SYMBOL_NAME LENGTH: 31\n");
  EXPECT_EQ(line("SYMlen -1"), "KEV : Command parameter error.\n");
  EXPECT_EQ(line("DISP off"), "display symbols OFF\n");
  EXPECT_EQ(line("DISP on"), "display symbols ON\n");
  EXPECT_EQ(line("MODlen 5"), "");
  EXPECT_EQ(line("MODLEN"), "MODULE_NAME LENGTH: 5\n");
  EXPECT_EQ(line("MODlen x"), "KEV : Command parameter error.\n");
  EXPECT_EQ(line("DEFModule MAIN"), "");
  EXPECT_EQ(line("DEFM"), "DEFAULT MODULE_NAME: MAIN\n");
  // These settings are global and the fixture's start-up is not relied on to restore them, so they
  // are put back here.
  reset_symbol_display_settings();
}

}  // namespace
