#include "mkload/symbol_sort.h"

#include "mkload/temp_files.h"
#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sorts the given converted lines; returns the symbol file (or "FAILED").
std::string sort_text(const ScratchDir& dir, const std::string& input, std::string* err = nullptr) {
  write_text_file(dir.at("in.tmp"), input);
  testing::internal::CaptureStderr();
  uint16_t ok = sort_symbol_file(dir.at("in.tmp"), dir.at("out.sym"), dir.path);
  std::string messages = testing::internal::GetCapturedStderr();
  if (err) *err = messages;
  std::remove(dir.at("in.tmp").c_str());
  EXPECT_EQ(tracked_file_count(), 0);
  return ok ? read_text(dir.at("out.sym")) : "FAILED";
}

TEST(SymbolSort, ModulesAppearWhereTheModuleChanges) {
  ScratchDir dir;
  std::string out = sort_text(dir,
                              "$$ UTIL\n copy $1100\n"
                              "$$ MAIN\n #12 $1004 start $1000\n");
  EXPECT_EQ(out, "$$MAIN\n start $00001000\n #12 $00001004\n$$UTIL\n copy $00001100\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.sym"}));
}

TEST(SymbolSort, EqualValuesKeepTheirInputOrder) {
  ScratchDir dir;
  EXPECT_EQ(sort_text(dir, " b $10 a $10 c $5\n z $10\n"),
            " c $00000005\n b $00000010\n a $00000010\n z $00000010\n");
}

TEST(SymbolSort, SymbolsBeforeTheFirstModuleReturnToTheDefaultModule) {
  ScratchDir dir;
  EXPECT_EQ(sort_text(dir, " early $3000\n$$ M\n late $1000\n"),
            "$$M\n late $00001000\n$$\n early $00003000\n");
}

TEST(SymbolSort, ValueFormsAndBadValues) {
  ScratchDir dir;
  // $$$ prefixes, an H suffix and no prefix give the same value; more than
  // eight digits keep the first eight; a pair without a digit ends its line.
  EXPECT_EQ(sort_text(dir, " a $$$1000 b 1000H c 00001000\n d $123456789\n e $xyz f $1\n"),
            " a $00001000\n b $00001000\n c $00001000\n d $12345678\n");
}

TEST(SymbolSort, LongNamesAreCutTo31Characters) {
  ScratchDir dir;
  std::string name(200, 'q'), module(200, 'M');
  EXPECT_EQ(sort_text(dir, "$$ " + module + "\n " + name + " $1\n"),
            "$$" + std::string(31, 'M') + "\n " + std::string(31, 'q') + " $00000001\n");
}

// Builds an input of n symbols with pseudo-random values, many pairs on a line
// and a module change every module_every symbols, and the expected file.
void make_case(size_t n, size_t pairs_per_line, size_t module_every, std::string& input,
               std::string& expected) {
  struct Sym {
    uint32_t value;
    size_t number;
    size_t module;
  };
  std::vector<Sym> syms;
  uint32_t seed = 7;
  input.clear();
  size_t module = static_cast<size_t>(-1);
  for (size_t i = 0; i < n; ++i) {
    if (i % module_every == 0) {
      module = i / module_every;
      input += "$$ mod" + std::to_string(module) + "\n";
    }
    seed = seed * 1664525u + 1013904223u;
    uint32_t value = seed % 50000;  // plenty of equal values
    syms.push_back({value, i, module});
    char buf[32];
    std::snprintf(buf, sizeof buf, " s%zu $%X", i, value);
    input += buf;
    if ((i + 1) % pairs_per_line == 0 || (i + 1) % module_every == 0) input += "\n";
  }
  std::stable_sort(syms.begin(), syms.end(), [](const Sym& a, const Sym& b) { return a.value < b.value; });
  expected.clear();
  size_t previous = static_cast<size_t>(-1);
  for (const Sym& s : syms) {
    if (s.module != previous) expected += "$$mod" + std::to_string(s.module) + "\n";
    previous = s.module;
    char buf[48];
    std::snprintf(buf, sizeof buf, " s%zu $%08X\n", s.number, s.value);
    expected += buf;
  }
}

TEST(SymbolSort, ManyBatchesLongLinesAndManyModules) {
  struct Shape {
    size_t n, pairs_per_line, module_every;
  };
  // Lines of many pairs cross the batch limit in mid-line; a module per
  // symbol passes the 500 module names a batch can hold.
  // (The converter's lines are at most 1024 characters: 37 pairs fit.)
  for (Shape shape : {Shape{3000, 30, 700}, Shape{1500, 1, 1}, Shape{10000, 37, 2500}}) {
    ScratchDir dir;
    std::string input, expected;
    make_case(shape.n, shape.pairs_per_line, shape.module_every, input, expected);
    for (const std::string& line : split_lines(input)) ASSERT_LE(line.size(), 1024u);
    EXPECT_TRUE(split_lines(sort_text(dir, input)) == split_lines(expected))
        << shape.n << " " << shape.pairs_per_line;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.sym"}));
  }
}

TEST(SymbolSort, MoreRunsThanFilesMayBeOpenAtOnce) {
  // 200 000 symbols make about 400 batches, more than the 254 run files the
  // sort keeps: nothing may be dropped.
  ScratchDir dir;
  std::string input, expected;
  make_case(200000, 1, 200000, input, expected);
  EXPECT_TRUE(sort_text(dir, input) == expected);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.sym"}));
}

TEST(SymbolSort, EmptyInputGivesEmptyFile) {
  ScratchDir dir;
  EXPECT_EQ(sort_text(dir, ""), "");
  EXPECT_EQ(sort_text(dir, "$$ ONLY\n\n"), "");
}

TEST(SymbolSort, UnopenableSymbolFileIsReported) {
  ScratchDir dir;
  write_text_file(dir.at("in.tmp"), " a $1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(sort_symbol_file(dir.at("in.tmp"), dir.at("no/such/dir.sym"), dir.path), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File not found\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(sort_symbol_file(dir.at("missing.tmp"), dir.at("out.sym"), dir.path), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File not found\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.tmp"}));
}

TEST(SymbolSort, RunFilesThatCannotBeCreatedStopTheSortCleanly) {
  ScratchDir dir;
  std::string err;
  write_text_file(dir.at("in.tmp"), " a $1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(sort_symbol_file(dir.at("in.tmp"), dir.at("out.sym"), dir.at("gone")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File not open\n");
  // The incomplete symbol file is not left behind.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.tmp"}));
  EXPECT_EQ(tracked_file_count(), 0);
}

TEST(SymbolSort, BatchSortOrdersByValueThenNumber) {
  std::vector<SymbolRecord> recs;
  uint32_t seed = 99;
  for (uint32_t i = 0; i < 500; ++i) {
    seed = seed * 1664525u + 1013904223u;
    recs.push_back({0, i, (seed >> 4) % 97 + (i % 3 == 0 ? 0x80000000u : 0u)});
  }
  sort_batch(recs.data(), recs.size());
  for (size_t i = 1; i < recs.size(); ++i) {
    ASSERT_TRUE(recs[i - 1].value < recs[i].value ||
                (recs[i - 1].value == recs[i].value && recs[i - 1].number < recs[i].number))
        << i;
  }
}

}  // namespace
