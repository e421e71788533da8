// Target memory and register access through the monitor protocol: region
// splitting, the checks made before any transfer, every monitor status, the
// FOrce stop-and-restart and register access by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "shell/errors.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/target_access.h"
#include "tests/target/fake_board.h"

namespace {

// Maps pages [first, last] of one space in the host copy and on the stand-in
// (blocks from the host's allocation).
void map_pages(uint8_t space, uint32_t start, uint32_t end, uint8_t attribute) {
  // Set by map_set_range and not looked at here; the assertion rests on the return value alone.
  uint32_t failed = 0;
  // A fatal assertion leaves only this helper, so after a failed mapping the calling test still
  // runs on and fails at its own checks.
  ASSERT_TRUE(map_set_range(space, start, end, attribute, failed));
}

class AccessTest : public ::testing::Test {
 protected:
  // install_fake_board comes first, because the lines after it change the state it sets up.
  void SetUp() override {
    install_fake_board();
    // Highest block number the host may hand out: blocks 0 to 127 of 4 KB each make 512 KB.
    memory_map.max_block = 127;
    board_write(0x100, 0x02);  // timeout generator on: a stalled byte fails at once
    // Bit 13 (0x2000) of the 68000 status register is the S bit; 0x0700 is the interrupt mask.
    fake.regs[31] = 0x2700;    // supervisor state
  }
};

// Writes two longs and reads them back in all three unit sizes. The count returned is in units,
// not bytes, so the same eight bytes give 8, 4 or 2.
TEST_F(AccessTest, UnitsRoundTripInHostOrder) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  uint32_t longs[2] = {0x11223344, 0xA5B6C7D8};
  ASSERT_EQ(write_memory(SPACE_SD, 0x100, 2, 4, longs, true, false), 2u);
  // Target memory is big-endian.
  uint8_t bytes[8];
  ASSERT_EQ(read_memory(SPACE_SD, 0x100, 8, 1, bytes, false), 8u);
  const uint8_t expected[8] = {0x11, 0x22, 0x33, 0x44, 0xA5, 0xB6, 0xC7, 0xD8};
  EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
  uint16_t words[4];
  ASSERT_EQ(read_memory(SPACE_SD, 0x100, 4, 2, words, false), 4u);
  // Word 0 joins bytes 0 and 1, word 3 joins bytes 6 and 7. The access functions do the swapping,
  // so callers see plain host values.
  EXPECT_EQ(words[0], 0x1122);
  EXPECT_EQ(words[3], 0xC7D8);
  uint32_t back[2];
  ASSERT_EQ(read_memory(SPACE_SD, 0x100, 2, 4, back, false), 2u);
  EXPECT_EQ(back[1], 0xA5B6C7D8u);
}

// Sixteen bytes from 0x0FF8 would end at 0x1007. The eight up to 0x0FFF are read, then the guarded
// page stops the transfer with its own first address in the message.
TEST_F(AccessTest, ReadSplitsAtRegionAndStopsAtGuardedPage) {
  map_pages(SPACE_SD, 0x0000, 0x0FFF, ATTR_RW);
  map_pages(SPACE_SD, 0x1000, 0x1FFF, ATTR_NO);
  uint8_t buffer[16] = {};
  // Cleared just before the call so that the exact comparison below covers this call only.
  fake.commands.clear();
  EXPECT_EQ(read_memory(SPACE_SD, 0x0FF8, 16, 1, buffer, false), 8u);
  EXPECT_STREQ(error_text(), "Memory guarded access error at SD:001000.\n");
  // 0x20 is the byte read command. A single one shows that the guarded part was refused by the
  // host and never sent to the board.
  EXPECT_EQ(fake.commands, (std::vector<uint8_t>{0x20}));
}

// Three longs from 0x0FFE cover 0x0FFE to 0x1009, and the first has two bytes on each side of
// 0x1000. Splitting there would cut a long in half, so one 0x24 (long read) has to carry all
// three.
TEST_F(AccessTest, LongStraddlingRegionEndGoesAsOneTransaction) {
  map_pages(SPACE_SD, 0x0000, 0x0FFF, ATTR_RW);
  map_pages(SPACE_SD, 0x1000, 0x1FFF, ATTR_RO);
  uint32_t buffer[3];
  fake.commands.clear();
  EXPECT_EQ(read_memory(SPACE_SD, 0x0FFE, 3, 4, buffer, false), 3u);
  EXPECT_EQ(fake.commands, (std::vector<uint8_t>{0x24}));
  // Across two whole regions the transfer is split in two.
  fake.commands.clear();
  // Eight words from 0x0FF8 put four whole words on each side of 0x1000, so here the split falls
  // between units and two 0x22 (word read) commands go out.
  uint16_t words[8];
  EXPECT_EQ(read_memory(SPACE_SD, 0x0FF8, 8, 2, words, false), 8u);
  EXPECT_EQ(fake.commands, (std::vector<uint8_t>{0x22, 0x22}));
}

