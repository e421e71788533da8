// Coverage unit: status table, unit map and coverage memory, programmed and
// read back through the ports as the coverage code does.
#include <gtest/gtest.h>

#include "tests/sim_board/analysis_host.h"

using namespace ahost;

namespace {

class AnalysisCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    power_up();
    coverage_init();
  }
};

TEST_F(AnalysisCoverage, BitsOfAnAccessedRange) {
  coverage_program_unit(0, FC_SP, 0x00, ST_ANY);
  run_start();
  for (uint32_t a = 0x2000; a < 0x2080; a += 2) read_word(a, 0, 6);
  read_byte(0x20A1, 0, 6);           // one byte marks its whole word
  read_word(0x012000 + 0x90, 0, 6);  // another page
  read_word(0x2090, 0, 5);           // another function code
  run_stop();
  unsigned accessed = 0;
  for (uint32_t a = 0x2000; a <= 0x20FF; ++a) {
    const bool want = a < 0x2080 || a == 0x20A0 || a == 0x20A1;
    const bool got = coverage_flag(0, static_cast<uint16_t>(a));
    EXPECT_EQ(got, want) << std::hex << a;
    accessed += got;
  }
  EXPECT_EQ(accessed, 0x82u);
  EXPECT_FALSE(coverage_flag(1, 0x2000));  // other units saw nothing
}

TEST_F(AnalysisCoverage, StatusTableFiltersTheDirection) {
  coverage_program_unit(1, FC_ANY, 0x01, ST_MW);
  run_start();
  read_word(0x013000, 0, 5);
  write_word(0x013002, 0, 1);
  run_stop();
  EXPECT_FALSE(coverage_flag(1, 0x3000));
  EXPECT_TRUE(coverage_flag(1, 0x3002));
}

TEST_F(AnalysisCoverage, UnitsShareTheMemoryAndClearResetsIt) {
  coverage_program_unit(0, FC_SP, 0x00, ST_ANY);
  // Unit 2 watches page 4, all function codes (its map entries are written
  // without disturbing unit 0's, as the host writes each entry's full mask).
  analysis_out(0x1A6, 0x8F);
  for (unsigned fc = 0; fc < 8; ++fc) {
    analysis_out(0x1A5, static_cast<uint8_t>(fc));
    analysis_out(0x1A4, 4);
    analysis_out(0x1A8, 0x04);
  }
  analysis_out(0x1A6, 0x0F);
  run_start();
  read_word(0x000100, 0, 6);
  read_word(0x040102, 0, 1);
  run_stop();
  EXPECT_TRUE(coverage_flag(0, 0x0100));
  EXPECT_FALSE(coverage_flag(2, 0x0100));
  EXPECT_TRUE(coverage_flag(2, 0x0102));
  EXPECT_FALSE(coverage_flag(0, 0x0102));
  // /CLEAR: zero every word of the memory in programming mode.
  analysis_out(0x1A6, 0x8F);
  for (unsigned hi = 0; hi < 256; ++hi)
    for (unsigned lo = 0; lo < 256; lo += 2) {
      analysis_out(0x1A3, static_cast<uint8_t>(hi));
      analysis_out(0x1A2, static_cast<uint8_t>(lo));
      analysis_out(0x1A7, 0);
    }
  analysis_out(0x1A6, 0x0F);
  EXPECT_FALSE(coverage_flag(0, 0x0100));
  EXPECT_FALSE(coverage_flag(2, 0x0102));
  // The units keep their maps: recording goes on after the clear.
  run_start();
  read_word(0x000104, 0, 6);
  run_stop();
  EXPECT_TRUE(coverage_flag(0, 0x0104));
}

TEST_F(AnalysisCoverage, OnlySelectedUnitsAnswerAReadAndProgrammingPausesRecording) {
  coverage_program_unit(3, FC_ANY, 0x00, ST_ANY);
  run_start();
  read_word(0x000200, 0, 5);
  analysis_out(0x1A6, 0x8F);  // programming mode: the bus no longer writes
  read_word(0x000202, 0, 5);
  analysis_out(0x1A6, 0x0F);
  run_stop();
  analysis_out(0x1A3, 0x02);
  analysis_out(0x1A2, 0x00);
  EXPECT_EQ(analysis_in(0x1A0), 0);  // no unit selected
  EXPECT_TRUE(coverage_flag(3, 0x0200));
  EXPECT_FALSE(coverage_flag(3, 0x0202));
}

}  // namespace
