// The text of the ESHOW listing, without a board.
#include <gtest/gtest.h>

#include <string>

#include "events/eshow_format.h"
#include "events/event_keywords.h"
#include "shell/errors.h"

namespace {

// Compares the text made by eshow_lines with the expected listing, column by column, for events
// built in memory. The two helpers supply a module and a plain event, and a test changes the
// fields it is about. The event keeps a pointer to its module, so the module has to outlive it.
ModuleEntry module_named(const char* name) {
  ModuleEntry m;
  m.name = const_cast<char*>(name);
  return m;
}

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

TEST(EshowFormat, OneLineForAPlainEventInTheListingColumns) {
  ModuleEntry module = module_named("$$");
  SymbolEntry e = loop_event(module);
  // The helper's event covers 1000 to 10FF; making both ends equal removes the need for a second
  // line.
  e.end_address = e.start_address;
  e.break_use = 1;
  e.history = USE_END;
  e.trigger = 1;
  EXPECT_STREQ(eshow_header(),
               " No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n");
  EXPECT_EQ(eshow_lines(e, 0),
            "&1    $$       LOOP            -- 001000  IA ---- ---- ----  --  -- * - E - *\n");
  EXPECT_FALSE(eshow_needs_pass_counter(e));
}

// The first line shows the pass count set for the event, 5, and the second line the count handed
// in as the argument, 3.
TEST(EshowFormat, SecondLineCarriesEndDataHighAndPassesAtTheirColumns) {
  ModuleEntry module = module_named("sort");
  SymbolEntry e = loop_event(module);
  e.data_low = 0x10;
  e.data_high = 0x20;
  e.pass_count = 5;
  const std::string text = eshow_lines(e, 3);
  const size_t cut = text.find('\n');
  const std::string second = text.substr(cut + 1);
  EXPECT_EQ(text.substr(0, cut),
            "&1    sort     LOOP            -- 001000  IA ---- 0010 0005  --  -- - - - - -");
  ASSERT_EQ(second.size(), 61u) << "60 columns and the line end";
  EXPECT_EQ(second.substr(34, 6), "0010FF");
  EXPECT_EQ(second.substr(50, 4), "0020");
  EXPECT_EQ(second.substr(55, 4), "0003");
  EXPECT_TRUE(eshow_needs_pass_counter(e));
}

TEST(EshowFormat, MaskedAddressAndAnyDataHaveNoSecondLine) {
  ModuleEntry module = module_named("$$");
  SymbolEntry e = loop_event(module);
  // Bit 1 masks the second hex digit from the right, so 001204 is shown as 0012X4.
  e.dont_care = 0x02;
  e.start_address = 0x1204;
  e.end_address = 0x5000;  // not used with don't-care digits
  e.size = SIZE_BYTE;
  EXPECT_EQ(eshow_lines(e, 0),
            "&1    $$       LOOP            -- 0012X4  IA BYTE ---- ----  --  -- - - - - -\n");
}

}  // namespace
