// Writing ObjectRecords as S-records, Intel hex and DUMP lines.
#include "objfiles/record_writers.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns one ObjectRecord per call into the text of the writer's format. format_record_line picks
// the line builder; motorola_line and dump_line replace the text, while intel_line appends, since
// one record may need several Intel lines. RecordWriter carries state from call to call: the upper
// address half last written and the entry address. One writer therefore serves one file, and
// records must come in file order, a start record before the end record.
const char HEX_DIGITS[] = "0123456789ABCDEF";

void append_byte(std::string& out, uint32_t byte) {
  out += HEX_DIGITS[(byte >> 4) & 0xF];
  out += HEX_DIGITS[byte & 0xF];
}

// S-record data type digit (1, 2, 3) and address digits for a width code.
int motorola_type(uint8_t width_code) { return width_code <= 1 ? 1 : width_code <= 3 ? 2 : 3; }

// An S-record of `type` with `digits` address digits: type, byte count,
// address, data and the one's complement checksum.
void motorola_line(std::string& out, int type, int digits, uint32_t address, const uint8_t* data,
                   uint16_t count) {
  // The byte count field has two digits; a field never grows past its width.
  const uint16_t room = static_cast<uint16_t>(255 - digits / 2 - 1);
  // With 8 address digits, 255 - 4 - 1 leaves room for 250 data bytes; the rest is dropped.
  if (count > room) count = room;
  // The print width below is only a minimum, so higher address bits must be masked off or the
  // field would grow. Eight digits skip this, because shifting a 32-bit value by 32 is undefined.
  if (digits < 8) address &= (1u << (digits * 4)) - 1u;
  const uint32_t byte_count = static_cast<uint32_t>(digits / 2) + count + 1u;
  char head[16];
  std::snprintf(head, sizeof head, "S%01d%02X%0*lX", type, static_cast<unsigned>(byte_count), digits,
                static_cast<unsigned long>(address));
  out = head;
  uint32_t sum = byte_count;
  for (int shift = 0; shift < digits * 4; shift += 8) sum += (address >> shift) & 0xFF;
  for (uint16_t i = 0; i < count; ++i) {
    append_byte(out, data[i]);
    sum += data[i];
  }
  // An S1 record at 1000 with the single byte 01 sums to 04 + 10 + 00 + 01 = 15; the complement is
  // EA and the line S104100001EA.
  append_byte(out, ~sum & 0xFF);
  out += '\n';
}

// Appends one Intel line: length, the low 16 bits of `address`, type, data
// and the two's complement checksum.
void intel_line(std::string& out, uint32_t type, uint32_t address, const uint8_t* data, uint16_t count) {
  char head[16];
  const uint32_t low = address & 0xFFFF;
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(count), static_cast<unsigned>(low),
                static_cast<unsigned>(type));
  out += head;
  uint32_t sum = count + (low >> 8) + (low & 0xFF) + type;
  for (uint16_t i = 0; i < count; ++i) {
    append_byte(out, data[i]);
    sum += data[i];
  }
  // When the sum's low byte is 0 the subtraction gives 0x100, which is written as 00. An end line
  // with address 0 sums to 01 and gets FF.
  append_byte(out, (0x100 - (sum & 0xFF)) & 0xFF);
  out += '\n';
}

constexpr uint32_t INTEL_DATA = 0x00;
constexpr uint32_t INTEL_END = 0x01;
constexpr uint32_t INTEL_LINEAR_BASE = 0x04;
constexpr uint32_t INTEL_LINEAR_START = 0x05;

