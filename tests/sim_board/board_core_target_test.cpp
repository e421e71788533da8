// The target model file: what it describes, and a clear message naming the
// line of a malformed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sim/board/target_model.h"
#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

// The model files of these tests, in a directory of this process's own.
std::string own_folder() {
  // The lambda runs once, on the first call, so later calls return the same folder.
  // create_directories accepts a folder that already exists, so files left by an earlier call do
  // no harm.
  static const std::string folder = [] {
    const std::string path = board_test::scratch_path("board_core_models");
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::string write_file(const std::string& name, const std::string& text) {
  std::string path = own_folder() + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the path is returned. Binary mode keeps image bytes and exact file sizes unchanged.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(BoardTargetModel, MalformedLinesAreReportedWithTheirNumber) {
  struct Case {
    std::string text;
    int line;
    const char* mentions;
  };
  const Case cases[] = {
      {"power maybe\n", 1, "power"},       {"# fine\n\nclock fast\n", 3, "clock"},
      {"clock 0\n", 1, "clock"},           {"ram 0 64K\nram 0x8000 64K\n", 2, "overlaps"},
      {"rom 0xFFF000 8K\n", 1, "24-bit"},  {"ram 0 0\n", 1, "size"},
      {"ram zero 4K\n", 1, "base"},        {"interrupt 8 100\n", 1, "level"},
      {"interrupt 2 0\n", 1, "period"},    {"pin NMI low\n", 1, "pin"},
      {"pin BERR sideways\n", 1, "level"}, {"ram 0 4K missing-image.bin\n", 1, "image"},
      {"power on\nflux 3\n", 2, "flux"},   {"ram 0 4K a b\n", 1, "ram"},
      {"extin maybe\n", 1, "extin"},
  };
  for (const Case& c : cases) {
    TargetModel m;
    std::string err;
    EXPECT_EQ(target_parse(c.text, "model.tgt", "", m, err), 0) << c.text;
    EXPECT_NE(err.find("model.tgt:" + std::to_string(c.line) + ":"), std::string::npos)
        << c.text << " -> " << err;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << c.text << " -> " << err;
  }
}

TEST(BoardTargetModel, AnOverlapNamesTheLineOfTheOtherRegion) {
  struct Case {
    std::string text;
    int line, other;
  };
  const Case cases[] = {
      {"ram 0x2000 4K\nram 0x1000 8K\n", 2, 1},                          // runs into the region above it
      {"ram 0 64K\nram 0x100 4\n", 2, 1},                                // inside an earlier region
      {"ram 0x100 4\nram 0 64K\n", 2, 1},                                // around an earlier region
      {"ram 0 4K\nrom 0x10000 4K\nram 0x800 4K\n", 3, 1},                // the earlier one is not the last
      {"ram 0x1000 4K\nram 0 4K\nram 0x2000 4K\nrom 0x1FFF 1\n", 4, 1},  // its last byte
  };
  for (const Case& c : cases) {
    TargetModel m;
    std::string err;
    EXPECT_EQ(target_parse(c.text, "model.tgt", "", m, err), 0) << c.text;
    EXPECT_EQ(err, "model.tgt:" + std::to_string(c.line) + ": region overlaps the region of line " +
                       std::to_string(c.other))
        << c.text;
  }
}

TEST(BoardTargetModel, RegionsThatOnlyTouchAreAccepted) {
  TargetModel m;
  std::string err;
  // A region ends just before base + size, so these four run without a gap from 0 to 0x2001. Given
  // out of order, they also make a new region touch neighbours on both sides, and sizes of one
  // byte and an odd base are valid.
  ASSERT_EQ(target_parse("ram 0x1000 4K\nram 0 4K\nrom 0x2000 1\nram 0x2001 1\n", "m", "", m, err), 1) << err;
  EXPECT_EQ(m.regions.size(), 4u);
}

// A target described page by page: thousands of regions, written from the top
// down with a gap in every page, are kept in address order and each address
// finds its own region.
TEST(BoardTargetModel, ManyRegionsAreKeptInAddressOrderAndFound) {
  constexpr uint32_t PAGES = 4096;
  std::string text;
  // The test-then-decrement form visits 4095 down to 0. With an unsigned counter, a condition of
  // page >= 0 would never become false.
  for (uint32_t page = PAGES; page-- > 0;) {
    char line[48];
    snprintf(line, sizeof line, "%s 0x%X 2K\n", page % 3 ? "ram" : "rom", page * 0x1000);
    text += line;
  }
  TargetModel m;
  std::string err;
  ASSERT_EQ(target_parse(text, "m", "", m, err), 1) << err;
  // This has to be an ASSERT, since the loop below indexes regions by page and would run past the
  // end of a shorter list.
  ASSERT_EQ(m.regions.size(), size_t(PAGES));
  for (uint32_t page = 0; page < PAGES; ++page) {
    const uint32_t base = page * 0x1000;
    ASSERT_EQ(m.regions[page].base, base);
    // The lookup is compared by address: it must return a pointer to the element inside m.regions,
    // not just an equal region. Such pointers hold only while the vector is left unchanged.
    EXPECT_EQ(target_region_at(m, base), &m.regions[page]);
    // 2K is 0x800 bytes, so offset 0x7FF is the last one inside the region and 0x800 the first one
    // outside.
    EXPECT_EQ(target_region_at(m, base + 0x7FF), &m.regions[page]);
    EXPECT_EQ(target_region_at(m, base + 0x800), nullptr);  // the gap
  }
  EXPECT_EQ(target_region_at(m, PAGES * 0x1000), nullptr);
}

// What a user may hand over as the model file instead of one.
TEST(BoardTargetModel, AFileThatIsNoModelIsRefusedByName) {
  const std::string dir = board_test::scratch_path("board_core_model_dir");
  std::filesystem::create_directories(dir);
  struct Case {
    std::string path;
    const char* what;
  };
  // /dev/zero has no end, so it must be turned down by its file type and not by reading it
  // through. The huge file is 1048576 newlines plus a valid 9-byte setting, so only its size can
  // be the reason for refusal.
  const Case cases[] = {
      {dir, "is a directory, not a target model file"},
      {"/dev/zero", "is not a regular file, so not a target model file"},
      {write_file("board_core_empty.tgt", ""), "the target model file holds no settings"},
      {write_file("board_core_comments.tgt", "# nothing yet\n\n"), "the target model file holds no settings"},
      {write_file("board_core_huge.tgt", std::string(1 << 20, '\n') + "ram 0 4K\n"),
       "the target model file is larger than 1 MB"},
      {board_test::scratch_path("board_core_nowhere.tgt"), "cannot open the target model file"},
  };
  for (const Case& c : cases) {
    TargetModel m;
    std::string err;
    EXPECT_EQ(target_load(c.path, m, err), 0) << c.path;
    EXPECT_EQ(err, c.path + ": " + c.what);
  }
}

TEST(BoardTargetModel, AModelFileOfExactlyOneMegabyteIsRead) {
  std::string text = "ram 0 4K\n";
  // Padding with newlines reaches the limit of 1048576 bytes exactly without adding settings, so
  // the single region must survive. Together with the huge file above, this pins the limit as
  // inclusive.
  text.resize(1 << 20, '\n');
  const std::string path = write_file("board_core_full.tgt", text);
  TargetModel m;
  std::string err;
  ASSERT_EQ(target_load(path, m, err), 1) << err;
  EXPECT_EQ(m.regions.size(), 1u);
}

// What a user may name as an image: the error names the model file and the
// line of the region.
TEST(BoardTargetModel, AnImageThatDoesNotFitItsRegionIsRefusedAtItsLine) {
  const std::string folder = board_test::scratch_path("board_core_images");
  std::filesystem::create_directories(folder + "/subfolder");
  // Opening the stream is enough to create the file, and nothing is written, so it stays at zero
  // bytes.
  std::ofstream(folder + "/empty.bin", std::ios::binary);
  std::ofstream(folder + "/five.bin", std::ios::binary) << "12345";
  struct Case {
    std::string line;
    std::string what;
  };
  // Relative names are looked up in the folder passed to target_parse, while /dev/zero is absolute
  // and is taken as it stands. five.bin holds 5 bytes against a region of 4.
  const Case cases[] = {
      {"ram 0 4K subfolder", "image file \"subfolder\" is a directory"},
      {"rom 0 4K /dev/zero", "image file \"/dev/zero\" is not a regular file"},
      {"rom 0 16M /dev/zero", "image file \"/dev/zero\" is not a regular file"},
      {"ram 0 4K empty.bin", "image file \"empty.bin\" is empty"},
      {"rom 0x100 4 five.bin", "image file \"five.bin\" is larger than the region"},
      {"rom 0x100 4 absent.bin", "cannot read image file \"absent.bin\""},
  };
  for (const Case& c : cases) {
    TargetModel m;
    std::string err;
    EXPECT_EQ(target_parse("power on\n" + c.line + "\n", "model.tgt", folder, m, err), 0) << c.line;
    EXPECT_EQ(err, "model.tgt:2: " + c.what);
  }
  TargetModel m;
  std::string err;
  ASSERT_EQ(target_parse("rom 0x100 5 five.bin\n", "model.tgt", folder, m, err), 1) << err;
  EXPECT_EQ(m.regions[0].bytes[4], '5');  // an image exactly the region's size
}

TEST(BoardTargetModel, SettingsAreRead) {
  std::string image = write_file("board_core_image.bin", std::string("\x12\x34\x56", 3));
  const std::string folder = own_folder();
  TargetModel m;
  std::string err;
  // Keywords and levels are accepted in either case, "$" marks hexadecimal like "0x", and a "#"
  // may follow a setting. The clock is in MHz and may have a fraction: 12.5 becomes 12500000 Hz.
  // An interrupt without a period is a level held from the start.
  ASSERT_EQ(target_parse("POWER off   # unplugged\nclock 12.5\nram 0 $10000\n"
                         "rom 0x40000 1M board_core_image.bin\n"
                         "interrupt 5 250\ninterrupt 2\npin halt LOW\nextin high\n",
                         "m", folder, m, err),
            1)
      << err;
  EXPECT_FALSE(m.powered);
  EXPECT_EQ(m.clock_hz, 12500000u);
  ASSERT_EQ(m.regions.size(), 2u);
  EXPECT_EQ(m.regions[0].size, 0x10000u);
  EXPECT_FALSE(m.regions[0].rom);
  EXPECT_EQ(m.regions[1].base, 0x40000u);
  EXPECT_EQ(m.regions[1].size, 0x100000u);
  EXPECT_TRUE(m.regions[1].rom);
  EXPECT_EQ(m.regions[1].bytes[0], 0x12);
  EXPECT_EQ(m.regions[1].bytes[2], 0x56);
  EXPECT_EQ(m.regions[1].bytes[3], 0xFF);  // unprogrammed ROM
  ASSERT_EQ(m.sources.size(), 2u);
  EXPECT_EQ(m.sources[0].period_us, 250u);
  EXPECT_FALSE(m.sources[0].pending);
  EXPECT_TRUE(m.sources[1].pending);  // a held level
  // With all pins high the value is 0x0F, as in the default target. Pulling HALT low clears bit 2:
  // 0x0F - 0x04 = 0x0B.
  EXPECT_EQ(m.pin_levels, 0x0B);
  EXPECT_TRUE(m.external_input_high);
  (void)image;
}

TEST(BoardTargetModel, BoardRefusesAMalformedFileAndRunsTheGoodOne) {
  std::string bad = write_file("board_core_bad.tgt", "ram 0 64K\nclock\n");
  BoardConfig c;
  c.target_file = bad;
  std::string err;
  EXPECT_EQ(board_init(c, &err), 0);
  EXPECT_NE(err.find(":2:"), std::string::npos) << err;
  // After the failed init the board's port reads as 0xFF.
  EXPECT_EQ(board_in(0x100), 0xFF);

  c.target_file = board_test::scratch_path("board_core_absent.tgt");
  EXPECT_EQ(board_init(c, &err), 0);
  EXPECT_NE(err.find("board_core_absent.tgt"), std::string::npos) << err;

  // The words are stored high byte first: 0x4E71 is NOP and 0x60FE is a branch to itself. The
  // program therefore runs until it is stopped.
  std::string image = write_file("board_core_rom.bin", std::string("\x4E\x71\x60\xFE", 4));
  std::string good =
      write_file("board_core_good.tgt", "clock 4\nrom 0x10000 4K board_core_rom.bin\nram 0x20000 4K\n");
  Host h;
  ASSERT_TRUE(board_test::power_up(h, 512, 68000, good));
  EXPECT_TRUE(h.in(0x100) & 0x02);  // powered by default
  EXPECT_EQ(h.read_word(6, 0x10000), 0x4E71);
  EXPECT_EQ(h.read_word(6, 0x10002), 0x60FE);
  // Starting from -1 shows that the call really set the status, because neither 0 nor 1 can be
  // left over.
  int status = -1;
  h.read_word(5, 0x0, &status);  // no RAM at 0 in this target
  EXPECT_EQ(status, 1);
  h.clear_timeout();
  // A reset cannot fetch vectors here; the CPU still runs a program
  // afterwards and no timeout is left flagged.
  h.cpu_reset_pulse();
  EXPECT_FALSE(h.in(0x100) & 0x01);
  // With no vectors at address 0, the registers must be loaded by hand before the run: 0x20800
  // lies inside the RAM at 0x20000, and 0x10000 is the first ROM word.
  ASSERT_TRUE(h.write_register(18, 0x20800));
  ASSERT_TRUE(h.write_register(19, 0x10000));
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_TRUE(h.is_running());
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  // The CPU may be stopped at the NOP (0x10000) or at the branch (0x10002). Masking bit 1 makes
  // both compare equal.
  EXPECT_EQ(h.reg(19) & ~2u, 0x10000u);
  EXPECT_EQ(h.in(0x115), 0);
  // CLOCK 0 runs the CPU from the target's clock.
  h.configure([&] {
    // Only the top two bits are cleared. The other control bits are kept in h.sysctl, so the whole
    // register can be written back without disturbing them.
    h.sysctl &= 0x3F;
    h.out(0x100, h.sysctl);
  });
  EXPECT_EQ(board_clock_hz(), 4000000u);
  (void)image;
}

TEST(BoardTargetModel, SwitchingTargetPowerTakesItsMemoryAway) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h));
  ASSERT_EQ(h.write_words(5, 0x100, {0x1234}), 0);
  // Bit 1 of port 0x100 follows the target's power. While it is off, the read below ends with
  // status 1, and that timeout is cleared before power returns.
  board_target_power(false);
  EXPECT_FALSE(h.in(0x100) & 0x02);
  int status = -1;
  h.read_word(5, 0x100, &status);
  EXPECT_EQ(status, 1);
  h.clear_timeout();
  board_target_power(true);
  EXPECT_TRUE(h.in(0x100) & 0x02);
  // The word written before the switch is still there: power off makes the memory unreachable but
  // does not erase it.
  EXPECT_EQ(h.read_word(5, 0x100, &status), 0x1234);
  EXPECT_EQ(status, 0);
}

TEST(BoardTargetModel, DefaultTargetIsPoweredWithOneMegabyteOfRam) {
  TargetModel m;
  target_default(m);
  EXPECT_TRUE(m.powered);
  EXPECT_EQ(m.clock_hz, 8000000u);
  ASSERT_EQ(m.regions.size(), 1u);
  EXPECT_EQ(m.regions[0].base, 0u);
  EXPECT_EQ(m.regions[0].size, 0x100000u);
  EXPECT_FALSE(m.regions[0].rom);
  EXPECT_TRUE(m.sources.empty());
  EXPECT_EQ(m.pin_levels, 0x0F);
  // 1 MB is 0x100000 bytes from base 0, so 0xFFFFF is the last address with a region and 0x100000
  // the first without.
  EXPECT_NE(target_region_at(m, 0xFFFFF), nullptr);
  EXPECT_EQ(target_region_at(m, 0x100000), nullptr);
}

}  // namespace