// Words and longs need an even address. The message names the space only when it is a single one
// such as SD or UP; for SPACE_ANY and SPACE_S the bare address is shown.
TEST_F(AccessTest, OddAddressRefusedBeforeAnyTransfer) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  struct Case {
    uint8_t space;
    const char* text;
  } cases[] = {
      {SPACE_SD, "An illegal memory access was attempted at SD:000101.\n"},
      {SPACE_UP, "An illegal memory access was attempted at UP:000101.\n"},
      {SPACE_ANY, "An illegal memory access was attempted at 000101.\n"},
      {SPACE_S, "An illegal memory access was attempted at 000101.\n"},
  };
  for (const Case& c : cases) {
    uint16_t word = 0;
    fake.commands.clear();
    EXPECT_EQ(read_memory(c.space, 0x101, 1, 2, &word, false), 0u);
    EXPECT_STREQ(error_text(), c.text);
    EXPECT_EQ(write_memory(c.space, 0x101, 1, 4, &word, true, false), 0u);
    // 0x22 is the word read and 0x25 the long write, the two transfers tried above. Other commands
    // are not counted, so they may appear without failing the test.
    EXPECT_TRUE(std::count(fake.commands.begin(), fake.commands.end(), 0x22) == 0 &&
                std::count(fake.commands.begin(), fake.commands.end(), 0x25) == 0);
  }
  // Bytes have no alignment rule, so the same odd address is accepted.
  uint8_t byte = 0;
  EXPECT_EQ(read_memory(SPACE_SD, 0x101, 1, 1, &byte, false), 1u);
}

// Addresses are 24 bits wide. A transfer may go on from FFFFFF to 000000 between two units, but no
// unit may itself cross the top. Two longs from FFFFFA show it: the first ends at FFFFFD, the
// second would need FFFFFE to 1000001, so one unit is done and the error names FFFFFE.
TEST_F(AccessTest, AUnitThatWouldRunPastTheTopIsRefused) {
  map_pages(SPACE_ANY, 0xFFF000, 0xFFFFFF, ATTR_RW);
  map_pages(SPACE_ANY, 0, 0xFFF, ATTR_RW);
  struct Case {
    uint32_t address;
    uint32_t units;
    int size;
    uint32_t done;
    const char* text;  // nullptr: no error
  } cases[] = {
      {0xFFFFFE, 1, 4, 0, "An illegal memory access was attempted at SD:FFFFFE.\n"},  // half at 000000
      {0xFFFFFA, 2, 4, 1, "An illegal memory access was attempted at SD:FFFFFE.\n"},  // the first one fits
      {0xFFFFFC, 1, 4, 1, nullptr},                                                   // ends at the top
      {0xFFFFFE, 2, 2, 2, nullptr},  // whole units go on at 000000
  };
  for (const Case& c : cases) {
    // Reads and writes share the rule, so each case must give the same count both ways.
    for (bool write : {false, true}) {
      uint32_t buffer[2] = {0x11223344, 0x55667788};
      fake.emulation[0] = 0xAA;  // what a wrapped long would overwrite
      uint32_t done = write ? write_memory(SPACE_SD, c.address, c.units, c.size, buffer, true, false)
                            : read_memory(SPACE_SD, c.address, c.units, c.size, buffer, false);
      EXPECT_EQ(done, c.done) << std::hex << c.address << " write " << write;
      // Cases without a message are judged by their unit count alone.
      if (c.text) {
        EXPECT_STREQ(error_text(), c.text) << std::hex << c.address;
        EXPECT_EQ(fake.emulation[0], 0xAA) << "nothing was written at 000000";
      }
    }
  }
}

// Monitor status 1 becomes the timeout error and 3 the bus error, for reads and writes alike. The
// words at 0x100 and 0x102 pass before the failing address 0x104, hence a count of 2.
TEST_F(AccessTest, MonitorStatusesBecomeNumberedErrors) {
  struct Case {
    uint8_t status;
    bool write;
    uint32_t done;
    const char* text;
  } cases[] = {
      {1, false, 2, "Memory timeout error at SD:000104.\n"},
      {3, false, 2, "A memory bus error occured at SD:000104.\n"},
      {3, true, 2, "A memory bus error occured at SD:000104.\n"},
      {1, true, 2, "Memory timeout error at SD:000104.\n"},
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, not once per case, so it is called here to give
    // every case a fresh board and map.
    SetUp();
    map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
    fake.fail_address = 0x104;
    fake.fail_status = c.status;
    uint16_t words[4] = {1, 2, 3, 4};
    uint32_t done = c.write ? write_memory(SPACE_SD, 0x100, 4, 2, words, true, false)
                            : read_memory(SPACE_SD, 0x100, 4, 2, words, false);
    EXPECT_EQ(done, c.done);
    EXPECT_STREQ(error_text(), c.text);
  }
}

