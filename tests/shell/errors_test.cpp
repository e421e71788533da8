/*
 * Pins down the wording of the error messages and the state kept around them. The formatting calls
 * build a text and mark an error as pending without printing it; report_error then prints it after
 * "EMU : " and clears the pending mark. Host errors take a separate path, printing at once with a
 * "KEV : " prefix and returning 0 when the user has aborted. The last cases check the address
 * formatter, whose prefixes also appear in the memory error messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/hooks.h"
#include "shell_fixture.h"

namespace {

using ErrorTest = ShellTest;

// Codes in this table need no name or address. The last three rows share one text: -23 and the
// positive 5 give the same fatal error message as -1.
TEST_F(ErrorTest, EveryCodeFormatsItsMessage) {
  const struct {
    int16_t code;
    const char* text;
  } cases[] = {
      {-4, "Syntax error - Re-enter command.\n"},
      {-9, "Event is not defined - Use EVENT command first.\n"},
      {-10, "You cannot use a wild card with this command - Be specific.\n"},
      {-12, "Illegal character used in symbol name - Restate.\n"},
      {-20, "Target fault - Check power to target.\n"},
      {-21, "Emulation in progress - Type \"STOP\" first.\n"},
      {-30, "Reached maximum definitions on this event - Redefine that event point.\n"},
      {-31, "External input in progress - Wait a bit.\n"},
      {-33, "Check sum error in object file.\n"},
      {-35, "Event table is full - not enough host memory.\n"},
      {-36, "Input error.\n"},
      {-37, "Illegal record in object file.\n"},
      {-38, "Illegal address in object file.\n"},
      {-39, "Error in downloading object record.\n"},
      {-40, "Target fault - Check interface or power.\n"},
      {-55, "User program stack pointer error.\n"},
      {-56, "User program 'PC' error.\n"},
      {-60, "No STUB memory available.\n"},
      {-61, "I can't find that STUB - Redirect me.\n"},
      {-62, "I can't place a STUB at that location!.\n"},
      {-63, "Exceeded maximum number of \"ONBREAK\" definitions allowed.\n"},
      {-64, "I can't find that \"ONBREAK\"!\n"},
      {-70, "Not enough memory in your computer.\n"},
      {-90, "Unable to open file - Check file name,mode,etc.\n"},
      {-91, "Unable to close file - Check file number.\n"},
      {-92, "Unable to write to file - Check file number,mode,etc.\n"},
      {-93, "Unable to read to file - Check file number,mode,ect.\n"},
      {-1, "Fatal system error - MAJOR PROBLEM!!!\n"},
      {-23, "Fatal system error - MAJOR PROBLEM!!!\n"},
      {5, "Fatal system error - MAJOR PROBLEM!!!\n"},
  };
  for (const auto& c : cases) {
    // Formatting returns 0 and leaves the text to be read back. Nothing is cleared between turns,
    // so each call must replace the text of the one before.
    EXPECT_EQ(format_error(c.code), 0);
    EXPECT_TRUE(error_pending());
    EXPECT_STREQ(error_text(), c.text) << "code " << c.code;
  }
}

// A name goes into the message between double quotes. The name "*" is special for -6 and -65: it
// selects a different sentence with no name in it.
TEST_F(ErrorTest, NamedCodesInsertTheirNames) {
  const struct {
    int16_t code;
    const char* name;
    const char* text;
  } cases[] = {
      {-2, "XYZ", "What ?!? - Unknown command  \"XYZ\".\n"},
      {-3, "/Q", "Qualifier \"/Q\" is incorrect - Check syntax.\n"},
      {-5, "P", "No such parameter \"P\" - Check syntax.\n"},
      {-14, "P", "No such parameter \"P\" - Check syntax.\n"},
      {-6, "START", "I can't find the symbol \"START\" - Check spelling.\n"},
      {-6, "*", "I can't find that symbol.\n"},
      {-11, "E1", "\"E1\" is not an event - Re-enter or define first.\n"},
      {-13, "FN", "\"FN\" is not a function.\n"},
      {-29, "X", "Out of event address range \"X\".\n"},
      {-32, "S", "Event or symbol \"S\" references a duplicate address.\n"},
      {-65, "C1", "\"C1\" is not allocated as \"COVERAGE\" memory.\n"},
      {-65, "*", "I don't have any \"COVERAGE\" memory allocated!\n"},
      {-66, "A", "\"A\" is out of the \"COVERAGE\" address range.\n"},
      {-67, "A", "Coverage status busy \"A\".\n"},
      {-68, "A", "\"A\" can't be a don't care address!\n"},
      {-69, "A", "No more \"COVERAGE\" memory available for \"A\".\n"},
  };
  for (const auto& c : cases) {
    format_error(c.code, c.name);
    EXPECT_STREQ(error_text(), c.text) << "code " << c.code;
  }
  // These two codes take two names, inserted in the order they are passed.
  format_error(-7, "200", "100");
  EXPECT_STREQ(error_text(), "Parameter error. \"200\" is greater than \"100\" - Swap or revise.\n");
  format_error(-8, "1", "2");
  EXPECT_STREQ(error_text(), "Parameter error. \"1\" is less than \"2\" - Swap or revise.\n");
}

// The space number picks the prefix: 1 is UD, 2 is UP, 5 is SD and 6 is SP, while 0 and 255 give
// none. The address is printed as at least six upper-case hex digits, so 0x10 becomes 000010.
TEST_F(ErrorTest, AddressCodesUseTheSpacePrefix) {
  const struct {
    int16_t code;
    uint32_t address;
    uint16_t space;
    const char* text;
  } cases[] = {
      {-50, 0x10, 1, "Memory verification error at UD:000010.\n"},
      {-51, 0x1000, 5, "Memory timeout error at SD:001000.\n"},
      {-52, 0xFFFFFF, 6, "Memory guarded access error at SP:FFFFFF.\n"},
      {-53, 0x123, 2, "Target memory access failure at UP:000123.\n"},
      {-57, 0x4000, 0, "There's no emulation memory assigned at 004000.\n"},
      {-58, 0x2, 255, "An illegal memory access was attempted at 000002.\n"},
  };
  for (const auto& c : cases) {
    format_error_address(c.code, c.address, c.space);
    EXPECT_STREQ(error_text(), c.text) << "code " << c.code;
  }
  // P and D follow the CPU's supervisor bit.
  format_error_address(-59, 0xABCDE, 12);
  // Space 12 has no fixed prefix, so the expected text asks the same hook and the check holds in
  // either processor mode.
  EXPECT_EQ(std::string(error_text()), std::string("A memory bus error occured at ") +
                                           (hook_supervisor_mode() ? "SP" : "UP") + ":0ABCDE.\n");
  // Without a space argument the message shows the bare address.
  format_error_address(-34, 0x80000);
  EXPECT_STREQ(error_text(), "Emulation memory exceeded at 080000 - Remap remainder to Target.\n");
}

TEST_F(ErrorTest, ReportPrintsThePendingErrorOnceAndMarksItShown) {
  // The shown mark is cleared first, so the check for it below can succeed only if report_error
  // sets it.
  clear_error_shown();
  EXPECT_EQ(report_error(-2, "XYZ"), 0);
  EXPECT_EQ(take_screen(), "EMU : What ?!? - Unknown command  \"XYZ\".\n");
  EXPECT_TRUE(error_shown());
  EXPECT_FALSE(error_pending());

  // Nothing pending: "EMU : " alone.
  report_error(0);
  EXPECT_EQ(take_screen(), "EMU : ");

  // Formatted below a handler, printed by it with code 0.
  format_error(-6, "*");
  // Code 0 formats nothing new and prints what is already pending. This lets a low-level routine
  // format the error and leave the printing to its caller.
  report_error(0);
  EXPECT_EQ(take_screen(), "EMU : I can't find that symbol.\n");

  // -100 empties the buffer but leaves an error pending.
  format_error(-100);
  // The pending mark and the text are separate: here the mark is set while the text is empty, so
  // the report prints the bare prefix.
  EXPECT_TRUE(error_pending());
  report_error(0);
  EXPECT_EQ(take_screen(), "EMU : ");
}

TEST_F(ErrorTest, ReportFlushesPendingCommandOutputFirst) {
  // The listing is still held in the output buffer when the error arrives. Reporting has to flush
  // it first, or the error would appear ahead of output that was produced earlier.
  append_output("partial listing\n");
  report_error(-4);
  EXPECT_EQ(take_screen(), "partial listing\nEMU : Syntax error - Re-enter command.\n");
}

TEST_F(ErrorTest, HostErrorsAndMessages) {
  const struct {
    int16_t kind;
    const char* text;
  } cases[] = {
      {2, "KEV : Command parameter error.\n"}, {3, "KEV : Command error.\n"},
      {4, "KEV : File open error.\n"},         {5, "KEV : File close error.\n"},
      {6, "KEV : File read error.\n"},         {7, "KEV : File write error.\n"},
      {8, "KEV : Not enough memory error.\n"}, {9, "KEV : Help not found error.\n"},
      {10, "KEV : Macro not found error.\n"},  {11, "KEV : Size Over error.\n"},
  };
  for (const auto& c : cases) {
    // A return of 1 means the user has not aborted; the same calls return 0 once the abort flag is
    // set.
    EXPECT_EQ(host_error(HERR_TAG, c.kind), 1);
    EXPECT_EQ(take_screen(), c.text);
  }
  EXPECT_EQ(host_message("Maximum nesting of batchfiles", "reached."), 1);
  EXPECT_EQ(take_screen(), "KEV : Maximum nesting of batchfiles reached.\n");
  // The two parts are joined by a blank even when the second is empty, which is why a blank stands
  // before the newline.
  host_message("string valiable error", "");
  EXPECT_EQ(take_screen(), "KEV : string valiable error \n");
  // An out-of-range kind prints no stray text.
  host_error(HERR_TAG, 40);
  EXPECT_EQ(take_screen(), "KEV :  error.\n");
}

TEST_F(ErrorTest, HostErrorReturnsZeroWhenTheUserAborted) {
  // With the flag set both calls return 0, so a caller can use the result to decide whether to go
  // on. Only the return values are checked here, not the screen.
  shell.abort_flag = true;
  EXPECT_EQ(host_error(HERR_TAG, HERR_FILE_OPEN), 0);
  EXPECT_EQ(host_message("a", "b"), 0);
}

// Spaces 0, 10, 11 and 255 get no prefix. Just the low 24 bits of an address are printed, so
// 0x12345678 in space 1 comes out as UD:345678.
TEST(FormatAddress, PrefixesAndSixDigits) {
  const struct {
    uint32_t address;
    uint16_t space;
    const char* text;
  } cases[] = {
      {0x1000, 6, "SP:001000"}, {0x1000, 5, "SD:001000"}, {0x1, 2, "UP:000001"},
      {0x1, 1, "UD:000001"},    {0x1, 0, "000001"},       {0x1, 10, "000001"},
      {0x1, 11, "000001"},      {0x1, 255, "000001"},     {0x12345678, 1, "UD:345678"},
  };
  for (const auto& c : cases) {
    std::string out;
    format_address(out, c.address, c.space);
    EXPECT_EQ(out, c.text);
  }
  // Spaces 12 and 13 depend on the processor mode, which is read once and used for both
  // expectations.
  const bool supervisor = hook_supervisor_mode();
  std::string out;
  format_address(out, 0x1, 12);
  EXPECT_EQ(out, supervisor ? "SP:000001" : "UP:000001");
  // The string still holds the previous result, so this call also shows that the formatter
  // replaces its output and does not append to it.
  format_address(out, 0x1, 13);
  EXPECT_EQ(out, supervisor ? "SD:000001" : "UD:000001");
}

}  // namespace
