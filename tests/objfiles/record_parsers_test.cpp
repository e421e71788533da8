// The three record readers, line by line: what each line becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objfiles/record_parsers.h"

namespace {

struct LineCase {
  const char* line;
  RecordKind kind;
  uint32_t address;
  std::vector<uint8_t> data;
  uint8_t width_code;
};

std::vector<uint8_t> bytes_of(const ObjectRecord& r) { return {r.data.begin(), r.data.begin() + r.count}; }

void expect_record(const LineCase& c, const ObjectRecord& r) {
  SCOPED_TRACE(c.line);
  EXPECT_EQ(r.kind, c.kind);
  if (c.kind == RECORD_DATA || c.kind == RECORD_END || c.kind == RECORD_START) {
    EXPECT_EQ(r.address, c.address);
    EXPECT_EQ(bytes_of(r), c.data);
    EXPECT_EQ(r.width_code, c.width_code);
  } else {
    EXPECT_EQ(r.count, 0);
  }
}

TEST(MotorolaRecords, WellFormedLinesOfEveryType) {
  const LineCase cases[] = {
      {"S1061000010203E3", RECORD_DATA, 0x1000, {1, 2, 3}, 1},
      {"S206123456AABBF8", RECORD_DATA, 0x123456, {0xAA, 0xBB}, 3},
      {"S30700FFFFFE1122C9", RECORD_DATA, 0xFFFFFE, {0x11, 0x22}, 5},
      {"S3060100000011E7", RECORD_DATA, 0x1000000, {0x11}, 5},
      {"S9030400F8", RECORD_END, 0x400, {}, 1},
      {"S80401234592", RECORD_END, 0x12345, {}, 3},
      {"S70500ABCDEF93", RECORD_END, 0xABCDEF, {}, 5},
      {"S00B000070726F672E616273D8", RECORD_IGNORED, 0, {}, 1},  // header
      {"S5030003F9", RECORD_IGNORED, 0, {}, 1},                  // count
      {"S4030003F9", RECORD_IGNORED, 0, {}, 1},                  // no such type here
      {"S6030003F9", RECORD_IGNORED, 0, {}, 1},
      // Line ends of a text-mode read and of a DOS file read on Linux.
      {"S1061000010203E3\n", RECORD_DATA, 0x1000, {1, 2, 3}, 1},
      {"S1061000010203E3\r\n", RECORD_DATA, 0x1000, {1, 2, 3}, 1},
      // Lower-case digits are accepted in every field.
      {"S1072000deadbeefa0", RECORD_DATA, 0x2000, {0xDE, 0xAD, 0xBE, 0xEF}, 1},
      {"s1061000010203E3", RECORD_IGNORED, 0, {}, 1},  // the record mark is "S"
  };
  for (const LineCase& c : cases) {
    ObjectRecord r;
    parse_motorola_record(c.line, r);
    expect_record(c, r);
  }
}

TEST(MotorolaRecords, MalformedLinesAreIgnoredAndWrongChecksumsFlagged) {
  const LineCase cases[] = {
      {"S1061000010203E", RECORD_IGNORED, 0, {}, 1},    // one character short
      {"S1061000010203E33", RECORD_IGNORED, 0, {}, 1},  // one character long
      {"S1061000010203", RECORD_IGNORED, 0, {}, 1},     // checksum missing
      {"S106100001020XE3", RECORD_IGNORED, 0, {}, 1},   // not hexadecimal data
      {"S1061000010203G3", RECORD_IGNORED, 0, {}, 1},   // not hexadecimal checksum
      {"S1X61000010203E3", RECORD_IGNORED, 0, {}, 1},   // not hexadecimal count
      {"S10610Z0010203E3", RECORD_IGNORED, 0, {}, 1},   // not hexadecimal address
      {"S1021000ED", RECORD_IGNORED, 0, {}, 1},         // count below address + checksum
      {"S1", RECORD_IGNORED, 0, {}, 1},
      {"S", RECORD_IGNORED, 0, {}, 1},
      {"SX061000010203E3", RECORD_IGNORED, 0, {}, 1},
      {"S1061000010203E4", RECORD_BAD_CHECKSUM, 0, {}, 1},
      {"S9030400F9", RECORD_BAD_CHECKSUM, 0, {}, 1},
      {"S1061000010203E3 ", RECORD_IGNORED, 0, {}, 1},  // a trailing blank is no line end
  };
  for (const LineCase& c : cases) {
    ObjectRecord r;
    parse_motorola_record(c.line, r);
    expect_record(c, r);
  }
}

TEST(MotorolaRecords, LongestRecordsAndBinaryGarbageStayInBounds) {
  // A byte count of FF with 252 data bytes.
  std::string line = "S1FF0000";
  uint32_t sum = 0xFF;
  for (int i = 0; i < 252; ++i) {
    char pair[3];
    snprintf(pair, sizeof pair, "%02X", i);
    line += pair;
    sum += static_cast<uint32_t>(i);
  }
  char cs[3];
  snprintf(cs, sizeof cs, "%02X", ~sum & 0xFF);
  line += cs;
  ObjectRecord r;
  parse_motorola_record(line.c_str(), r);
  ASSERT_EQ(r.kind, RECORD_DATA);
  ASSERT_EQ(r.count, 252);
  EXPECT_EQ(r.data[251], 251);

  // Every byte value after the record mark: nothing is read past the text.
  for (int b = 1; b < 256; ++b) {
    std::string garbage = "S1";
    for (int i = 0; i < 40; ++i) garbage += static_cast<char>((b * 7 + i * 13) % 255 + 1);
    parse_motorola_record(garbage.c_str(), r);
    EXPECT_NE(r.kind, RECORD_DATA) << b;
  }
}

// The data digits are read several at a time: every character at every
// place of a 20-byte record (two blocks of eight and a tail of four) is
// judged as a digit of either case or as no digit, on its own.
TEST(MotorolaRecords, EveryCharacterAtEveryDataPlaceIsJudgedAlone) {
  constexpr int COUNT = 20;
  const char* digits = "0123456789ABCDEF";
  uint8_t base[COUNT];
  for (int i = 0; i < COUNT; ++i) base[i] = static_cast<uint8_t>(i * 37 + 11);
  for (int place = 0; place < 2 * COUNT; ++place) {
    for (int c = 1; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      std::string text;
      for (int i = 0; i < COUNT; ++i) {
        text += digits[base[i] >> 4];
        text += digits[base[i] & 15];
      }
      text[place] = ch;
      const bool is_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
      std::vector<uint8_t> expected(base, base + COUNT);
      if (is_digit) {
        const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        uint8_t& b = expected[place / 2];
        b = place % 2 ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | v << 4);
      }
      uint32_t sum = COUNT + 3 + 0x12 + 0x34;
      for (uint8_t b : expected) sum += b;
      char head[16];
      char tail[4];
      snprintf(head, sizeof head, "S1%02X1234", COUNT + 3);
      snprintf(tail, sizeof tail, "%02X", ~sum & 0xFF);
      const std::string line = head + text + tail;
      ObjectRecord r;
      parse_motorola_record(line.c_str(), r);
      SCOPED_TRACE("place " + std::to_string(place) + ", character " + std::to_string(c));
      if (!is_digit) {
        EXPECT_EQ(r.kind, RECORD_IGNORED);
        continue;
      }
      ASSERT_EQ(r.kind, RECORD_DATA);
      EXPECT_EQ(bytes_of(r), expected);
    }
  }
}

