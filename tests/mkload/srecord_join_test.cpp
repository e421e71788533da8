/*
 * Runs lists of S-record lines through join_srecord and compares what comes out, line by line,
 * with the expected records. A table covers the size and address limits, the lines that pass
 * through and malformed input; a longer generated sequence is checked by reading the output back
 * into a memory image. Both go through join_all, which gives each list its own PendingRecord, so
 * nothing carries over between cases.
 */
#include "mkload/srecord_join.h"

#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// join_srecord adds finished lines to out and may still hold a joined record in pending after the
// last input line; flush_pending writes it, and without that call the end of the data would be
// missing from the result.
std::vector<std::string> join_all(const std::vector<std::string>& input) {
  PendingRecord pending;
  std::string out;
  for (const std::string& line : input) join_srecord(pending, line, out);
  flush_pending(pending, out);
  return split_lines(out);
}

// Lower case for everything behind the record mark.
std::string lower(std::string s) {
  // Starts at 1 to leave the S as it is. The cast to unsigned char is needed because tolower is
  // undefined for negative char values.
  for (size_t i = 1; i < s.size(); ++i)
    s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

struct JoinCase {
  const char* what;
  std::vector<std::string> input;
  std::vector<std::string> expected;
};

// Sixteen 16-byte S1 records from 2000H on: one past what a joined record holds.
std::vector<std::string> sixteen_records() {
  // Fifteen records fill 240 bytes, 2000H to 20EFH. The last one, i = 15, has the address 20F0H
  // and starts with the byte 240.
  std::vector<std::string> v;
  for (int i = 0; i < 16; ++i)
    v.push_back(make_srecord('1', 0x2000 + 16 * i, byte_run(static_cast<uint8_t>(16 * i), 16)));
  return v;
}

const std::string S9_LINE = "S9030000FC";
// Only the last two characters change, so the length and the digits stay well formed. A checksum
// of 00 becomes 01, since writing 00 there would leave the record correct.
std::string with_wrong_checksum(const std::string& good) {
  std::string tail = good.substr(good.size() - 2);
  return good.substr(0, good.size() - 2) + (tail == "00" ? "01" : "00");
}

// 1010H directly follows a 16-byte record at 1000H, so the checksum alone keeps this one from
// being joined.
const std::string BAD_CHECKSUM_LINE = with_wrong_checksum(make_srecord('1', 0x1010, byte_run(0x10, 16)));

std::vector<JoinCase> join_cases() {
  // The record type comes from the last address, start + length - 1: eight bytes at FFF8H end at
  // FFFFH and stay S1, nine end at 10000H and need S2. A 16-byte S1 line has 42 characters (2
  // type, 2 count, 4 address, 32 data, 2 checksum), so substr(0, 41) drops just the last checksum
  // digit.
  return {
      {"two adjacent S1 become one of 32 bytes",
       {make_srecord('1', 0x1000, byte_run(0, 16)), make_srecord('1', 0x1010, byte_run(16, 16))},
       {make_srecord('1', 0x1000, byte_run(0, 32))}},
      {"a join whose end crosses FFFFH is an S2 record",
       {make_srecord('1', 0xFFF0, byte_run(0, 16)), make_srecord('2', 0x10000, byte_run(16, 16))},
       {make_srecord('2', 0xFFF0, byte_run(0, 32))}},
      {"a gap starts a new record",
       {make_srecord('1', 0x1000, byte_run(0, 16)), make_srecord('1', 0x1020, byte_run(16, 16))},
       {make_srecord('1', 0x1000, byte_run(0, 16)), make_srecord('1', 0x1020, byte_run(16, 16))}},
      {"a join past 240 bytes starts a new record",
       sixteen_records(),
       {make_srecord('1', 0x2000, byte_run(0, 240)), make_srecord('1', 0x20F0, byte_run(240, 16))}},
      {"S9 is copied after the last joined record",
       {make_srecord('1', 0x1000, byte_run(0, 16)), S9_LINE, make_srecord('1', 0x1010, byte_run(16, 16))},
       {make_srecord('1', 0x1000, byte_run(0, 16)), S9_LINE, make_srecord('1', 0x1010, byte_run(16, 16))}},
      {"S0 and S5 end the pending record and are copied",
       {make_srecord('1', 0x1000, byte_run(0, 4)), "S00600004844521B", "S5030002FA",
        make_srecord('1', 0x1004, byte_run(4, 4))},
       {make_srecord('1', 0x1000, byte_run(0, 4)), "S00600004844521B", "S5030002FA",
        make_srecord('1', 0x1004, byte_run(4, 4))}},
      {"the type follows the end address, not the input type",
       {make_srecord('3', 0x2000, byte_run(0, 8)), make_srecord('3', 0xFFFFF0, byte_run(0, 16)),
        make_srecord('1', 0xFFF8, byte_run(0, 8)), make_srecord('2', 0x123456, byte_run(0, 1))},
       {make_srecord('1', 0x2000, byte_run(0, 8)), make_srecord('2', 0xFFFFF0, byte_run(0, 16)),
        make_srecord('1', 0xFFF8, byte_run(0, 8)), make_srecord('2', 0x123456, byte_run(0, 1))}},
      {"an end address of exactly 10000H or 1000000H takes the wider type",
       {make_srecord('1', 0xFFF8, byte_run(0, 9)), make_srecord('2', 0xFFFFF8, byte_run(0, 9))},
       {make_srecord('2', 0xFFF8, byte_run(0, 9)), make_srecord('3', 0xFFFFF8, byte_run(0, 9))}},
      {"a join reaching 1000000H is an S3 record",
       {make_srecord('2', 0xFFFFF8, byte_run(0, 8)), make_srecord('3', 0x1000000, byte_run(8, 8))},
       {make_srecord('3', 0xFFFFF8, byte_run(0, 16))}},
      {"lower-case hexadecimal is read and written in upper case",
       {lower(make_srecord('1', 0xABC0, byte_run(0xA0, 16))),
        lower(make_srecord('1', 0xABD0, byte_run(0xB0, 16)))},
       {make_srecord('1', 0xABC0, byte_run(0xA0, 32))}},
      {"a wrong checksum is passed on unchanged, never repaired",
       {make_srecord('1', 0x1000, byte_run(0, 16)), BAD_CHECKSUM_LINE,
        make_srecord('1', 0x1020, byte_run(0x20, 16))},
       {make_srecord('1', 0x1000, byte_run(0, 16)), BAD_CHECKSUM_LINE,
        make_srecord('1', 0x1020, byte_run(0x20, 16))}},
      {"a line one character short is copied unchanged",
       {make_srecord('1', 0x1000, byte_run(0, 16)),
        make_srecord('1', 0x1010, byte_run(16, 16)).substr(0, 41)},
       {make_srecord('1', 0x1000, byte_run(0, 16)),
        make_srecord('1', 0x1010, byte_run(16, 16)).substr(0, 41)}},
      {"a non-hexadecimal data character makes the record malformed",
       {"S1071000GG0102E0"},
       {"S1071000GG0102E0"}},
      {"fields too short for their type are copied",
       {"S1", "S2", "S3FF", "S113"},
       {"S1", "S2", "S3FF", "S113"}},
      {"a record without data bytes adds nothing",
       {make_srecord('1', 0x1000, byte_run(0, 4)), make_srecord('1', 0x1004, {}),
        make_srecord('1', 0x1004, byte_run(4, 4))},
       {make_srecord('1', 0x1000, byte_run(0, 8))}},
      {"one record longer than 240 bytes is split at the limit",
       {make_srecord('1', 0x3000, byte_run(0, 250))},
       {make_srecord('1', 0x3000, byte_run(0, 240)), make_srecord('1', 0x30F0, byte_run(240, 10))}},
      {"data running past FFFFFFFFH is not joined",
       {make_srecord('3', 0xFFFFFFF8, byte_run(0, 16))},
       {make_srecord('3', 0xFFFFFFF8, byte_run(0, 16))}},
      {"records at the top of the 32-bit space still join",
       {make_srecord('3', 0xFFFFFFE0, byte_run(0, 16)), make_srecord('3', 0xFFFFFFF0, byte_run(16, 16))},
       {make_srecord('3', 0xFFFFFFE0, byte_run(0, 32))}},
  };
}

TEST(SRecordJoin, CasesTable) {
  for (const JoinCase& c : join_cases()) EXPECT_EQ(join_all(c.input), c.expected) << c.what;
}

// 23H is 35: two address bytes, 32 data bytes and the checksum. The expected text is spelled out
// here, not built by make_srecord.
TEST(SRecordJoin, SpecExampleByteCountIs23) {
  auto out =
      join_all({make_srecord('1', 0x1000, byte_run(0, 16)), make_srecord('1', 0x1010, byte_run(16, 16))});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].substr(0, 8), "S1231000");
}

