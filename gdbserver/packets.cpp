/*
 * Decodes the client's byte stream into packets, frames replies, and reads and writes the
 * hexadecimal fields inside them. packet_read_byte is a state machine whose whole state lives in
 * the PacketReader: "$" starts a packet, data bytes are summed and decoded, and the second
 * checksum digit yields the verdict. The field readers work on a view of the decoded data and take
 * what they accept off its front, so they can be chained.
 */
#include "gdbserver/packets.h"

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr int NUMBER_DIGITS_MAX = 8;  // 32 bits

// Clears the state of the packet before, but not the data array: `length` alone says how much of
// it counts.
void begin_packet(PacketReader& r) {
  r.stage = STAGE_DATA;
  r.length = 0;
  r.sum = 0;
  r.sent_sum = 0;
  r.sum_digits_ok = true;
  r.escape = false;
  r.repeat = false;
  r.oversized = false;
  r.malformed = false;
}

void put_byte(PacketReader& r, uint8_t byte) {
  // Bytes past the end are dropped while reading goes on, so the reader still finds "#" and the
  // digits and stays in step with the client.
  if (r.length >= r.data.size()) {
    r.oversized = true;
    return;
  }
  r.data[r.length++] = static_cast<char>(byte);
}

// A repeat count after "*": the byte before it again, count - 29 times.
void put_repeats(PacketReader& r, uint8_t count) {
  if (r.length == 0 || count < PACKET_REPEAT_MIN || count > PACKET_REPEAT_MAX) {
    r.malformed = true;
    return;
  }
  if (r.oversized) return;
  // For "0* " the count byte is 32, and 32 - 29 = 3 more copies give "0000".
  uint8_t byte = static_cast<uint8_t>(r.data[r.length - 1]);
  for (int n = count - PACKET_REPEAT_BIAS; n > 0; --n) put_byte(r, byte);
}

void take_data_byte(PacketReader& r, uint8_t byte) {
  // The checksum covers the bytes as sent, so "}", "*" and count bytes are added before they are
  // decoded.
  r.sum = static_cast<uint8_t>(r.sum + byte);
  // A pending repeat is tested before the special bytes, since a count may itself be "}" (125, or
  // 96 copies) or "*".
  if (r.repeat) {
    r.repeat = false;
    put_repeats(r, byte);
  } else if (r.escape) {
    r.escape = false;
    put_byte(r, byte ^ PACKET_ESCAPE_XOR);
  } else if (byte == PACKET_ESCAPE) {
    r.escape = true;
  } else if (byte == PACKET_REPEAT) {
    r.repeat = true;
  } else {
    put_byte(r, byte);
  }
}

// The packet after its second checksum digit. A damaged checksum asks for
// the packet again, whatever else is wrong with it.
PacketEvent finish_packet(PacketReader& r) {
  r.stage = STAGE_IDLE;
  if (!r.sum_digits_ok || r.sent_sum != r.sum) return PACKET_BAD_CHECKSUM;
  // An escape or repeat still pending here means that "}" or "*" was the last byte before "#".
  if (r.escape || r.repeat || r.malformed) return PACKET_MALFORMED;
  if (r.oversized) return PACKET_OVERSIZED;
  return PACKET_READY;
}

PacketEvent between_packets(PacketReader& r, uint8_t byte) {
  switch (byte) {
    case PACKET_START: begin_packet(r); return PACKET_PENDING;
    case PACKET_ACK_BYTE: return PACKET_ACK;
    case PACKET_NAK_BYTE: return PACKET_NAK;
    case PACKET_INTERRUPT_BYTE: return PACKET_INTERRUPT;
    default: return PACKET_PENDING;  // line noise between packets is ignored
  }
}

void take_sum_digit(PacketReader& r, uint8_t byte) {
  int d = hex_digit_value(static_cast<char>(byte));
  if (d < 0) {
    // A bad digit counts as 0 and is remembered, so both digits are still consumed before the
    // packet is judged.
    r.sum_digits_ok = false;
    d = 0;
  }
  r.sent_sum = static_cast<uint8_t>(r.sent_sum << 4 | d);
}

}  // namespace

void packet_reader_reset(PacketReader& reader) {
  // The other fields need no reset, as begin_packet sets them at the next "$".
  reader.stage = STAGE_IDLE;
  reader.length = 0;
}

