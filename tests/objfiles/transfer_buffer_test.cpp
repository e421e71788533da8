// Gathering parsed records into blocks: the flush rules and the errors of
// storing a record, against a sink that records the blocks it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objfiles/record_parsers.h"
#include "objfiles/transfer_buffer.h"
#include "platform/terminal.h"
#include "shell/errors.h"

namespace {

struct Block {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

struct Capture {
  std::vector<Block> blocks;
  int fail_at = -1;  // index of the block the sink refuses
};

int16_t capture_block(void* context, uint32_t address, const uint8_t* data, uint16_t count) {
  auto* c = static_cast<Capture*>(context);
  if (static_cast<int>(c->blocks.size()) == c->fail_at) return format_error(-21);
  c->blocks.push_back({address, std::vector<uint8_t>(data, data + count)});
  return 1;
}

class TransferBufferTest : public ::testing::Test {
 protected:
  TransferBuffer buffer;
  Capture capture;
  RecordStore store;
  IntelSegmentState segments;
  std::string screen;  // where report_error shows the errors consumed here

  void SetUp() override {
    terminal_capture_output(&screen);
    store.buffer = &buffer;
    store.sink = capture_block;
    store.context = &capture;
    reset_record_store(store);
  }
  void TearDown() override { terminal_capture_output(nullptr); }
  int16_t line(const char* text, uint16_t format = FORMAT_MOTOROLA) {
    ObjectRecord r;
    parse_record(format, text, r, segments);
    return store_record(store, r);
  }
  int16_t data(uint32_t address, uint16_t count, uint8_t seed = 0) {
    ObjectRecord r;
    r.kind = RECORD_DATA;
    r.address = address;
    r.count = count;
    EXPECT_LE(count, RECORD_DATA_MAX);
    for (uint16_t i = 0; i < count && i < RECORD_DATA_MAX; ++i) r.data[i] = static_cast<uint8_t>(seed + i);
    return store_record(store, r);
  }
  int16_t end_of_input() {
    ObjectRecord r;
    r.kind = RECORD_END_OF_INPUT;
    return store_record(store, r);
  }
  std::vector<uint32_t> block_addresses() const {
    std::vector<uint32_t> out;
    for (const Block& b : capture.blocks) out.push_back(b.address);
    return out;
  }
  std::vector<size_t> block_sizes() const {
    std::vector<size_t> out;
    for (const Block& b : capture.blocks) out.push_back(b.bytes.size());
    return out;
  }
};

TEST_F(TransferBufferTest, ContiguousRecordsGatherIntoKilobyteBlocks) {
  // 100 records of 240 bytes from 1000H: 24000 bytes, i.e. 23 full blocks and
  // a rest of 448 bytes, whatever the record boundaries are.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(data(0x1000 + 240u * i, 240, static_cast<uint8_t>(i)), 1);
  ASSERT_EQ(end_of_input(), 1);
  ASSERT_EQ(capture.blocks.size(), 24u);
  for (size_t i = 0; i < 23; ++i) {
    EXPECT_EQ(capture.blocks[i].address, 0x1000 + 1024u * i);
    EXPECT_EQ(capture.blocks[i].bytes.size(), 1024u);
  }
  EXPECT_EQ(capture.blocks[23].bytes.size(), 448u);
  // The bytes arrive in order: byte k of record i is i + k.
  std::vector<uint8_t> all;
  for (const Block& b : capture.blocks) all.insert(all.end(), b.bytes.begin(), b.bytes.end());
  ASSERT_EQ(all.size(), 24000u);
  for (int i = 0; i < 100; ++i)
    for (int k = 0; k < 240; k += 60) EXPECT_EQ(all[240u * i + k], static_cast<uint8_t>(i + k));
}

TEST_F(TransferBufferTest, GapsStartAndEndRecordsCloseABlock) {
  data(0x1000, 16);
  data(0x1010, 16);
  data(0x2000, 4);                   // gap
  EXPECT_EQ(line("S9030400F8"), 1);  // end record with address
  EXPECT_TRUE(store.start_seen);
  EXPECT_EQ(store.start_address, 0x400u);
  data(0x2004, 4);  // continues the address, but the end record closed the block
  data(0x1FFC, 4);  // going backwards is a gap too
  end_of_input();
  EXPECT_EQ(block_addresses(), (std::vector<uint32_t>{0x1000, 0x2000, 0x2004, 0x1FFC}));
  EXPECT_EQ(block_sizes(), (std::vector<size_t>{32, 4, 4, 4}));
}

TEST_F(TransferBufferTest, IgnoredLinesChangeNothing) {
  data(0x1000, 8);
  EXPECT_EQ(line("S00B000070726F672E616273D8"), 1);
  EXPECT_EQ(line("S1061000010203E"), 1);  // one character short
  EXPECT_EQ(line("S5030003F9"), 1);
  data(0x1008, 8);
  end_of_input();
  EXPECT_EQ(block_sizes(), (std::vector<size_t>{16}));
  EXPECT_FALSE(store.start_seen);
}

TEST_F(TransferBufferTest, ErrorsComeAfterTheGatheredDataIsWritten) {
  const struct {
    const char* line;
    uint16_t format;
    const char* message;
  } cases[] = {
      {"S1061000010203E4", FORMAT_MOTOROLA, "Check sum error in object file.\n"},
      {"S3060100000011E7", FORMAT_MOTOROLA, "Illegal address in object file.\n"},
      {"S30700FFFFFE1122C9", FORMAT_MOTOROLA, nullptr},                          // FFFFFE and FFFFFF: fits
      {"S70501000000F9", FORMAT_MOTOROLA, "Illegal address in object file.\n"},  // start above FFFFFF
      {"01000000 12", FORMAT_DUMP, "Illegal address in object file.\n"},
      {"0100:0200 01 02", FORMAT_DUMP, "Illegal record in object file.\n"},
      {":030100001020309D", FORMAT_INTEL, "Check sum error in object file.\n"},
      {":0400000312340010A3", FORMAT_INTEL, nullptr},                              // start 12350H
      {":0400000501000000F6", FORMAT_INTEL, "Illegal address in object file.\n"},  // start 1000000H
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    capture.blocks.clear();
    reset_record_store(store);
    ASSERT_EQ(data(0x1000, 10), 1);
    const int16_t stored = line(c.line, c.format);
    // The gathered bytes are written whatever follows; a faulty record's
    // own bytes never are.
    ASSERT_EQ(capture.blocks.size(), 1u);
    EXPECT_EQ(capture.blocks[0].bytes.size(), 10u);
    if (c.message) {
      EXPECT_EQ(stored, 0);
      EXPECT_STREQ(error_text(), c.message);
      report_error(0);  // consume it
    } else {
      EXPECT_EQ(stored, 1);
    }
  }
}

TEST_F(TransferBufferTest, DataRunningPastTheAddressSpaceIsRefused) {
  EXPECT_EQ(data(0xFFFFF8, 8), 1);
  EXPECT_EQ(data(0xFFFFFC, 8), 0);
  EXPECT_STREQ(error_text(), "Illegal address in object file.\n");
  report_error(0);
  EXPECT_EQ(block_sizes(), (std::vector<size_t>{8}));
}

TEST_F(TransferBufferTest, SegmentedIntelDataIsRefusedAfterAnExtendedSegmentRecord) {
  EXPECT_EQ(line(":030100001020309C", FORMAT_INTEL), 1);
  EXPECT_EQ(line(":020000021234B6", FORMAT_INTEL), 1);
  EXPECT_EQ(line(":030100001020309C", FORMAT_INTEL), 0);
  EXPECT_STREQ(error_text(), "Illegal record in object file.\n");
  report_error(0);
  EXPECT_EQ(block_sizes(), (std::vector<size_t>{3}));
}

TEST_F(TransferBufferTest, ASinkFailureStopsStoringWithItsError) {
  capture.fail_at = 1;
  for (uint32_t a = 0; a < 1024; a += 128) ASSERT_EQ(data(a, 128), 1);  // first block taken
  for (uint32_t a = 1024; a < 1920; a += 128) ASSERT_EQ(data(a, 128), 1);
  EXPECT_EQ(data(1920, 128), 0);  // the second block is refused when it fills up
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  report_error(0);
  // A failing flush keeps its own error even when the record had one too.
  capture.fail_at = 1;
  data(0x5000, 4);
  EXPECT_EQ(line("S1061000010203E4"), 0);
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  report_error(0);
}

TEST_F(TransferBufferTest, IntelEndRecordAddressBecomesTheStart) {
  EXPECT_EQ(line(":030100001020309C", FORMAT_INTEL), 1);
  EXPECT_EQ(line(":00000001FF", FORMAT_INTEL), 1);
  EXPECT_TRUE(store.start_seen);
  EXPECT_EQ(store.start_address, 0u);
  EXPECT_EQ(block_sizes(), (std::vector<size_t>{3}));
}

}  // namespace