TEST(SRecordJoin, RandomImagesSurviveJoining) {
  // Records of random length, with random gaps and types, must describe the
  // same memory in fewer, valid records of at most 240 bytes.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // The multiplication wraps at 32 bits, and the fixed seed gives the same records in each run.
    // The low eight bits are dropped, as they repeat after short cycles in such a generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  std::vector<std::string> input;
  std::string input_text;
  uint32_t address = 0xF000;
  for (int i = 0; i < 3000; ++i) {
    size_t n = 1 + next() % 40;
    std::vector<uint8_t> data(n);
    for (auto& b : data) b = static_cast<uint8_t>(next());
    // Any type whose address field can hold the address.
    char type = "123"[address <= 0xFFFF ? next() % 3 : 1 + next() % 2];
    input.push_back(make_srecord(type, address, data));
    input_text += input.back() + "\n";
    // Addresses only grow, so no byte is described twice. About one record in eight is followed by
    // a gap of 0 to 63 bytes; the others touch the next one and can be joined.
    address += static_cast<uint32_t>(n) + (next() % 8 == 0 ? next() % 64 : 0);
  }
  auto out = join_all(input);
  std::string out_text;
  for (const std::string& line : out) {
    uint32_t a;
    std::vector<uint8_t> d;
    ASSERT_TRUE(parse_data_record(line, a, d)) << line;
    ASSERT_LE(d.size(), 240u);
    uint64_t end = static_cast<uint64_t>(a) + d.size() - 1;
    char want = end < 0x10000 ? '1' : end < 0x1000000 ? '2' : '3';
    ASSERT_EQ(line[1], want) << line;
    out_text += line + "\n";
  }
  // Comparing images alone would also pass if nothing were joined; 3000 inputs must give fewer
  // than 1000 records.
  EXPECT_LT(out.size(), input.size() / 3);
  EXPECT_EQ(image_of(out_text), image_of(input_text));
}

}  // namespace