PacketEvent packet_read_byte(PacketReader& r, uint8_t byte) {
  switch (r.stage) {
    case STAGE_IDLE: return between_packets(r, byte);
    case STAGE_DATA:
      // A raw "$" restarts the packet even right after "}" or "*", because data must carry it
      // escaped.
      if (byte == PACKET_START) {
        begin_packet(r);
        return PACKET_CUT_SHORT;
      }
      if (byte == PACKET_END) {
        r.stage = STAGE_SUM_HIGH;
        return PACKET_PENDING;
      }
      take_data_byte(r, byte);
      return PACKET_PENDING;
    case STAGE_SUM_HIGH:
      take_sum_digit(r, byte);
      r.stage = STAGE_SUM_LOW;
      return PACKET_PENDING;
    case STAGE_SUM_LOW: take_sum_digit(r, byte); return finish_packet(r);
  }
  return PACKET_PENDING;
}

// The view points into the reader's own buffer, so it must be used or copied before the next
// packet's bytes are read.
std::string_view packet_data(const PacketReader& reader) { return {reader.data.data(), reader.length}; }

uint8_t packet_checksum(std::string_view raw) {
  uint8_t sum = 0;
  for (char c : raw) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  return sum;
}

void packet_frame(std::string_view payload, std::string& out) {
  out += static_cast<char>(PACKET_START);
  // `out` may already hold earlier packets, so the sum starts at this payload and leaves out "$".
  size_t first = out.size();
  for (char c : payload) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (packet_needs_escape(byte)) {
      out += static_cast<char>(PACKET_ESCAPE);
      // "$" (0x24) goes out as "}" and 0x04, which the reader turns back with the same XOR.
      out += static_cast<char>(byte ^ PACKET_ESCAPE_XOR);
    } else {
      out += c;
    }
  }
  uint8_t sum = packet_checksum(std::string_view(out).substr(first));
  out += static_cast<char>(PACKET_END);
  hex_append_byte(out, sum);
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void hex_append_byte(std::string& out, uint8_t byte) {
  out += HEX_DIGITS[byte >> 4];
  out += HEX_DIGITS[byte & 0x0F];
}

void hex_append_bytes(std::string& out, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hex_append_byte(out, bytes[i]);
}

void hex_append_u32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) hex_append_byte(out, static_cast<uint8_t>(value >> shift));
}

void hex_append_number(std::string& out, uint32_t value) {
  // For 0x1A0 the shift drops from 28 to 8 and "1a0" is written; stopping at shift 0 leaves one
  // digit for zero.
  int shift = 28;
  while (shift > 0 && ((value >> shift) & 0x0F) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += HEX_DIGITS[(value >> shift) & 0x0F];
}

bool hex_to_bytes(std::string_view hex, uint8_t* bytes, size_t count) {
  if (hex.size() != 2 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    int high = hex_digit_value(hex[2 * i]);
    int low = hex_digit_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Bytes are written as they are decoded, so a bad digit later on leaves the earlier ones
    // changed.
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

bool hex_take_number(std::string_view& text, uint32_t& value) {
  uint32_t v = 0;
  size_t n = 0;
  while (n < text.size() && hex_digit_value(text[n]) >= 0) {
    // A ninth digit is refused even behind leading zeros. `text` and `value` change only on
    // success.
    if (n == NUMBER_DIGITS_MAX) return false;
    v = v << 4 | static_cast<uint32_t>(hex_digit_value(text[n]));
    ++n;
  }
  if (n == 0) return false;
  value = v;
  text.remove_prefix(n);
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool take_address_length(std::string_view& text, uint32_t& address, uint32_t& length) {
  // Works on a copy, so a failure leaves `text` whole, though `address` may already be set.
  std::string_view rest = text;
  if (!hex_take_number(rest, address) || !take_char(rest, ',') || !hex_take_number(rest, length))
    return false;
  text = rest;
  return true;
}

void error_reply(std::string& reply, int number) {
  // The caller must drop the sign of a negative code: 52 gives "E52", but -52 would give "E02".
  if (number < 1 || number > 99) number = GDB_E_STATE;
  const char text[] = {'E', static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10), '\0'};
  reply.assign(text, 3);
}
