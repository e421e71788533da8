// The committed example programs: their mkload output must be what mkload
// makes of their input today, and each must be a complete bare-metal image.
#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const example_names[] = {"loop", "sort", "interrupt", "buserror"};

TEST(Examples, CommittedOutputsMatchAFreshConversion) {
  for (const char* name : example_names) {
    ScratchDir dir;
    std::string base = std::string(EXAMPLES_DIR) + "/" + name;
    std::string input = read_text(base + "_in.abs");
    ASSERT_FALSE(input.empty()) << name;
    write_text_file(dir.at("in.abs"), input);
    ProgramRun run = run_program(dir.path, {"-s", "in.abs", "out.abs"});
    ASSERT_EQ(run.status, 0) << name << run.err;
    EXPECT_EQ(read_text(dir.at("out.abs")), read_text(base + ".abs")) << name;
    EXPECT_EQ(read_text(dir.at("out.sym")), read_text(base + ".sym")) << name;
    // Joining must not change a single byte of the program.
    EXPECT_EQ(image_of(read_text(base + ".abs")), image_of(input)) << name;
  }
}

TEST(Examples, ImagesStartWithAResetVectorInEmulationMemory) {
  for (const char* name : example_names) {
    auto image = image_of(read_text(std::string(EXAMPLES_DIR) + "/" + name + ".abs"));
    ASSERT_GE(image.size(), 8u) << name;
    auto at = [&](uint32_t a) -> uint32_t {
      auto it = image.find(a);
      return it == image.end() ? 0xFFFFFFFF : it->second;
    };
    uint32_t ssp = at(0) << 24 | at(1) << 16 | at(2) << 8 | at(3);
    uint32_t pc = at(4) << 24 | at(5) << 16 | at(6) << 8 | at(7);
    EXPECT_GT(ssp, 0u) << name;
    EXPECT_LE(ssp, 0x80000u) << name;
    EXPECT_EQ(ssp % 2, 0u) << name;
    EXPECT_LT(pc, 0x80000u) << name;
    EXPECT_EQ(pc % 2, 0u) << name;
    EXPECT_TRUE(image.count(pc)) << name << ": no code at the reset address";
    EXPECT_LT(image.rbegin()->first, 0x80000u) << name;
  }
}

}  // namespace
