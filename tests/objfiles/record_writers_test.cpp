// The record writers: exact lines, and every line read back by the parsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objfiles/record_parsers.h"
#include "objfiles/record_writers.h"

namespace {

// Compares the text of format_record_line with exact Motorola, Intel and dump lines, then sends
// generated lines back through parse_record and compares addresses and bytes. Small helpers build
// the records and collect the text. A RecordWriter keeps state between calls, such as the entry
// address from a start record and the upper address half last written in Intel format, so the
// order of calls on one writer decides the expected text.
ObjectRecord data_record(uint32_t address, std::initializer_list<uint8_t> bytes) {
  ObjectRecord r;
  r.kind = RECORD_DATA;
  r.address = address;
  for (uint8_t b : bytes) r.data[r.count++] = b;
  return r;
}

ObjectRecord end_record(uint32_t entry) {
  ObjectRecord start;
  start.kind = RECORD_START;
  start.address = entry;
  return start;
}

// Takes the writer by reference so that its state carries over to the next line. The result of
// format_record_line is dropped, so callers judge by the text alone.
std::string line_of(RecordWriter& w, const ObjectRecord& r) {
  std::string line;
  format_record_line(w, r, line);
  return line;
}

// The start record must come first: it only leaves the entry address in the writer, and the end
// record then puts it into the text.
std::string end_line(RecordWriter& w, uint32_t entry) {
  std::string line;
  EXPECT_FALSE(format_record_line(w, end_record(entry), line));  // a start record writes nothing
  ObjectRecord end;
  end.kind = RECORD_END;
  format_record_line(w, end, line);
  return line;
}

TEST(RecordWriters, MotorolaLinesByWidthCode) {
  RecordWriter w{FORMAT_MOTOROLA, 1, 0};
  // The count 0B covers two address bytes, eight name bytes and the checksum.
  EXPECT_EQ(line_of(w, header_record("prog.abs")), "S00B000070726F672E616273D8\n");
  // The checksum is the ones' complement of the byte sum: 06+10+00+01+02+03 = 1C, which gives E3.
  EXPECT_EQ(line_of(w, data_record(0x1000, {1, 2, 3})), "S1061000010203E3\n");
  EXPECT_EQ(end_line(w, 0x400), "S9030400F8\n");

  RecordWriter w2{FORMAT_MOTOROLA, 3, 0};
  EXPECT_EQ(line_of(w2, data_record(0x123456, {0xAA, 0xBB})), "S206123456AABBF8\n");
  EXPECT_EQ(end_line(w2, 0x12345), "S80401234592\n");
  // Motorola lines have no 20-bit address, so code 2 gives the same S2 line as code 3; likewise
  // code 4 below shares S3 with code 5.
  RecordWriter w2b{FORMAT_MOTOROLA, 2, 0};
  EXPECT_EQ(line_of(w2b, data_record(0x123456, {0xAA, 0xBB})), "S206123456AABBF8\n");

  RecordWriter w3{FORMAT_MOTOROLA, 5, 0};
  EXPECT_EQ(line_of(w3, data_record(0xFFFFFE, {0x11, 0x22})), "S30700FFFFFE1122C9\n");
  EXPECT_EQ(end_line(w3, 0xABCDEF), "S70500ABCDEF93\n");
  RecordWriter w3b{FORMAT_MOTOROLA, 4, 0};
  EXPECT_EQ(line_of(w3b, data_record(0xFFFFFE, {0x11, 0x22})), "S30700FFFFFE1122C9\n");
}

TEST(RecordWriters, IntelLinesOfTheLow64KHaveNoExtendedRecords) {
  RecordWriter w{FORMAT_INTEL, 3, 0};
  std::string line;
  EXPECT_FALSE(format_record_line(w, header_record("prog.abs"), line));
  EXPECT_EQ(line, "");
  // Intel sums are negated instead: 03+01+00+00+10+20+30 = 64, and 100 - 64 = 9C.
  EXPECT_EQ(line_of(w, data_record(0x0100, {0x10, 0x20, 0x30})), ":030100001020309C\n");
  EXPECT_EQ(end_line(w, 0), ":00000001FF\n");
  EXPECT_EQ(end_line(w, 0x1234), ":00123401B9\n");
}

TEST(RecordWriters, IntelAbove64KWritesExtendedLinearRecords) {
  RecordWriter w{FORMAT_INTEL, 3, 0};
  // The upper 16 bits go into an 04 line whenever they change.
  EXPECT_EQ(line_of(w, data_record(0x030100, {0x10, 0x20, 0x30})), ":020000040003F7\n:030100001020309C\n");
  EXPECT_EQ(line_of(w, data_record(0x030103, {0x40})), ":0101030040BB\n");
  // Going back below 64 KB needs an 04 line with 0000, or a reader would still add the earlier
  // 0003.
  EXPECT_EQ(line_of(w, data_record(0x0100, {0x10, 0x20, 0x30})), ":020000040000FA\n:030100001020309C\n");
  // A record that crosses a 64 KB boundary is cut there.
  EXPECT_EQ(line_of(w, data_record(0x2FFFE, {1, 2, 3, 4})),
            ":020000040002F8\n:02FFFE000102FE\n:020000040003F7\n:020000000304F7\n");
  // The entry address goes into an 05 line, so the end line's 16 bits are
  // not taken for it.
  EXPECT_EQ(end_line(w, 0x31000), ":0400000500031000E4\n:00100001EF\n");
  // An entry above FFFFH needs it even when the data lay below.
  RecordWriter low{FORMAT_INTEL, 3, 0};
  EXPECT_EQ(line_of(low, data_record(0x1000, {0xAB})), ":01100000AB44\n");
  EXPECT_EQ(end_line(low, 0x20000), ":0400000500020000F5\n:00000001FF\n");
}

// Width code n prints n + 3 hex digits, padded to nine columns and followed by one blank, so the
// data column stays put.
TEST(RecordWriters, DumpAddressFieldIsNineColumns) {
  const struct {
    uint8_t width;
    const char* line;
  } cases[] = {
      {1, "1000      01 02\n"}, {2, "01000     01 02\n"}, {3, "001000    01 02\n"},
      {4, "0001000   01 02\n"}, {5, "00001000  01 02\n"},
  };
  for (const auto& c : cases) {
    RecordWriter w{FORMAT_DUMP, c.width, 0};
    EXPECT_EQ(line_of(w, data_record(0x1000, {1, 2})), c.line);
    std::string line;
    EXPECT_FALSE(format_record_line(w, header_record("x"), line));
    EXPECT_EQ(end_line(w, 0x1000), "");
  }
}

TEST(RecordWriters, HeaderNameIsCutToFitTheByteCount) {
  const std::string name(300, 'n');
  RecordWriter w{FORMAT_MOTOROLA, 1, 0};
  const std::string line = line_of(w, header_record(name.c_str()));
  EXPECT_EQ(line.substr(0, 4), "S0FF");
  // S0FF is 4 characters, the 255 counted bytes take 510 and the newline one. Of the 300 name
  // characters 252 fit, beside two address bytes and the checksum.
  EXPECT_EQ(line.size(), 4u + 2u * 255u + 1u);
  ObjectRecord back;
  parse_motorola_record(line.c_str(), back);
  EXPECT_EQ(back.kind, RECORD_IGNORED);  // well-formed: no checksum complaint
}

// Parses every line of `text` with one segment state; the data records.
std::vector<ObjectRecord> read_back(uint16_t format, const std::string& text) {
  std::vector<ObjectRecord> records;
  // Shared by all lines of the text, because an 04 line applies to the data lines after it.
  IntelSegmentState state;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    const std::string line = text.substr(from, end - from);
    // A last line without a newline gives npos; adding 1 to that would wrap to 0 and start over.
    from = end == std::string::npos ? text.size() : end + 1;
    ObjectRecord back;
    parse_record(format, line.c_str(), back, state);
    if (back.kind == RECORD_DATA) records.push_back(back);
  }
  return records;
}