TEST_F(AccessTest, TimeoutStatusClearsTheTimeoutFlag) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.fail_address = 0x100;
  fake.fail_status = 1;
  uint8_t byte = 0;
  // Clears the log after the preparation, since SetUp itself writes to port 0x100 and would add to
  // the count below.
  fake.clear_log();
  EXPECT_EQ(read_memory(SPACE_SD, 0x100, 1, 1, &byte, false), 0u);
  EXPECT_FALSE(fake.timeout_flag);
  // Three writes are what clear_timeout makes when the timeout generator is on.
  EXPECT_EQ(fake.writes_to(0x100).size(), 3u);
}

// The host map still believes in 128 blocks, so mapping the second page succeeds and only reading
// back can reveal the missing memory. Of the 0x20 bytes from 0x0FF0, the first 0x10 lie in block 0
// and the error names 0x1000.
TEST_F(AccessTest, VerifyFailureOnMissingEmulationMemory) {
  fake.emulation_kb = 4;  // only block 0 answers
  map_pages(SPACE_SD, 0x0000, 0x1FFF, ATTR_RW);
  uint8_t data[0x20] = {};
  // Values 1 to 0x20 are distinct and never zero, so a byte that stays zero or lands at a wrong
  // offset cannot match by chance.
  for (int i = 0; i < 0x20; ++i) data[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(write_memory(SPACE_SD, 0x0FF0, 0x20, 1, data, true, false), 0x10u);
  EXPECT_STREQ(error_text(), "Memory verification error at SD:001000.\n");
}

// Nothing is mapped here, so the address belongs to fake.target and not to emulation memory. Power
// is looked at on every access: the same read works as soon as it returns, with no new start-up.
TEST_F(AccessTest, TargetMemoryNeedsPower) {
  uint8_t byte = 0;
  fake.powered = false;
  EXPECT_EQ(read_memory(SPACE_UD, 0x2000, 1, 1, &byte, false), 0u);
  EXPECT_STREQ(error_text(), "Target memory access failure at UD:002000.\n");
  fake.powered = true;
  fake.target[0x2000] = 0x5A;
  EXPECT_EQ(read_memory(SPACE_UD, 0x2000, 1, 1, &byte, false), 1u);
  EXPECT_EQ(byte, 0x5A);
}

// Three ways to lose the monitor, all ending in the same message. Units of an unfinished
// transaction are not counted, so the result is 0 even though some bytes had arrived.
TEST_F(AccessTest, BoardThatStopsAnsweringGivesTargetFault) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  uint8_t buffer[64];
  fake.answer_bytes_left = 10;  // the monitor falls silent inside the data
  EXPECT_EQ(read_memory(SPACE_SD, 0x100, 64, 1, buffer, false), 0u);
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");

  SetUp();
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.mark_data = true;  // a data byte with the mark ends the transaction
  EXPECT_EQ(read_memory(SPACE_SD, 0x100, 4, 1, buffer, false), 0u);
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");

  SetUp();
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.answering = false;
  EXPECT_EQ(write_memory(SPACE_SD, 0x100, 4, 1, buffer, true, false), 0u);
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");
}

// Without force, memory and register access are both refused while the program runs.
TEST_F(AccessTest, RunningProgramRefusedWithoutForce) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.running = true;
  uint8_t byte = 0;
  EXPECT_EQ(read_memory(SPACE_SD, 0x100, 1, 1, &byte, false), 0u);
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  uint32_t value = 0;
  EXPECT_FALSE(read_register(REG_D0, value));
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  EXPECT_FALSE(write_register(REG_D0, 1));
  // A refusal must leave the program undisturbed, so no stop pulse may have been sent.
  EXPECT_EQ(fake.stop_pulses, 0);
}

// With force, one access costs exactly one stop and one restart, and the program is running again
// when the call returns.
TEST_F(AccessTest, ForceStopsAccessesAndRestarts) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.emulation[0x100] = 0x42;
  // The value that start-up leaves in EMUCTL, written by hand because this fixture skips start-up.
  // The stop pulse toggles bit 2 of this register.
  board_write(0x110, 0x78);
  fake.running = true;
  fake.runs = 0;
  fake.commands.clear();
  uint8_t byte = 0;
  EXPECT_EQ(read_memory(SPACE_SD, 0x100, 1, 1, &byte, true), 1u);
  EXPECT_EQ(byte, 0x42);
  EXPECT_EQ(fake.stop_pulses, 1);
  EXPECT_EQ(fake.runs, 1);
  EXPECT_TRUE(fake.running);
  EXPECT_EQ(fake.commands, (std::vector<uint8_t>{0x20, 0x01})) << "the read, then the run";
}

