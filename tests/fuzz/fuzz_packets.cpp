// libFuzzer target for the GDB remote packet layer (gdbserver/packets.h):
// any bytes as what a client sends, taken by the packet reader one at a
// time; the same bytes as the payload of a packet the writer frames; and
// the packets' data through the hexadecimal field readers. Traps when an
// invariant the session relies on breaks:
//   - the reader never holds more than GDB_PACKET_MAX decoded bytes, and
//     every byte gives one of the PacketEvent values;
//   - the events, and the data of every good packet, differ from those of a
//     plain reading of the whole stream as packets.h describes it: between
//     packets "+", "-" and 0x03 are acknowledgements and the interrupt and
//     "$" starts a packet; in a packet a "$" cuts it short, "#" ends it and
//     the two bytes after it are its checksum; the body decoded ("}" escapes,
//     "*" repeats) is judged in the order bad checksum, malformed,
//     oversized, good;
//   - the frame the writer makes of a payload (the data of each good packet,
//     and the input itself) is longer than 2 x payload + 4 bytes, holds a
//     "$", a "#" or an unescaped "*" between its ends, escapes a byte that
//     needs no escape, ends in another checksum than that of its body, or
//     does not read back through a second reader as one good packet with
//     the payload as its data; a payload of GDB_PACKET_MAX bytes (the input
//     over and over, when it begins with two 0x03) reads back, one byte more is
//     refused as oversized;
//   - a number the field readers take is not the value of the 1 to 8 hex
//     digits they took off the text, or is taken from 9 or more digits; an
//     "ADDRESS,LENGTH" taken is not the two numbers and the comma in front
//     of what is left; a failing reader changes the text;
//   - a number or bytes written in hex do not read back to the same value.
// Sources: gdbserver/packets.cpp
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdbserver/packets.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

PacketReader reader;
PacketReader echo;

struct Seen {
  PacketEvent event;
  std::string data;  // of a good packet
};

// The body of a packet (the raw bytes between "$" and "#") decoded, and
// what it comes to with its two checksum bytes.
Seen judge_packet(std::string_view body, uint8_t high, uint8_t low) {
  const int h = hex_digit_value(static_cast<char>(high));
  const int l = hex_digit_value(static_cast<char>(low));
  unsigned sum = 0;
  for (char c : body) sum += static_cast<uint8_t>(c);
  if (h < 0 || l < 0 || static_cast<unsigned>(h * 16 + l) != (sum & 0xFF)) return {PACKET_BAD_CHECKSUM, {}};
  std::string out;
  size_t decoded = 0;  // bytes decoded; `out` keeps no more than one past the limit
  bool malformed = false;
  uint8_t last = 0;
  auto put = [&](uint8_t byte, size_t times) {
    for (size_t n = 0; n < times && out.size() <= GDB_PACKET_MAX; ++n) out += static_cast<char>(byte);
    decoded += times;
    last = byte;
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(body[i]);
    if (c == PACKET_ESCAPE || c == PACKET_REPEAT) {
      if (i + 1 == body.size()) {
        malformed = true;  // nothing after it before the "#"
        break;
      }
      const uint8_t next = static_cast<uint8_t>(body[++i]);
      if (c == PACKET_ESCAPE) {
        put(next ^ PACKET_ESCAPE_XOR, 1);
      } else if (decoded == 0 || next < ' ' || next > '~') {
        malformed = true;
      } else {
        put(last, static_cast<size_t>(next - 29));
      }
    } else {
      put(c, 1);
    }
  }
  if (malformed) return {PACKET_MALFORMED, {}};
  if (decoded > GDB_PACKET_MAX) return {PACKET_OVERSIZED, {}};
  return {PACKET_READY, out};
}

// The events a stream gives, read as a whole; PACKET_PENDING left out.
std::vector<Seen> plain_reading(std::string_view stream) {
  std::vector<Seen> seen;
  size_t i = 0;
  while (i < stream.size()) {
    const uint8_t c = static_cast<uint8_t>(stream[i++]);
    if (c == PACKET_ACK_BYTE) seen.push_back({PACKET_ACK, {}});
    if (c == PACKET_NAK_BYTE) seen.push_back({PACKET_NAK, {}});
    if (c == PACKET_INTERRUPT_BYTE) seen.push_back({PACKET_INTERRUPT, {}});
    if (c != PACKET_START) continue;
    for (;;) {  // a packet, started again after each "$" inside it
      const size_t start = i;
      while (i < stream.size() && stream[i] != '$' && stream[i] != '#') ++i;
      if (i == stream.size()) return seen;  // the stream ends inside the packet
      if (stream[i] == '$') {
        seen.push_back({PACKET_CUT_SHORT, {}});
        ++i;
        continue;
      }
      const std::string_view body = stream.substr(start, i - start);
      if (i + 2 >= stream.size()) return seen;  // the checksum is not all there
      seen.push_back(
          judge_packet(body, static_cast<uint8_t>(stream[i + 1]), static_cast<uint8_t>(stream[i + 2])));
      i += 3;
      break;
    }
  }
  return seen;
}