TEST(IntelRecords, EveryTypeAndTheSegmentState) {
  IntelSegmentState state;
  ObjectRecord r;

  parse_intel_record(":030100001020309C", r, state);
  expect_record({"00", RECORD_DATA, 0x100, {0x10, 0x20, 0x30}, 1}, r);
  EXPECT_FALSE(r.segmented);

  parse_intel_record(":00000001FF", r, state);
  expect_record({"01", RECORD_END, 0, {}, 1}, r);
  EXPECT_TRUE(r.has_address);

  parse_intel_record(":00123401B9", r, state);
  EXPECT_EQ(r.kind, RECORD_END);
  EXPECT_EQ(r.address, 0x1234u);

  // 02: later data records are segmented; the end record then has no address
  // and clears the state.
  parse_intel_record(":020000021234B6", r, state);
  EXPECT_EQ(r.kind, RECORD_IGNORED);
  EXPECT_TRUE(state.segmented);
  EXPECT_EQ(state.segment, 0x1234);
  parse_intel_record(":030100001020309C", r, state);
  EXPECT_EQ(r.kind, RECORD_DATA);
  EXPECT_TRUE(r.segmented);
  EXPECT_EQ(r.segment, 0x1234u);
  parse_intel_record(":00000001FF", r, state);
  EXPECT_EQ(r.kind, RECORD_END);
  EXPECT_FALSE(r.has_address);
  EXPECT_FALSE(state.segmented);
  parse_intel_record(":030100001020309C", r, state);
  EXPECT_FALSE(r.segmented);

  // Other types are ignored and leave the state alone.
  parse_intel_record(":020000060001F7", r, state);
  EXPECT_EQ(r.kind, RECORD_IGNORED);
  EXPECT_FALSE(state.segmented);
  parse_intel_record(":030100001020309C", r, state);
  EXPECT_EQ(r.address, 0x100u);
}