// 0xAB001234 loses its top byte and becomes 0x001234, so it finds the same page and byte.
TEST_F(AccessTest, TopAddressByteIgnored) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  fake.emulation[0x1234] = 0x77;
  uint8_t byte = 0;
  EXPECT_EQ(read_memory(SPACE_SD, 0xAB001234, 1, 1, &byte, false), 1u);
  EXPECT_EQ(byte, 0x77);
}

TEST_F(AccessTest, CompositeSpacesResolveByTheSupervisorBit) {
  map_pages(SPACE_ANY, 0, 0xFFFF, ATTR_RW);
  uint8_t byte = 0;
  // With the S bit clear, SPACE_D has to become UD. The host's own map still says RW, so the
  // access passes the host check and the board refuses it; the UD in the message shows which space
  // was chosen.
  fake.regs[31] = 0x0000;   // user state
  fake.map_attr[0][0] = 1;  // UD page 0 guarded on the board only
  EXPECT_EQ(read_memory(SPACE_D, 0x10, 1, 1, &byte, false), 0u);
  EXPECT_STREQ(error_text(), "A memory bus error occured at UD:000010.\n");
  // No answer to the S bit read counts as supervisor state.
  EXPECT_FALSE(supervisor_mode());
  fake.answering = false;
  EXPECT_TRUE(supervisor_mode());
  // In supervisor state SPACE_P and SPACE_U both resolve to supervisor spaces, while SPACE_UP is
  // already a single space and comes back unchanged.
  EXPECT_EQ(resolve_space(SPACE_P), SPACE_SP);
  EXPECT_EQ(resolve_space(SPACE_U), SPACE_SD);
  EXPECT_EQ(resolve_space(SPACE_UP), SPACE_UP);
}

TEST_F(AccessTest, RegistersById) {
  ASSERT_TRUE(write_register(REG_D0 + 3, 0xDEADBEEF));
  EXPECT_EQ(fake.regs[4], 0xDEADBEEFu);
  uint32_t value = 0;
  ASSERT_TRUE(read_register(REG_D0 + 3, value));
  EXPECT_EQ(value, 0xDEADBEEFu);
  ASSERT_TRUE(write_register(REG_S, 0));
  // Writing REG_S changes just that bit of the status register: 0x2700 becomes 0x0700 and the
  // interrupt mask stays.
  EXPECT_EQ(fake.regs[31], 0x0700u);
  EXPECT_FALSE(supervisor_mode());
  ASSERT_TRUE(write_pc(0x400));
  ASSERT_TRUE(read_pc(value));
  EXPECT_EQ(value, 0x400u);
  fake.answering = false;
  EXPECT_FALSE(read_register(REG_PC, value));
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");
}

// The first call asks the board and keeps the text, so the second succeeds on a silent board.
// After forget_firmware_text the board is needed again and the call fails.
TEST_F(AccessTest, FirmwareTextFetchedOnce) {
  std::string text;
  ASSERT_TRUE(firmware_text(text));
  EXPECT_EQ(text, fake.firmware);
  fake.answering = false;
  ASSERT_TRUE(firmware_text(text));
  EXPECT_EQ(text, fake.firmware);
  forget_firmware_text();
  EXPECT_FALSE(firmware_text(text));
  EXPECT_STREQ(error_text(), "Target fault - Check interface or power.\n");
}

TEST_F(AccessTest, LargeReadIsCutIntoTransactionsBelow64K) {
  map_pages(SPACE_ANY, 0, 0x1FFFF, ATTR_RW);
  std::vector<uint8_t> data(0x10000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  fake.commands.clear();
  ASSERT_EQ(write_memory(SPACE_SD, 0x8000, 0x10000, 1, data.data(), true, false), 0x10000u);
  std::vector<uint8_t> back(0x10000);
  ASSERT_EQ(read_memory(SPACE_SD, 0x8000, 0x10000, 1, back.data(), false), 0x10000u);
  EXPECT_EQ(back, data);
  // The codes are checked as well as the data, so switching to word or long commands for a byte
  // transfer would fail here.
  for (uint8_t c : fake.commands) EXPECT_TRUE(c == 0x20 || c == 0x21 || c == 0x40);
  // 0x10000 bytes kept below 64K per transaction need at least two each way, hence four or more.
  EXPECT_GE(fake.commands.size(), 4u);
}

}  // namespace