void check_frame(std::string_view payload) {
  std::string frame;
  packet_frame(payload, frame);
  check(frame.size() <= 2 * payload.size() + 4 && frame.size() >= payload.size() + 4);
  check(frame.front() == '$' && frame[frame.size() - 3] == '#');
  const std::string_view body = std::string_view(frame).substr(1, frame.size() - 4);
  for (size_t i = 0; i < body.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(body[i]);
    check(c != PACKET_START && c != PACKET_END && c != PACKET_REPEAT);
    if (c == PACKET_ESCAPE) {
      check(i + 1 < body.size());
      check(packet_needs_escape(static_cast<uint8_t>(body[++i]) ^ PACKET_ESCAPE_XOR));
    }
  }
  std::string sum;
  hex_append_byte(sum, packet_checksum(body));
  check(frame.compare(frame.size() - 2, 2, sum) == 0);

  packet_reader_reset(echo);
  int ready = 0;
  for (char c : frame) {
    const PacketEvent e = packet_read_byte(echo, static_cast<uint8_t>(c));
    if (e == PACKET_READY) {
      ++ready;
      check(packet_data(echo) == payload);
    } else {
      check(e == PACKET_PENDING);
    }
  }
  check(ready == 1);
}

// A payload of `size` bytes made of the input over and over.
void check_size_limit(std::string_view input, size_t size) {
  std::string payload;
  while (payload.size() < size) payload.append(input.substr(0, size - payload.size()));
  std::string frame;
  packet_frame(payload, frame);
  packet_reader_reset(echo);
  PacketEvent last = PACKET_PENDING;
  for (size_t i = 0; i < frame.size(); ++i) {
    last = packet_read_byte(echo, static_cast<uint8_t>(frame[i]));
    check(echo.length <= GDB_PACKET_MAX);
    check(i + 1 == frame.size() || last == PACKET_PENDING);
  }
  if (size <= GDB_PACKET_MAX) {
    check(last == PACKET_READY && packet_data(echo) == payload);
  } else {
    check(last == PACKET_OVERSIZED);
  }
}

// The value of the hex digits at the front of `text` (all of them), and how
// many there are.
size_t leading_digits(std::string_view text, uint64_t& value) {
  size_t n = 0;
  value = 0;
  while (n < text.size() && hex_digit_value(text[n]) >= 0) {
    if (n < 16) value = value << 4 | static_cast<uint64_t>(hex_digit_value(text[n]));
    ++n;
  }
  return n;
}

void check_number(std::string_view text) {
  uint64_t expected = 0;
  const size_t digits = leading_digits(text, expected);
  std::string_view rest = text;
  uint32_t value = 0xDEADBEEF;
  const bool ok = hex_take_number(rest, value);
  check(ok == (digits >= 1 && digits <= 8));
  if (!ok) {
    check(rest == text);
    return;
  }
  check(value == expected && rest == text.substr(digits));
  std::string written;
  hex_append_number(written, value);
  std::string_view again = written;
  uint32_t back = 0;
  check(hex_take_number(again, back) && again.empty() && back == value);
  check(written.size() == 1 || written[0] != '0');
  written.clear();
  hex_append_u32(written, value);
  uint8_t bytes[4] = {};
  check(written.size() == 8 && hex_to_bytes(written, bytes, 4));
  check((uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]) == value);
}

void check_address_length(std::string_view text) {
  std::string_view rest = text;
  uint32_t address = 0, length = 0;
  const bool ok = take_address_length(rest, address, length);
  uint64_t a = 0, l = 0;
  const size_t a_digits = leading_digits(text, a);
  const bool shape = a_digits >= 1 && a_digits <= 8 && a_digits < text.size() && text[a_digits] == ',';
  const size_t l_digits = shape ? leading_digits(text.substr(a_digits + 1), l) : 0;
  check(ok == (shape && l_digits >= 1 && l_digits <= 8));
  if (!ok) {
    check(rest == text);
    return;
  }
  check(address == a && length == l && rest == text.substr(a_digits + 1 + l_digits));
}

void check_fields(std::string_view data) {
  // As the packets use them: after the command letter, and from the start.
  for (std::string_view text : {data, data.empty() ? data : data.substr(1)}) {
    check_number(text);
    check_address_length(text);
  }
  const size_t n = data.size() / 2;
  std::vector<uint8_t> bytes(n);
  if (hex_to_bytes(data.substr(0, 2 * n), bytes.data(), n)) {
    std::string written;
    hex_append_bytes(written, bytes.data(), n);
    std::vector<uint8_t> back(n);
    check(written.size() == 2 * n && hex_to_bytes(written, back.data(), n) && back == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::vector<Seen> expected = plain_reading(input);
  size_t next = 0;
  packet_reader_reset(reader);
  for (size_t i = 0; i < size; ++i) {
    const PacketEvent e = packet_read_byte(reader, bytes[i]);
    check(e >= PACKET_PENDING && e <= PACKET_INTERRUPT);
    check(reader.length <= GDB_PACKET_MAX);
    if (e == PACKET_PENDING) continue;
    check(next < expected.size() && expected[next].event == e);
    if (e == PACKET_READY) {
      const std::string_view data = packet_data(reader);
      check(data == expected[next].data);
      check_frame(data);
      check_fields(data);
    }
    ++next;
  }
  check(next == expected.size());
  if (size <= GDB_PACKET_MAX) check_frame(input);
  // The size limit, for inputs that begin with two interrupt bytes (two
  // frames of 16 KB each are too slow to check on every input).
  if (size > 1 && bytes[0] == PACKET_INTERRUPT_BYTE && bytes[1] == PACKET_INTERRUPT_BYTE) {
    check_size_limit(input, GDB_PACKET_MAX);
    check_size_limit(input, GDB_PACKET_MAX + 1);
  }
  return 0;
}
