// The event file line: its writer, its reader, and the two together.
#include <gtest/gtest.h>

#include <string>

#include "events/event_keywords.h"
#include "events/event_line.h"
#include "shell/errors.h"

namespace {

// Checks the text form of an event on entries filled by hand, with no command run and no event
// table involved. module_named and loop_event build a plain event, which the writer tests and the
// round trip then change field by field. The reader returns the name apart from the entry, so
// tests hand that name to format_event_line and compare the text written again with the expected
// one. An entry only points to its module, and the module to its name, so both must outlive it.
ModuleEntry module_named(const char* name) {
  ModuleEntry m;
  m.name = const_cast<char*>(name);
  return m;
}

// The module comes by reference because its address is stored; a temporary would leave the entry
// with a dangling pointer. STATUS_CPU is what the file shows as IA.
SymbolEntry loop_event(ModuleEntry& module) {
  SymbolEntry e;
  e.number = 1;
  e.module = &module;
  std::snprintf(e.name_text, sizeof e.name_text, "LOOP");
  e.start_address = 0x1000;
  e.end_address = 0x10FF;
  e.dont_care = 0;
  e.status = STATUS_CPU;
  return e;
}

TEST(EventLine, WriterFollowsTheFileColumns) {
  ModuleEntry module = module_named("$$");
  SymbolEntry e = loop_event(module);
  e.break_use = 1;
  EXPECT_EQ(format_event_line(e, "$$.LOOP"),
            "&1    $$.LOOP                  -- 001000,0010FF  IA ---- ----    1  --  -- * - - - -\n");
  // Fills the columns left at their defaults above: function code 10 is written as S, the count
  // 0x1F in hexadecimal as 1F, and sequential 12 as $2.
  e.function_code = 10;
  e.size = SIZE_BYTE;
  e.data_low = 0x41;
  e.data_high = 0x5A;
  e.pass_count = 0x1F;
  e.external = EXTERNAL_NE;
  e.sequential = 12;
  // Written as a plain "*", so the file does not tell which unit was in use.
  e.coverage_unit = 2;
  e.performance = USE_START;
  EXPECT_EQ(format_event_line(e, "$$.LOOP"),
            "&1    $$.LOOP                  S  001000,0010FF  IA BYTE 41,5A   1F  NE  $2 * * - S -\n");
}

TEST(EventLine, ReadsBackWhatItWrites) {
  ModuleEntry module = module_named("main");
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*change)(SymbolEntry& e);
  } cases[] = {
      {"range", [](SymbolEntry&) {}},
      {"single address", [](SymbolEntry& e) { e.end_address = e.start_address; }},
      {"masked",
       [](SymbolEntry& e) {
         e.dont_care = 0x31;
         // The low digit is held at zero and the end equals the start: a mask goes with a single
         // address, and the reader refuses 12X4,2000.
         e.start_address = 0x001230 & 0x00FFF0;
         e.end_address = e.start_address;
       }},
      {"byte data",
       [](SymbolEntry& e) {
         e.size = SIZE_BYTE;
         e.data_low = 1;
         e.data_high = 0xFE;
       }},
      {"byte size, bounds beyond a byte",
       [](SymbolEntry& e) {
         e.size = SIZE_BYTE;
         // Cut to two digits these bounds would read FF,00, a high value below the low one, which
         // the reader refuses as it does 20,10. The writer therefore has to keep the upper digits
         // despite the byte size.
         e.data_low = 0x12FF;
         e.data_high = 0x1300;
       }},
      {"word data",
       [](SymbolEntry& e) {
         e.size = SIZE_WORD;
         e.data_low = 0x1234;
         e.data_high = 0x1234;
       }},
      {"every flag",
       [](SymbolEntry& e) {
         e.break_use = 1;
         e.coverage_unit = COVERAGE_REQUESTED;
         e.history = USE_START;
         e.performance = USE_END;
         e.trigger = 1;
         // The largest count the reader takes; 10000 is refused.
         e.pass_count = 0xFFFF;
         e.external = EXTERNAL_PE;
         e.sequential = 4;
         e.function_code = 13;
         e.status = STATUS_MEMORY;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolEntry e = loop_event(module);
    c.change(e);
    const std::string line = format_event_line(e, "main.LOOP");
    SymbolEntry back;
    std::string name;
    ASSERT_EQ(parse_event_line(line.c_str(), back, name), EVENT_LINE_OK) << line << error_text();
    EXPECT_EQ(name, "main.LOOP");
    // Skips "&" and the four number columns, because the reader does not have to return the
    // number.
    EXPECT_EQ(format_event_line(back, name.c_str()).substr(5), line.substr(5)) << "all but the number";
    EXPECT_EQ(back.start_address, e.start_address);
    // Compared directly as well, so that the mask itself is proved and not just its printed form.
    EXPECT_EQ(back.dont_care, e.dont_care);
  }
}

// Loose input is accepted and comes out in the fixed columns: "1000,10ff" is written as
// "001000,0010FF". The line ending in "\r" shows that a carriage return before the newline does no
// harm. Skipped lines differ from bad ones in that a loader can pass headers and blank lines
// without a message.
TEST(EventLine, ReadingRules) {
  struct Case {
    const char* line;
    EventLineResult result;
    const char* check;  // the line written again from what was read, after the number
  } cases[] = {
      // Any run of blanks and tabs separates; keywords in any case.
      {"&7 a.B\tsp 1000,10ff  mr  byte  1,2  3\thi #1 * - s e *", EVENT_LINE_OK,
       "a.B                      SP 001000,0010FF  MR BYTE 01,02    3  HI  #1 * - S E *\n"},
      // An end below the start is the start.
      {"&1 X -- 2000,1000 -- ---- ---- 1 -- -- - - - - -", EVENT_LINE_OK,
       "X                        -- 002000  -- ---- ----    1  --  -- - - - - -\n"},
      // Data given as one value: high = low.
      {"&1 X -- 2000 -- WORD 55 1 -- -- - - - - -\r", EVENT_LINE_OK,
       "X                        -- 002000  -- WORD 0055,0055    1  --  -- - - - - -\n"},
      // Names that are no names: passed over without an error.
      {"&1 1ABC -- 2000 -- ---- ---- 1 -- -- - - - - -", EVENT_LINE_SKIPPED, nullptr},
      {"&1 *X -- 2000 -- ---- ---- 1 -- -- - - - - -", EVENT_LINE_SKIPPED, nullptr},
      {" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T", EVENT_LINE_SKIPPED,
       nullptr},
      {"", EVENT_LINE_SKIPPED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SymbolEntry e;
    std::string name;
    ASSERT_EQ(parse_event_line(c.line, e, name), c.result) << error_text();
    if (c.check) {
      // Starts one character further than the round trip does, so the expected text begins with
      // the name.
      EXPECT_EQ(format_event_line(e, name.c_str()).substr(6), c.check);
    }
  }
}

// Each line but the bare "&1" departs from a good one in a single place, and the message must
// quote the whole refused field, as in "12X4,2000". The cases also mark the limits: an address has
// at most six digits, and a count runs from 1 to FFFF.
TEST(EventLine, MalformedLinesNameTheirFault) {
  struct Case {
    const char* line;
    // Has no "EMU : " in front, since that prefix appears on the screen but is not part of
    // error_text().
    const char* error;
  } cases[] = {
      {"&1 X -- 2000 -- ---- ---- 1 -- -- - - - -", "Syntax error - Re-enter command.\n"},  // truncated
      {"&1", "Syntax error - Re-enter command.\n"},
      {"&1 X -- 2000 -- ---- ---- 1 -- -- - - - - - extra", "Syntax error - Re-enter command.\n"},
      {"&1 X ZZ 2000 -- ---- ---- 1 -- -- - - - - -", "No such parameter \"ZZ\" - Check syntax.\n"},
      {"&1 X -- 20G0 -- ---- ---- 1 -- -- - - - - -", "No such parameter \"20G0\" - Check syntax.\n"},
      {"&1 X -- 1000000 -- ---- ---- 1 -- -- - - - - -", "No such parameter \"1000000\" - Check syntax.\n"},
      {"&1 X -- 12X4,2000 -- ---- ---- 1 -- -- - - - - -",
       "No such parameter \"12X4,2000\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- 20,10 1 -- -- - - - - -", "No such parameter \"20,10\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- ---- 0 -- -- - - - - -", "No such parameter \"0\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- ---- 10000 -- -- - - - - -", "No such parameter \"10000\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- ---- 1 -- #9 - - - - -", "No such parameter \"#9\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- ---- 1 -- -- + - - - -", "No such parameter \"+\" - Check syntax.\n"},
      {"&1 X -- 2000 -- ---- ---- 1 -- -- - - SE - -", "No such parameter \"SE\" - Check syntax.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SymbolEntry e;
    std::string name;
    ASSERT_EQ(parse_event_line(c.line, e, name), EVENT_LINE_BAD);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error_text(), c.error);
  }
}

}  // namespace