// An Intel line of `type` at the 16-bit `address` with its checksum.
std::string intel_line(uint32_t type, uint32_t address, const std::vector<uint8_t>& data) {
  char head[16];
  snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  std::string line = head;
  uint32_t sum = static_cast<uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t b : data) {
    snprintf(head, sizeof head, "%02X", b);
    line += head;
    sum += b;
  }
  snprintf(head, sizeof head, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + head;
}

struct IntelCase {
  std::string line;
  RecordKind kind;
  uint32_t address;  // data and start records
  bool has_address;  // end records
};

// Each table is one file, read in order with one segment state.
void expect_intel_file(const std::vector<IntelCase>& file) {
  IntelSegmentState state;
  ObjectRecord r;
  for (const IntelCase& c : file) {
    SCOPED_TRACE(c.line);
    parse_intel_record(c.line.c_str(), r, state);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_FALSE(r.segmented);
    if (c.kind == RECORD_DATA || c.kind == RECORD_START) {
      EXPECT_EQ(r.address, c.address);
    }
    if (c.kind == RECORD_END) {
      EXPECT_EQ(r.has_address, c.has_address);
    }
  }
}

TEST(IntelRecords, ExtendedLinearAddressesGiveTheUpperBits) {
  const std::vector<uint8_t> data = {1, 2, 3};
  expect_intel_file({
      {intel_line(4, 0, {0x00, 0x02}), RECORD_IGNORED, 0, false},
      {intel_line(0, 0xFFF0, data), RECORD_DATA, 0x2FFF0, false},
      {intel_line(4, 0, {0x00, 0x03}), RECORD_IGNORED, 0, false},
      {intel_line(0, 0x0000, data), RECORD_DATA, 0x30000, false},
      {intel_line(4, 0, {0x12, 0x34}), RECORD_IGNORED, 0, false},
      {intel_line(0, 0x5678, data), RECORD_DATA, 0x12345678, false},  // LOAD refuses it (above FFFFFFH)
      {intel_line(4, 0, {0x00, 0x00}), RECORD_IGNORED, 0, false},
      {intel_line(0, 0x0100, data), RECORD_DATA, 0x100, false},
      // In a file with extended records the 16-bit field of the end record
      // is no start address.
      {":00000001FF", RECORD_END, 0, false},
      // The end record ends the file's state: the next file starts afresh.
      {intel_line(0, 0x0100, data), RECORD_DATA, 0x100, false},
      {":00123401B9", RECORD_END, 0x1234, true},
  });
}

TEST(IntelRecords, StartRecordsGiveFlatAddresses) {
  expect_intel_file({
      // 05: a 32-bit start address.
      {intel_line(5, 0, {0x00, 0x01, 0x23, 0x45}), RECORD_START, 0x12345, false},
      {":00000001FF", RECORD_END, 0, false},
      // 03: CS x 16 + IP.
      {intel_line(3, 0, {0x12, 0x34, 0x00, 0x10}), RECORD_START, 0x12350, false},
      {":00000001FF", RECORD_END, 0, false},
      {intel_line(3, 0, {0xFF, 0xFF, 0xFF, 0xFF}), RECORD_START, 0x10FFEF, false},
      {":00000001FF", RECORD_END, 0, false},
      {":00000001FF", RECORD_END, 0, true},
  });
}

TEST(IntelRecords, TheLaterAddressingRecordDecides) {
  const std::vector<uint8_t> data = {1, 2, 3};
  IntelSegmentState state;
  ObjectRecord r;
  // 02 then 04: the data is linear again.
  parse_intel_record(intel_line(2, 0, {0x10, 0x00}).c_str(), r, state);
  parse_intel_record(intel_line(4, 0, {0x00, 0x05}).c_str(), r, state);
  parse_intel_record(intel_line(0, 0x0010, data).c_str(), r, state);
  EXPECT_EQ(r.kind, RECORD_DATA);
  EXPECT_FALSE(r.segmented);
  EXPECT_EQ(r.address, 0x50010u);
  // 04 then 02: segmented, so LOAD refuses it.
  parse_intel_record(intel_line(2, 0, {0x10, 0x00}).c_str(), r, state);
  parse_intel_record(intel_line(0, 0x0010, data).c_str(), r, state);
  EXPECT_EQ(r.kind, RECORD_DATA);
  EXPECT_TRUE(r.segmented);
  EXPECT_EQ(r.address, 0x10u);
}

