// The line coverage report: line symbol names, the tracefile's records, the
// search for a module's source file, and COVERAGE /LCOV on the simulated
// board with its refusals.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "events/coverage_lcov.h"
#include "tests/events/event_fixture.h"

namespace {

// A result of 0 means that the name gives no usable line, so "#0" counts as none too. Everything
// after the # has to be a digit, and a number too large for 32 bits gives 0 instead of wrapping
// round to some other line.
TEST(CoverageLcov, LineNumbersOfLineSymbolNames) {
  struct Case {
    const char* name;
    uint32_t line;
  } cases[] = {
      {"#12", 12},
      {"#1", 1},
      {"#0", 0},
      {"#", 0},
      {"#1a", 0},
      {"12", 0},
      {"main", 0},
      {"#-3", 0},
      {"#99999999", 99999999},
      {"#999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line_number_of(c.name), c.line);
  }
}

// The lines go in as 38, 13, 22 and come out sorted. DA carries 1 or 0, executed or not, rather
// than a number of passes; LF counts the lines listed and LH those executed, here 3 and 2.
TEST(CoverageLcov, ARecordListsTheLinesInOrderWithTheirCounts) {
  EXPECT_EQ(lcov_record("/src/sort.c", {{38, false}, {13, true}, {22, true}}),
            "TN:\nSF:/src/sort.c\nDA:13,1\nDA:22,1\nDA:38,0\nLF:3\nLH:2\nend_of_record\n");
}

class LcovTest : public EventTest {
 protected:
  // The tracefile names sources by their resolved path, which differs from dir when a symbolic
  // link leads to the scratch directory. If resolving fails, dir is used as it is.
  std::string real_dir() const {
    char resolved[PATH_MAX];
    return ::realpath(dir.c_str(), resolved) ? resolved : dir;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // At 1000 the writing program (lines 3, 4 and 5, the last a BRA.S to
  // itself), and at 1010 line 6, which nothing reaches; the source is
  // prog.c in the scratch directory.
  void load_program() {
    put_words(0x1000, {0x33C0, 0x0000, 0x2010, 0x13C0, 0x0000, 0x2021, 0x60FE, 0x4E71, 0x4E71, 0x4E75});
    std::ofstream("prog.sym") << "$$prog\n #3 $00001000\n #4 $00001006\n #5 $0000100C\n #6 $00001010\n"
                              << "$$util\n #9 $00003000\n";
    std::ofstream("prog.c") << "one\ntwo\nthree\nfour\nfive\nsix\n";
    ASSERT_EQ(run("LOAD prog.sym"), 1);
    ASSERT_EQ(run("EVENT CODE ADDRESS = 1000 101F STATUS = MR"), 1);
    ASSERT_EQ(run("COVERAGE CODE = ON"), 1);
    ASSERT_EQ(run("BREAK 100C"), 1);
    set_reg(19, 0x1000);
    ASSERT_EQ(run("GO"), 1);
    wait_for_break();
    screen.clear();
  }
};

TEST_F(LcovTest, TheSourceOfAModuleIsFoundByItsExtension) {
  ASSERT_EQ(mkdir("src", 0755), 0);
  ASSERT_EQ(mkdir("src/dir.c", 0755), 0);  // not a file: passed over
  std::ofstream("src/sort.c") << "x\n";
  std::ofstream("src/crt0.s") << "x\n";
  std::ofstream("src/dir.s") << "x\n";
  std::ofstream("src/main.cpp") << "x\n";
  std::ofstream("src/named.txt") << "x\n";
  struct Case {
    const char* module;
    const char* found;  // "" for none
  } cases[] = {
      {"sort", "sort.c"},   {"crt0", "crt0.s"},         {"dir", "dir.s"},
      {"main", "main.cpp"}, {"named.txt", "named.txt"}, {"none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // A fresh entry for each case, so that a path found for one module cannot pass for the result
    // of the next. When nothing is found, both paths stay empty.
    ModuleLines m{c.module, {}, {}, {}};
    EXPECT_EQ(find_module_source("src", m), c.found[0] != '\0');
    // The path shown keeps the directory as it was given, while the source path is the resolved
    // one.
    EXPECT_EQ(m.shown, c.found[0] ? std::string("src/") + c.found : "");
    EXPECT_EQ(m.source, c.found[0] ? real_dir() + "/src/" + c.found : "");
  }
}

TEST_F(LcovTest, TheTracefileHoldsTheLinesInTheEventsRanges) {
  load_program();
  EXPECT_EQ(output_of("COVERAGE /LCOV prog"),
            "./prog.c                             3 of     4 lines executed   75.00%\n"
            "Completed Writing Line Coverage File \"prog.info\"\n");
  // Line 9 of util lies in no covered range: that module is not measured.
  EXPECT_EQ(read("prog.info"),
            "TN:\nSF:" + real_dir() + "/prog.c\nDA:3,1\nDA:4,1\nDA:5,1\nDA:6,0\nLF:4\nLH:3\nend_of_record\n");
  // A path, an extension of its own, and the sources' directory.
  ASSERT_EQ(mkdir("out", 0755), 0);
  ASSERT_EQ(mkdir("src", 0755), 0);
  // With the source moved, the default directory would no longer find it; the second argument has
  // to lead there.
  ASSERT_EQ(std::rename("prog.c", "src/prog.c"), 0);
  EXPECT_EQ(output_of("COV /L out/prog.lcov src"),
            "src/prog.c                           3 of     4 lines executed   75.00%\n"
            "Completed Writing Line Coverage File \"out/prog.lcov\"\n");
  EXPECT_NE(read("out/prog.lcov").find("SF:" + real_dir() + "/src/prog.c\n"), std::string::npos);
  // A module without a source file is named and left out.
  ASSERT_EQ(run("EVENT UTIL ADDRESS = 3000 30FF STATUS = MR"), 1);
  ASSERT_EQ(run("COVERAGE UTIL = ON"), 1);
  EXPECT_EQ(output_of("COVERAGE /LCOV both src"),
            "src/prog.c                           3 of     4 lines executed   75.00%\n"
            "No source file for module \"util\" in \"src\" - left out.\n"
            "Completed Writing Line Coverage File \"both.info\"\n");
  EXPECT_EQ(read("both.info"), read("out/prog.lcov"));
}

TEST_F(LcovTest, WhatCannotBeReportedIsRefusedAndNothingIsWritten) {
  EXPECT_EQ(output_of("COVERAGE /LCOV cov"), "EMU : I don't have any \"COVERAGE\" memory allocated!\n");
  load_program();
  ASSERT_EQ(run("EVENT DATA ADDRESS = 2000 203F STATUS = MR"), 1);
  // DATA then takes a unit for the same page and status as CODE had, and holds no line symbols.
  // The search for lines in covered ranges therefore comes back empty, although memory is
  // allocated.
  ASSERT_EQ(run("COVERAGE * = OFF"), 1);
  ASSERT_EQ(run("COVERAGE DATA = ON"), 1);
  EXPECT_EQ(output_of("COVERAGE /LCOV cov"), "EMU : I can't find the symbol \"*.#*\" - Check spelling.\n");
  ASSERT_EQ(run("COVERAGE CODE = ON"), 1);
  // The only measured module has no source here, so no record is left to write and the command
  // ends in the file error after naming the module.
  EXPECT_EQ(output_of("COVERAGE /LCOV cov nowhere"),
            "No source file for module \"prog\" in \"nowhere\" - left out.\n"
            "EMU : Unable to open file - Check file name,mode,etc.\n");
  EXPECT_EQ(output_of("COVERAGE /LCOV nodir/cov"), "EMU : Unable to open file - Check file name,mode,etc.\n");
  // A directory now stands where the default extension puts the tracefile, so opening it for
  // writing fails.
  ASSERT_EQ(mkdir("cov.info", 0755), 0);
  EXPECT_EQ(output_of("COVERAGE /LCOV cov"), "EMU : Unable to open file - Check file name,mode,etc.\n");
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"COVERAGE /LCOV", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /LCOV \"\"", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /LCOV out ,", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /LCOV out . x", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /LCOV /DETAIL out", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /CLEAR /LCOV out", "EMU : Syntax error - Re-enter command.\n"},
      {"COVERAGE /LCOV /tmp/out",
       "EMU : Qualifier \"tmp\" is incorrect - Check syntax.\n"
       "KEV : Put a path that begins with \"/\" in double quotes: \"/tmp/out\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(output_of(c.line), c.message);
  }
  struct stat st {};
  // The malformed lines that name "out" would have produced out.info, had one of them got as far
  // as writing.
  EXPECT_NE(stat("out.info", &st), 0) << "nothing was written";
  // In quotes the leading "/" is part of the path and does not start a qualifier. The 3 of 4 lines
  // come from the run in load_program: turning CODE off and on again has not lost its record.
  EXPECT_EQ(output_of(std::string("COVERAGE /LCOV \"") + dir + "/abs\""),
            "./prog.c                             3 of     4 lines executed   75.00%\n"
            "Completed Writing Line Coverage File \"" +
                dir + "/abs.info\"\n");
}

}  // namespace