TEST(RecordWriters, EveryFormatAndWidthReadsBack) {
  for (uint16_t format : {FORMAT_MOTOROLA, FORMAT_INTEL, FORMAT_DUMP}) {
    for (uint8_t width = 1; width <= 5; ++width) {
      RecordWriter w{format, width, 0};
      // The writer lives across these addresses, but each read_back starts with a new segment
      // state. Neighbours in this list must therefore not share a nonzero upper half, or the 04
      // line would be left out and the data read back too low.
      for (uint32_t address : {0x0u, 0xFFF0u, 0x1234u, 0x9ABCDu, 0xFFFFF0u, 0x1FFF8u}) {
        // The last byte decides: FFF0 + 15 = FFFF still fits code 1, while 1FFF8 + 15 = 20007
        // needs code 2. Intel is exempt as it reaches higher addresses through 04 lines.
        if (address_width_code(address + 15) > width && format != FORMAT_INTEL) continue;
        ObjectRecord r = data_record(address, {});
        for (int i = 0; i < 16; ++i) r.data[r.count++] = static_cast<uint8_t>(address * 3 + i * 17);
        const std::string text = line_of(w, r);
        SCOPED_TRACE(text);
        // The bytes come back at the addresses they were written from,
        // however many lines the record took.
        uint32_t at = address;
        int i = 0;
        for (const ObjectRecord& back : read_back(format, text)) {
          EXPECT_EQ(back.address, at);
          EXPECT_TRUE(std::equal(back.data.begin(), back.data.begin() + back.count, r.data.begin() + i));
          at += back.count;
          i += back.count;
        }
        // Catches lost lines, since the loop above checks nothing when no data record comes back.
        EXPECT_EQ(i, 16);
      }
    }
  }
}

// Each code adds four address bits, from 16 for code 1 to 32 for code 5; the values sit on both
// sides of most limits.
TEST(RecordWriters, WidthCodeFromTheEndAddress) {
  EXPECT_EQ(address_width_code(0), 1);
  EXPECT_EQ(address_width_code(0xFFFF), 1);
  EXPECT_EQ(address_width_code(0x10000), 2);
  EXPECT_EQ(address_width_code(0xFFFFF), 2);
  EXPECT_EQ(address_width_code(0x100000), 3);
  EXPECT_EQ(address_width_code(0xFFFFFF), 3);
  EXPECT_EQ(address_width_code(0x1000000), 4);
  EXPECT_EQ(address_width_code(0x10000000), 5);
  EXPECT_EQ(address_width_code(0xFFFFFFFF), 5);
}

}  // namespace