TEST(IntelRecords, MalformedLinesAndChecksums) {
  const char* ignored[] = {
      ":030100001020309",    // one character short
      ":030100001020309CC",  // one character long
      ":0301000010203",      // checksum missing
      ":03010000102G309C",   // not hexadecimal
      ":0X0100001020309C",  ":", ":00",
      ":0100000212EB",      // an 02 record must carry two bytes
      ":0100000401FA",      // so must an 04 record
      ":03000003000001F9",  // an 03 record four
      ":03000005000001F7",  // and an 05 record four
  };
  for (const char* line : ignored) {
    IntelSegmentState state;
    ObjectRecord r;
    parse_intel_record(line, r, state);
    EXPECT_EQ(r.kind, RECORD_IGNORED) << line;
    EXPECT_FALSE(state.segmented) << line;
  }
  IntelSegmentState state;
  ObjectRecord r;
  parse_intel_record(":030100001020309D", r, state);
  EXPECT_EQ(r.kind, RECORD_BAD_CHECKSUM);
  parse_intel_record(":030100001020309c\r\n", r, state);
  EXPECT_EQ(r.kind, RECORD_DATA);
}

TEST(DumpRecords, AddressesAndDataPairs) {
  const LineCase cases[] = {
      {"001000   01 02 03", RECORD_DATA, 0x1000, {1, 2, 3}, 3},
      {"1000     01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10",
       RECORD_DATA,
       0x1000,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       1},
      {"12345678 AA", RECORD_DATA, 0x12345678, {0xAA}, 5},
      {"1000\t0102 03", RECORD_DATA, 0x1000, {1, 2, 3}, 1},   // adjacent pairs, tab
      {"1000 01-02..03", RECORD_DATA, 0x1000, {1, 2, 3}, 1},  // other characters skipped
      {"1000 01 2 03", RECORD_DATA, 0x1000, {1}, 1},          // a single digit ends the data
      {"1000 ab cd\r", RECORD_DATA, 0x1000, {0xAB, 0xCD}, 1},
      {"A 01", RECORD_DATA, 0xA, {1}, 1},
      {"1000", RECORD_IGNORED, 0, {}, 1},          // no blank, no data
      {"1000    ", RECORD_IGNORED, 0, {}, 1},      // no data
      {"1000X 01", RECORD_IGNORED, 0, {}, 1},      // bad character in the address
      {"123456789 01", RECORD_IGNORED, 0, {}, 1},  // nine address digits
      {"Bad line of text", RECORD_IGNORED, 0, {}, 1},
      {"1000: 01", RECORD_IGNORED, 0, {}, 1},  // ":" without a digit behind
  };
  for (const LineCase& c : cases) {
    ObjectRecord r;
    parse_dump_record(c.line, r);
    expect_record(c, r);
  }
  ObjectRecord r;
  parse_dump_record("0100:0200 01 02", r);
  EXPECT_EQ(r.kind, RECORD_DATA);
  EXPECT_TRUE(r.segmented);
  EXPECT_EQ(r.segment, 0x100u);
  EXPECT_EQ(r.address, 0x200u);
}

TEST(DumpRecords, MoreBytesThanARecordHoldsMakeTheLineIllegal) {
  std::string line = "0 ";
  for (int i = 0; i < RECORD_DATA_MAX; ++i) line += "5A ";
  ObjectRecord r;
  parse_dump_record((line + "x 1").c_str(), r);  // what follows the 255th byte is no pair
  EXPECT_EQ(r.kind, RECORD_DATA);
  EXPECT_EQ(r.count, RECORD_DATA_MAX);
  // A 256th byte would be lost: the line is refused rather than cut.
  parse_dump_record((line + "5A").c_str(), r);
  EXPECT_EQ(r.kind, RECORD_ILLEGAL);
  EXPECT_EQ(r.count, 0);
}

TEST(RecordFormats, FirstCharacterSelectsTheFormat) {
  EXPECT_TRUE(starts_record(FORMAT_MOTOROLA, "S1"));
  EXPECT_FALSE(starts_record(FORMAT_MOTOROLA, ":00"));
  EXPECT_TRUE(starts_record(FORMAT_INTEL, ":00"));
  EXPECT_FALSE(starts_record(FORMAT_INTEL, "S1"));
  EXPECT_TRUE(starts_record(FORMAT_DUMP, "f000 01"));
  EXPECT_FALSE(starts_record(FORMAT_DUMP, "S1"));  // S is no hexadecimal digit
  EXPECT_FALSE(starts_record(FORMAT_DUMP, ""));
}

}  // namespace
