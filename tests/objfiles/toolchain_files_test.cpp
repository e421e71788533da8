// Object files made by the GNU binutils and by srec_cat: Intel files above
// 64 KB and records of the longest lengths, loaded and verified on the
// simulated board. Registered only when both tools are installed.
#include "tests/objfiles/objfile_commands_fixture.h"

namespace {

constexpr uint32_t PATTERN_BYTES = 200 * 1024;

// A pattern that does not repeat every 64 KB, so that data landing at its
// address modulo 64 KB shows.
Bytes pattern() {
  Bytes bytes(PATTERN_BYTES);
  for (uint32_t i = 0; i < PATTERN_BYTES; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13 + (i >> 16));
  return bytes;
}

class ToolchainFilesTest : public ObjfileCommandsTest {
 protected:
  void SetUp() override {
    ObjfileCommandsTest::SetUp();
    const Bytes bytes = pattern();
    write_file("pattern.bin", std::string(bytes.begin(), bytes.end()));
  }
  // Runs a tool in the scratch directory; true when it succeeded.
  static bool tool(const std::string& program, const std::string& arguments) {
    const std::string command = "'" + program + "' " + arguments + " 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // Every line of a file is `length` characters long or shorter, and at least
  // one is exactly that long (its line end not counted).
  size_t longest_line(const std::string& name) {
    std::istringstream in(read_file(name));
    size_t longest = 0;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      longest = std::max(longest, line.size());
    }
    return longest;
  }
  // LOAD and VERIFY of a file that holds the pattern at `address`.
  void expect_loads_pattern(const std::string& qualifier, const std::string& name, uint32_t address,
                            const std::string& completion) {
    SCOPED_TRACE(name);
    fill(address, Bytes(PATTERN_BYTES, 0));
    int16_t ok = 0;
    EXPECT_EQ(run(load_command, "LOAD " + qualifier + name, &ok),
              "Loading Object File \"" + name + "\"\n" + completion + "\n");
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(memory(address, PATTERN_BYTES) == pattern());
    EXPECT_EQ(run(verify_command, "VERIFY " + qualifier + name, &ok), " Address   File Memory\n");
    EXPECT_EQ(ok, 1);
  }
};

TEST_F(ToolchainFilesTest, IntelFileAbove64KFromSrecCat) {
  ASSERT_TRUE(tool(KEV_SREC_CAT, "pattern.bin -binary -offset 0x20000 -o cat.hex -intel"));
  ASSERT_NE(read_file("cat.hex").find(":020000040002F8"), std::string::npos);
  fill(0, Bytes(0x10000, 0xEE));
  // Its end record ":00000001FF" carries no start address in a file with
  // extended records.
  expect_loads_pattern("/I ", "cat.hex", 0x20000, "Completed Loading");
  // Nothing went to the low 64 KB.
  EXPECT_TRUE(memory(0, 0x10000) == Bytes(0x10000, 0xEE));
}

TEST_F(ToolchainFilesTest, IntelFileAbove1MFromObjcopy) {
  // objcopy writes 04 and 05 records for addresses from 1 MB up: emulation
  // memory is mapped there.
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x120000, 0x15FFFF, ATTR_RW, failed));
  ASSERT_TRUE(tool(KEV_M68K_OBJCOPY, "-I binary -O ihex --change-addresses 0x120000 pattern.bin oc.hex"));
  expect_loads_pattern("/I ", "oc.hex", 0x120000, "Completed Loading. Start Address: SP:120000");
  EXPECT_EQ(pc(), 0x120000u);
}

TEST_F(ToolchainFilesTest, ObjcopyStartSegmentRecordGivesTheStartAddress) {
  write_file("small.bin", std::string(64, '\x4E'));
  ASSERT_TRUE(tool(KEV_M68K_OBJCOPY,
                   "-I binary -O ihex --change-addresses 0x1000 --set-start 0x1400 small.bin small.hex"));
  ASSERT_NE(read_file("small.hex").find(":0400000300002400D5"), std::string::npos);  // CS 0000, IP 2400
  EXPECT_EQ(run(load_command, "LOAD /I small.hex"),
            "Loading Object File \"small.hex\"\nCompleted Loading. Start Address: SP:002400\n");
  EXPECT_EQ(pc(), 0x2400u);
}

TEST_F(ToolchainFilesTest, ObjcopySegmentRecordsBelow1MStayRefused) {
  // Below 1 MB objcopy addresses through 02 (extended segment) records.
  ASSERT_TRUE(tool(KEV_M68K_OBJCOPY, "-I binary -O ihex --change-addresses 0x20000 pattern.bin seg.hex"));
  ASSERT_NE(read_file("seg.hex").find(":020000022000DC"), std::string::npos);
  EXPECT_EQ(run(load_command, "LOAD /I seg.hex"),
            "Loading Object File \"seg.hex\"\nEMU : Illegal record in object file.\n");
}

TEST_F(ToolchainFilesTest, RecordsOf255BytesAreReadWhole) {
  ASSERT_TRUE(tool(KEV_SREC_CAT,
                   "pattern.bin -binary -offset 0x20000 -o cat.s3 -Motorola -Address_Length=4 "
                   "-Output_Block_Size=250"));
  ASSERT_TRUE(
      tool(KEV_M68K_OBJCOPY,
           "-I binary -O srec --srec-len=255 --srec-forceS3 --change-addresses 0x20000 pattern.bin oc.s3"));
  ASSERT_TRUE(
      tool(KEV_SREC_CAT, "pattern.bin -binary -offset 0x20000 -o cat255.hex -intel -Output_Block_Size=255"));
  EXPECT_EQ(longest_line("cat.s3"), 514u);
  EXPECT_EQ(longest_line("oc.s3"), 514u);  // with CR LF line ends
  EXPECT_EQ(longest_line("cat255.hex"), 521u);
  expect_loads_pattern("", "cat.s3", 0x20000, "Completed Loading");
  expect_loads_pattern("", "oc.s3", 0x20000, "Completed Loading. Start Address: SP:020000");
  expect_loads_pattern("/I ", "cat255.hex", 0x20000, "Completed Loading");
}

}  // namespace
