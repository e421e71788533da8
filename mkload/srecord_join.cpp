#include "mkload/srecord_join.h"

namespace {

const char HEX_DIGITS[] = "0123456789ABCDEF";

// Value of each character as a hexadecimal digit in either case, or -1.
struct HexTable {
  signed char value[256];
  constexpr HexTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) {
      value['A' + i] = static_cast<signed char>(10 + i);
      value['a' + i] = static_cast<signed char>(10 + i);
    }
  }
};
constexpr HexTable hex_table;

inline int hex_value(char c) { return hex_table.value[static_cast<unsigned char>(c)]; }

// Reads n hexadecimal digits; false when one of them is not a digit.
bool read_hex(std::string_view text, size_t n, uint32_t& value) {
  value = 0;
  for (size_t i = 0; i < n; ++i) {
    int d = hex_value(text[i]);
    if (d < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

void put_hex(std::string& out, uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX_DIGITS[(value >> shift) & 0xF];
}

void copy_line(std::string& out, std::string_view line) {
  out.append(line);
  out += '\n';
}

// Appends bytes (upper-case hex text) to the pending record, which must have
// room for them.
void append_data(PendingRecord& p, std::string_view hex) {
  char* dst = p.data.data() + 2 * p.count;
  for (char c : hex) *dst++ = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
  p.count = static_cast<uint16_t>(p.count + hex.size() / 2);
}

}  // namespace

bool is_srecord_line(std::string_view line) {
  return !line.empty() && line[0] == 'S' && line.find(' ') == std::string_view::npos;
}

void flush_pending(PendingRecord& p, std::string& out) {
  if (p.count == 0) return;
  uint64_t end = static_cast<uint64_t>(p.start) + p.count - 1;
  int addr_digits;
  char type;
  if (end < 0x10000) {
    type = '1';
    addr_digits = 4;
  } else if (end < 0x1000000) {
    type = '2';
    addr_digits = 6;
  } else {
    type = '3';
    addr_digits = 8;
  }
  uint32_t byte_count = p.count + static_cast<uint32_t>(addr_digits / 2) + 1;
  uint32_t sum =
      byte_count + (p.start >> 24) + ((p.start >> 16) & 0xFF) + ((p.start >> 8) & 0xFF) + (p.start & 0xFF);
  const char* d = p.data.data();
  for (uint16_t i = 0; i < p.count; ++i)
    sum += static_cast<uint32_t>((hex_value(d[2 * i]) << 4) | hex_value(d[2 * i + 1]));
  out += 'S';
  out += type;
  put_hex(out, byte_count, 2);
  put_hex(out, p.start, addr_digits);
  out.append(d, 2 * static_cast<size_t>(p.count));
  put_hex(out, ~sum & 0xFF, 2);
  out += '\n';
  p.count = 0;
}

void join_srecord(PendingRecord& p, std::string_view line, std::string& out) {
  char type = line.size() > 1 ? line[1] : '\0';
  if (type != '1' && type != '2' && type != '3') {
    flush_pending(p, out);
    copy_line(out, line);
    return;
  }

  // Check the record field by field. The byte count fixes the length of the
  // line exactly; anything else is not a record the loader would take.
  size_t addr_digits = static_cast<size_t>(type - '1') * 2 + 4;
  uint32_t byte_count = 0;
  uint32_t address = 0;
  bool sound = line.size() >= 4 + addr_digits + 2 && read_hex(line.substr(2), 2, byte_count) &&
               read_hex(line.substr(4), addr_digits, address) && byte_count >= addr_digits / 2 + 1 &&
               line.size() == 4 + 2 * static_cast<size_t>(byte_count);
  uint32_t n = 0;
  std::string_view data;
  if (sound) {
    n = byte_count - static_cast<uint32_t>(addr_digits / 2) - 1;
    data = line.substr(4 + addr_digits, 2 * static_cast<size_t>(n));
    uint32_t sum = byte_count;
    for (uint32_t a = address; a != 0; a >>= 8) sum += a & 0xFF;
    for (uint32_t i = 0; sound && i < n; ++i) {
      int hi = hex_value(data[2 * i]);
      int lo = hex_value(data[2 * i + 1]);
      if (hi < 0 || lo < 0)
        sound = false;
      else
        sum += static_cast<uint32_t>(hi << 4 | lo);
    }
    uint32_t checksum = 0;
    if (sound && !(read_hex(line.substr(4 + addr_digits + 2 * n), 2, checksum) && checksum == (~sum & 0xFF)))
      sound = false;
    // Data running past the top of the 32-bit address space has no place
    // in a joined record.
    if (static_cast<uint64_t>(address) + n > 0x100000000ULL) sound = false;
  }
  if (!sound) {
    flush_pending(p, out);
    copy_line(out, line);
    return;
  }
  if (n == 0) return;  // no data: nothing to join

  if (p.count > 0 && (static_cast<uint64_t>(p.start) + p.count != address || p.count + n > MAX_JOINED_BYTES))
    flush_pending(p, out);
  if (p.count == 0) p.start = address;
  // A single input record can hold more bytes than a joined one (up to 250
  // in a line of 510 characters); it is then split at the limit.
  while (n > 0) {
    uint32_t room = MAX_JOINED_BYTES - p.count;
    uint32_t take = n < room ? n : room;
    append_data(p, data.substr(0, 2 * static_cast<size_t>(take)));
    data.remove_prefix(2 * static_cast<size_t>(take));
    n -= take;
    if (n > 0) {
      uint32_t next = p.start + p.count;
      flush_pending(p, out);
      p.start = next;
    }
  }
}
