// The converter on files made by GNU objcopy and srec_cat: records of the
// longest lengths pass whole. Registered only when both tools are installed.
#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

bool tool(const std::string& dir, const std::string& program, const std::string& arguments) {
  const std::string command = "cd '" + dir + "' && '" + program + "' " + arguments + " 2>&1";
  return std::system(command.c_str()) == 0;
}

// Writes 200 KB of a pattern and returns the image it has at `base`.
std::map<uint32_t, uint8_t> write_pattern(const std::string& path, uint32_t base) {
  std::string bytes(200 * 1024, '\0');
  std::map<uint32_t, uint8_t> image;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7 + (i >> 8) * 13 + (i >> 16));
    image[base + static_cast<uint32_t>(i)] = static_cast<uint8_t>(bytes[i]);
  }
  write_text_file(path, bytes);
  return image;
}

TEST(MkloadToolchainFiles, ObjcopyRecordsOf255BytesKeepEveryByte) {
  ScratchDir dir;
  const auto pattern = write_pattern(dir.at("pattern.bin"), 0x20000);
  ASSERT_TRUE(
      tool(dir.path, KEV_M68K_OBJCOPY,
           "-I binary -O srec --srec-len=255 --srec-forceS3 --change-addresses 0x20000 pattern.bin oc.s3"));
  const std::string input = read_text(dir.at("oc.s3"));
  ASSERT_NE(input.find("\r\n"), std::string::npos);  // objcopy writes CR LF
  ProgramRun run = run_program(dir.path, {"oc.s3", "out.abs"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(image_of(read_text(dir.at("out.abs"))) == pattern);
}

TEST(MkloadToolchainFiles, SrecCatIntelRecordsOf255BytesPassUnchanged) {
  ScratchDir dir;
  write_pattern(dir.at("pattern.bin"), 0x20000);
  ASSERT_TRUE(tool(dir.path, KEV_SREC_CAT,
                   "pattern.bin -binary -offset 0x20000 -o cat.hex -intel -Output_Block_Size=255"));
  const std::string input = read_text(dir.at("cat.hex"));
  ProgramRun run = run_program(dir.path, {"cat.hex", "out.hex"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = split_lines(input);
  ASSERT_GT(lines.size(), 800u);
  EXPECT_EQ(lines[1].size(), 521u);
  EXPECT_TRUE(split_lines(read_text(dir.at("out.hex"))) == lines);
}

}  // namespace
