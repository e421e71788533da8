// Listing columns, the raw event line of $$ESHOW and the cores of the
// SYMlen, MODlen, DEFModule and DISPlay host commands.
#include "tests/symbols/symbol_fixture.h"

namespace {

using SymbolFormat = SymbolTest;

TEST_F(SymbolFormat, SymbolColumnByWidthsAndMode) {
  struct Case {
    bool display;
    int modlen, symlen;
    const char* text;
    int mode;
    const char* expected;
  };
  // Mode 1 pads to modlen + symlen + 1 characters: 0 and 15 give 16, 4 and 6 give 11. Mode 0 cuts
  // at the same widths but adds no trailing blanks, so START_OF_LOOP stays 13 long.
  const Case cases[] = {
      // Defaults (MODlen 0, SYMlen 15).
      {true, 0, 15, "MAIN.START_OF_LOOP", 1, "START_OF_LOOP   "},
      {true, 0, 15, "MAIN.START_OF_LOOP", 0, "START_OF_LOOP"},
      {true, 0, 15, "MAIN.A_VERY_LONG_SYMBOL_NAME", 1, "A_VERY_LONG_SYM "},
      {true, 0, 15, "MAIN.A_VERY_LONG_SYMBOL_NAME", 0, "A_VERY_LONG_SYM"},
      {true, 0, 15, "", 0, ""},
      {true, 0, 15, "", 1, "                "},
      {true, 0, 15, "", 2, "                "},
      {true, 0, 15, "ABC", 2, "ABC             "},
      {true, 0, 15, "$$.X", 1, "X               "},
      // With a module column: the dot takes the place of the trailing blank.
      {true, 4, 6, "MAIN.START_OF_LOOP", 1, "MAIN.START_"},
      {true, 4, 6, "UTILITY.go", 1, "UTIL.go    "},
      {true, 4, 6, "UTILITY.go", 0, "UTIL.go"},
      {true, 4, 6, "", 1, "           "},
      {true, 8, 0, "MAIN.X", 1, "MAIN    ."},
      {true, 0, 0, "MAIN.X", 1, " "},
      // Display off: every mode gives nothing.
      {false, 0, 15, "MAIN.START", 0, ""},
      {false, 0, 15, "MAIN.START", 1, ""},
      {false, 0, 15, "", 2, ""},
  };
  for (const Case& c : cases) {
    // Display and widths are settings that outlast a call, so each row sets all three before it
    // formats.
    set_symbol_display(c.display);
    ASSERT_EQ(set_module_column_width(c.modlen), 1);
    ASSERT_EQ(set_symbol_column_width(c.symlen), 1);
    EXPECT_EQ(format_symbol_column(c.text, c.mode), c.expected)
        << c.text << " mode " << c.mode << " mod " << c.modlen << " sym " << c.symlen;
  }
  EXPECT_EQ(format_symbol_column(nullptr, 0), "");
}

// Each bit of dont_care hides one hex digit of the address, bit 0 being the rightmost. Thus 0x02
// turns 001204 into 0012X4, and 0x21, bits 0 and 5, hides the last and first digits of 0ABCD0.
TEST_F(SymbolFormat, MaskedAddressShowsDontCareDigitsAsX) {
  SymbolEntry e;
  e.start_address = 0x001204;
  e.dont_care = 0x02;
  EXPECT_EQ(masked_address_text(e), "0012X4");
  e.dont_care = 0x00;
  EXPECT_EQ(masked_address_text(e), "001204");
  e.dont_care = 0x3F;
  EXPECT_EQ(masked_address_text(e), "XXXXXX");
  e.dont_care = 0x21;
  e.start_address = 0x0ABCD0;
  EXPECT_EQ(masked_address_text(e), "XABCDX");
}

TEST_F(SymbolFormat, RawEventLineOfDefaultsAndOfAnEvent) {
  std::string line;
  // Null succeeds and gives the default line: a start masked in all six digits, end FFFFFF and
  // data from 0000 to FFFF.
  EXPECT_EQ(format_raw_event_line(nullptr, line), 1);
  EXPECT_EQ(line, "0 XXXXXX FFFFFF 00 0 0000 FFFF 0001 0 00 0 0 - - 0\n");
  EXPECT_EQ(format_raw_event_line("NOSUCH", line), 1);  // unknown name: the defaults
  EXPECT_EQ(line, "0 XXXXXX FFFFFF 00 0 0000 FFFF 0001 0 00 0 0 - - 0\n");

  SymbolEntry t;
  t.function_code = 13;
  t.start_address = 0x001204;
  t.end_address = 0x0010FF;
  t.dont_care = 0x02;
  t.status = 9;
  t.size = 2;
  t.data_low = 0x12;
  t.data_high = 0xABCD;
  t.pass_count = 5;
  t.external = 3;
  t.sequential = 12;
  t.break_use = 1;
  t.coverage_unit = 0;
  t.history = 1;
  t.performance = 2;
  t.trigger = 1;
  ASSERT_NE(insert_symbol(t, "LOOP"), nullptr);
  EXPECT_EQ(format_raw_event_line("LOOP", line), 1);
  // Numbers print in hex at fixed widths: function code 13 gives D, sequential 12 gives 0C and
  // data_low 0x12 gives 0012. The mask 0x02 touches the start alone; the end stays 0010FF.
  EXPECT_EQ(line, "D 0012X4 0010FF 09 2 0012 ABCD 0005 3 0C 1 1 S E 1\n");

  SymbolEntry sym = program_symbol_template(0x400);
  ASSERT_NE(insert_symbol(sym, "MAIN.start"), nullptr);
  EXPECT_EQ(format_raw_event_line("MAIN.start", line), 1);
  EXPECT_EQ(line, "0 000400 000400 00 0 0000 FFFF 0001 0 00 0 0 - - 0\n");
}

// LOOP would match all three patterns, so the refusal comes from the wildcard itself. The error
// names "*" even when the pattern holds only "?".
TEST_F(SymbolFormat, RawEventLineRefusesWildcards) {
  add("LOOP", 0x10);
  std::string line = "unchanged";
  for (const char* name : {"LO*", "L?OP", "*"}) {
    // Without this reset, the error of the previous pattern could satisfy the checks for the next
    // one.
    reset_last_error();
    EXPECT_EQ(format_raw_event_line(name, line), 0) << name;
    EXPECT_EQ(last_error().code, -11);
    EXPECT_EQ(last_error().name, "*");
  }
  EXPECT_EQ(line, "unchanged");
}

TEST_F(SymbolFormat, WidthCommands) {
  std::string text;
  EXPECT_EQ(symlen_command(nullptr, text), 1);
  EXPECT_EQ(text, "SYMBOL_NAME LENGTH: 15\n");
  EXPECT_EQ(modlen_command(nullptr, text), 1);
  EXPECT_EQ(text, "MODULE_NAME LENGTH: 0\n");

  struct Case {
    const char* argument;
    int16_t ok;
    int after;
  };
  // Rows run in order and build on each other: a refused argument must leave the 9 set by "+9".
  // Values above 31 are accepted but held to 31, even one of twenty digits that no 64-bit integer
  // can hold.
  const Case cases[] = {
      {"40", 1, 31},
      {"31", 1, 31},
      {"0", 1, 0},
      {"7", 1, 7},
      {"+9", 1, 9},
      {"-1", 0, 9},
      {"abc", 0, 9},
      {"", 0, 9},
      {"5x", 0, 9},
      {"-", 0, 9},
      {"99999999999999999999", 1, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(symlen_command(c.argument, text), c.ok) << c.argument;
    EXPECT_EQ(symbol_column_width(), c.after) << c.argument;
  }
  // The module width has the same cap of 31 but is kept apart from the symbol width, which still
  // reads 31 from the last row above.
  EXPECT_EQ(modlen_command("12", text), 1);
  EXPECT_EQ(module_column_width(), 12);
  EXPECT_EQ(modlen_command("40", text), 1);
  EXPECT_EQ(module_column_width(), 31);
  EXPECT_EQ(modlen_command("-3", text), 0);
  EXPECT_EQ(module_column_width(), 31);
  EXPECT_EQ(symlen_command(nullptr, text), 1);
  EXPECT_EQ(text, "SYMBOL_NAME LENGTH: 31\n");
}

// Before a default module is set, the report shows "$$". A name containing a dot, the separator
// between module and symbol, is refused and MAIN stays in force.
TEST_F(SymbolFormat, DefaultModuleAndDisplayCommands) {
  std::string text;
  EXPECT_EQ(defmodule_command(nullptr, text), 1);
  EXPECT_EQ(text, "DEFAULT MODULE_NAME: $$\n");
  EXPECT_EQ(defmodule_command("MAIN", text), 1);
  EXPECT_EQ(defmodule_command(nullptr, text), 1);
  EXPECT_EQ(text, "DEFAULT MODULE_NAME: MAIN\n");
  EXPECT_EQ(defmodule_command("NOT.OK", text), 0);
  EXPECT_STREQ(default_module(), "MAIN");

  // Null only reports the state, while a valid argument sets it and reports the new one. Letter
  // case does not matter, and an unknown word returns 0 with display left on.
  EXPECT_EQ(display_command(nullptr, text), 1);
  EXPECT_EQ(text, "display symbols ON\n");
  EXPECT_EQ(display_command("off", text), 1);
  EXPECT_EQ(text, "display symbols OFF\n");
  EXPECT_FALSE(symbol_display_on());
  EXPECT_EQ(display_command("On", text), 1);
  EXPECT_EQ(text, "display symbols ON\n");
  EXPECT_EQ(display_command("MAYBE", text), 0);
  EXPECT_TRUE(symbol_display_on());
}

}  // namespace