// Intel data lines, with an 04 line before each part whose upper 16 bits
// differ from the last ones written.
void intel_data_lines(std::string& out, RecordWriter& writer, uint32_t address, const uint8_t* data,
                      uint16_t count) {
  while (count > 0) {
    const uint32_t upper = address & 0xFFFF0000u;
    // writer.upper starts at 0, so data below 64 KB gets no 04 line unless higher data came before
    // it.
    if (upper != writer.upper) {
      const uint8_t base[2] = {static_cast<uint8_t>(upper >> 24), static_cast<uint8_t>(upper >> 16)};
      intel_line(out, INTEL_LINEAR_BASE, 0, base, 2);
      writer.upper = upper;
      writer.extended = true;
    }
    // Sixteen bytes at 1FFFA: room is 6, so 6 bytes go out, then the address is 20000, an 04 line
    // with 00 02 follows, and the other 10 bytes start at 0000.
    const uint32_t room = 0x10000u - (address & 0xFFFF);
    const uint16_t part = static_cast<uint16_t>(count < room ? count : room);
    intel_line(out, INTEL_DATA, address, data, part);
    address += part;
    data += part;
    count = static_cast<uint16_t>(count - part);
  }
}

void intel_end_lines(std::string& out, const RecordWriter& writer) {
  if (writer.extended || writer.entry > 0xFFFF) {
    const uint32_t e = writer.entry;
    const uint8_t start[4] = {static_cast<uint8_t>(e >> 24), static_cast<uint8_t>(e >> 16),
                              static_cast<uint8_t>(e >> 8), static_cast<uint8_t>(e)};
    intel_line(out, INTEL_LINEAR_START, 0, start, 4);
  }
  // Only the low half fits here: entry 12345 gives 2345, after an 05 line with 00 01 23 45.
  intel_line(out, INTEL_END, writer.entry, nullptr, 0);
}

void dump_line(std::string& out, uint8_t width_code, uint32_t address, const uint8_t* data, uint16_t count) {
  // Width codes 1 to 5 give 4 to 8 digits; codes outside that range are clamped, which keeps the
  // blank padding between 5 and 1.
  const int digits = (width_code < 1 ? 1 : width_code > 5 ? 5 : width_code) + 3;
  char head[16];
  // The address padded with blanks to 9 columns.
  std::snprintf(head, sizeof head, "%0*lX%*s", digits, static_cast<unsigned long>(address), 9 - digits, "");
  out = head;
  for (uint16_t i = 0; i < count; ++i) {
    out += ' ';
    append_byte(out, data[i]);
  }
  out += '\n';
}

}  // namespace

ObjectRecord header_record(const char* name) {
  ObjectRecord r;
  r.kind = RECORD_HEADER;
  size_t n = std::strlen(name);
  if (n > HEADER_NAME_MAX) n = HEADER_NAME_MAX;
  std::memcpy(r.data.data(), name, n);
  r.count = static_cast<uint16_t>(n);
  return r;
}

bool format_record_line(RecordWriter& writer, const ObjectRecord& record, std::string& line) {
  line.clear();
  const uint16_t count = record.count > RECORD_DATA_MAX ? RECORD_DATA_MAX : record.count;
  switch (record.kind) {
    case RECORD_HEADER:
      if (writer.format != FORMAT_MOTOROLA) return false;
      motorola_line(line, 0, 4, 0, record.data.data(), count > HEADER_NAME_MAX ? HEADER_NAME_MAX : count);
      return true;
    case RECORD_DATA:
      if (writer.format == FORMAT_INTEL) {
        intel_data_lines(line, writer, record.address, record.data.data(), count);
      } else if (writer.format == FORMAT_DUMP) {
        dump_line(line, writer.width_code, record.address, record.data.data(), count);
      } else {
        const int type = motorola_type(writer.width_code);
        motorola_line(line, type, 2 + 2 * type, record.address, record.data.data(), count);
      }
      return true;
    // False means "no text to write", not a failure; the address waits in the writer for the end
    // record.
    case RECORD_START: writer.entry = record.address; return false;
    case RECORD_END:
      if (record.has_address) writer.entry = record.address;
      if (writer.format == FORMAT_INTEL) {
        intel_end_lines(line, writer);
        return true;
      }
      if (writer.format == FORMAT_MOTOROLA) {
        const int type = motorola_type(writer.width_code);
        // The end type mirrors the data type: S1 ends with S9, S2 with S8, S3 with S7.
        motorola_line(line, 10 - type, 2 + 2 * type, writer.entry, nullptr, 0);
        return true;
      }
      return false;
    default: return false;
  }
}
