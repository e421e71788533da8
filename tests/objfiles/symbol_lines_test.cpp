// Module and symbol lines: what reaches the sink, and what reaches the real
// symbol table through LOAD's sink.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "objfiles/symbol_lines.h"
#include "shell/errors.h"
#include "symbols/symbols.h"

namespace {

using Entered = std::vector<std::pair<std::string, uint32_t>>;

// Serves as the context of the collect sink and keeps the entries in order of arrival, duplicates
// included.
struct Collector {
  Entered entered;
  size_t limit = SIZE_MAX;  // entries taken before the sink reports a full table
};

// Copies the name into a string, so the reader's buffer need not outlive the call. A refused entry
// is not stored, and the result of format_error goes back to the reader as the failure.
int16_t collect(void* context, const char* full_name, uint32_t value) {
  auto* c = static_cast<Collector*>(context);
  if (c->entered.size() >= c->limit) return format_error(-35);
  c->entered.emplace_back(full_name, value);
  return 1;
}

class SymbolLinesTest : public ::testing::Test {
 protected:
  Collector collector;
  // Remembers the current module from line to line; each test gets a new fixture and so starts
  // without a module line read.
  SymbolLineReader reader;
  void SetUp() override {
    reader.sink = collect;
    reader.context = &collector;
  }
  // Feeds the lines as LOAD dispatches them: "$" to the module reader, a
  // blank to the symbol reader.
  int16_t feed(std::initializer_list<const char*> lines) {
    // Stops at the first line that fails, so later lines never reach the reader. An empty string
    // has no "$" and goes to the symbol reader.
    for (const char* line : lines) {
      const int16_t ok = line[0] == '$' ? read_module_line(reader, line) : read_symbol_line(reader, line);
      if (!ok) return 0;
    }
    return 1;
  }
};

// The module name is put before each symbol with a dot until the next module line replaces it. A
// name may begin with "#".
TEST_F(SymbolLinesTest, TheWrittenFormatWithModules) {
  ASSERT_EQ(feed({"$$MAIN", " start $00001000", " #12 $00001004", "$$UTIL", " copy $00001100"}), 1);
  EXPECT_EQ(collector.entered,
            (Entered{{"MAIN.start", 0x1000}, {"MAIN.#12", 0x1004}, {"UTIL.copy", 0x1100}}));
}

TEST_F(SymbolLinesTest, DefaultModuleAndModuleLineForms) {
  // Symbols before any module line belong to "$$", and a "$$" line with nothing or only blanks
  // after it returns to that default. Blanks and tabs before a module name are skipped.
  ASSERT_EQ(feed({" first $10", "$$ crt0", " a 1", "$$\t \tsort", " b 2", "$$", " c 3", "$single", " d 4",
                  "$$   ", " e 5"}),
            1);
  EXPECT_EQ(collector.entered, (Entered{{"$$.first", 0x10},
                                        {"crt0.a", 1},
                                        {"sort.b", 2},
                                        {"$$.c", 3},
                                        {"$$.d", 4},  // a single "$" changes nothing
                                        {"$$.e", 5}}));
}

TEST_F(SymbolLinesTest, PairsAndValueForms) {
  // Values are hexadecimal with or without "$" or a closing H in either case, and one line may
  // hold several pairs.
  ASSERT_EQ(feed({" one 1000H two $1000 three 00001000", " four $$$1000h", "\tfive 1000", " six $12345678",
                  " seven 123456789", " eight aBcDeF"}),
            1);
  EXPECT_EQ(collector.entered, (Entered{{"$$.one", 0x1000},
                                        {"$$.two", 0x1000},
                                        {"$$.three", 0x1000},
                                        {"$$.four", 0x1000},
                                        {"$$.five", 0x1000},
                                        {"$$.six", 0x12345678},
                                        {"$$.seven", 0x23456789},  // the last 8 digits count
                                        {"$$.eight", 0xABCDEF}}));
}

TEST_F(SymbolLinesTest, OddNamesAndMissingValues) {
  // Incomplete pairs are not errors, so feed still returns 1. After the bad value of z the rest of
  // that line is dropped, which is why w is missing as well.
  ASSERT_EQ(feed({" 123abc 10",     // leading digits are skipped
                  " a_b.c$d#e 20",  // every name character
                  " named_only",    // no value: nothing entered
                  " x 30 y",        // a trailing name without value
                  " z :40 w 50",    // a non-hex value ends the line
                  " v 60\r",        // DOS line end
                  " ", ""}),
            1);
  EXPECT_EQ(collector.entered,
            (Entered{{"$$.abc", 0x10}, {"$$.a_b.c$d#e", 0x20}, {"$$.x", 0x30}, {"$$.v", 0x60}}));
}

// The full name has 401 characters here; the reader does not shorten it, so any limit is left to
// the sink.
TEST_F(SymbolLinesTest, LongNamesArriveWhole) {
  const std::string module(200, 'm');
  const std::string name(200, 's');
  const std::string module_line = "$$" + module;
  const std::string symbol_line = " " + name + " $1234";
  ASSERT_EQ(feed({module_line.c_str(), symbol_line.c_str()}), 1);
  ASSERT_EQ(collector.entered.size(), 1u);
  EXPECT_EQ(collector.entered[0].first, module + "." + name);
}

TEST_F(SymbolLinesTest, ASinkFailureStopsTheLineWithItsError) {
  // The pairs a and b are taken, c is refused and d is never offered. Entries made before the
  // failure stay.
  collector.limit = 2;
  EXPECT_EQ(feed({" a 1 b 2 c 3 d 4"}), 0);
  EXPECT_EQ(collector.entered.size(), 2u);
  EXPECT_STREQ(error_text(), "Event table is full - not enough host memory.\n");
}

TEST_F(SymbolLinesTest, AMillionLinesThroughTheReader) {
  const int lines = 1000000;
  std::string line;
  int modules = 0;
  for (int i = 0; i < lines; ++i) {
    // Every thousandth index is a module line instead of a symbol, so 1000 modules leave 999000
    // entries. Index 999999 falls under m999.
    if (i % 1000 == 0) {
      line = "$$m" + std::to_string(i / 1000);
      ASSERT_EQ(read_module_line(reader, line.c_str()), 1);
      ++modules;
      continue;
    }
    char text[64];
    std::snprintf(text, sizeof text, " s%d $%08X", i, static_cast<unsigned>(i * 4));
    ASSERT_EQ(read_symbol_line(reader, text), 1);
  }
  ASSERT_EQ(collector.entered.size(), static_cast<size_t>(lines - modules));
  EXPECT_EQ(collector.entered.back(), (std::pair<std::string, uint32_t>{"m999.s999999", 999999u * 4}));
}

// Through the symbol table: updates by name, /FAST adds, long names are cut.
class SymbolTableLoadTest : public ::testing::Test {
 protected:
  // The symbol table is shared by the whole process, so it is emptied before and after each test
  // to keep counts independent.
  void SetUp() override { clear_symbol_table(); }
  void TearDown() override { clear_symbol_table(); }
  // Must return void because ASSERT_EQ leaves the function with a plain return. The fast flag
  // applies to the lines entered between begin_symbol_load and end_symbol_load.
  static void load(std::initializer_list<const char*> lines, bool fast) {
    // A new reader for each load forgets the previous module, so the tests repeat their module
    // line every time.
    SymbolLineReader reader;
    reader.sink = enter_symbol_into_table;
    begin_symbol_load(fast);
    for (const char* line : lines) {
      if (line[0] == '$')
        read_module_line(reader, line);
      else
        ASSERT_EQ(read_symbol_line(reader, line), 1);
    }
    end_symbol_load();
  }
  // Looks up the full "module.symbol" name. A missing symbol is a non-fatal failure that names it.
  static uint32_t value_of(const char* name) {
    uint32_t value = 0;
    EXPECT_EQ(symbol_value(name, &value), 1) << name;
    return value;
  }
};

TEST_F(SymbolTableLoadTest, SecondLoadUpdatesAndFastLoadAdds) {
  load({"$$MAIN", " start $1000 loop $1010", " done $1020"}, false);
  EXPECT_EQ(symbol_count(), 3u);
  load({"$$MAIN", " start $2000 loop $2010", " done $2020"}, false);
  EXPECT_EQ(symbol_count(), 3u);
  EXPECT_EQ(value_of("MAIN.start"), 0x2000u);
  EXPECT_EQ(value_of("MAIN.done"), 0x2020u);
  // The fast load adds its three symbols beside the existing ones of the same names, so the count
  // goes from 3 to 6.
  load({"$$MAIN", " start $3000 loop $3010", " done $3020"}, true);
  EXPECT_EQ(symbol_count(), 6u);
}

TEST_F(SymbolTableLoadTest, NamesOf200CharactersAreCutByTheTable) {
  const std::string module_line = "$$" + std::string(200, 'M');
  const std::string symbol_line = " " + std::string(200, 'n') + " $4000";
  load({module_line.c_str(), symbol_line.c_str()}, false);
  load({module_line.c_str(), symbol_line.c_str()}, false);  // found again by its cut name
  // A count of 1 shows that the second load matched the shortened entry; comparing the full 200
  // characters with it would have added another.
  EXPECT_EQ(symbol_count(), 1u);
  SymbolEntry* e = first_symbol();
  ASSERT_NE(e, nullptr);
  // Symbol and module names are stored apart, each cut to its own limit, and the entry's name
  // carries no module prefix.
  EXPECT_EQ(std::string(e->name), std::string(SYMBOL_NAME_MAX, 'n'));
  EXPECT_EQ(std::string(e->module->name), std::string(MODULE_NAME_MAX, 'M'));
  EXPECT_EQ(e->start_address, 0x4000u);
}

}  // namespace
