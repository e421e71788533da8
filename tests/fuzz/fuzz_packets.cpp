// libFuzzer target: any bytes as what a client sends, taken by the packet
// reader one at a time. Traps when an invariant the session relies on breaks:
//   - the reader never holds more than GDB_PACKET_MAX decoded bytes;
//   - every byte gives one of the PacketEvent values;
//   - the data of a good packet, framed by the writer, reads back through a
//     second reader as one good packet with the same data, in at most
//     2 x length + 4 bytes and with no "$" or "#" between its ends;
//   - the field readers take at most 8 hex digits for a number and never
//     read past the packet's data.
// Sources: gdbserver/packets.cpp
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gdbserver/packets.h"

namespace {

PacketReader reader;
PacketReader echo;

void check_frame(std::string_view data) {
  std::string frame;
  packet_frame(data, frame);
  if (frame.size() > 2 * data.size() + 4) __builtin_trap();
  for (size_t i = 1; i + 3 < frame.size(); ++i) {
    if (frame[i] == '$' || frame[i] == '#') __builtin_trap();
  }
  packet_reader_reset(echo);
  int ready = 0;
  for (char c : frame) {
    PacketEvent e = packet_read_byte(echo, static_cast<uint8_t>(c));
    if (e == PACKET_READY) {
      ++ready;
      if (packet_data(echo) != data) __builtin_trap();
    } else if (e != PACKET_PENDING) {
      __builtin_trap();
    }
  }
  if (ready != 1) __builtin_trap();
}

void check_fields(std::string_view data) {
  std::string_view text = data.size() > 1 ? data.substr(1) : data;
  uint32_t a = 0;
  uint32_t b = 0;
  std::string_view before = text;
  if (hex_take_number(text, a) && before.size() - text.size() > 8) __builtin_trap();
  text = before;
  if (take_address_length(text, a, b) && text.size() > before.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  packet_reader_reset(reader);
  for (size_t i = 0; i < size; ++i) {
    PacketEvent e = packet_read_byte(reader, bytes[i]);
    if (e < PACKET_PENDING || e > PACKET_INTERRUPT) __builtin_trap();
    if (reader.length > GDB_PACKET_MAX) __builtin_trap();
    if (e != PACKET_READY) continue;
    std::string_view data = packet_data(reader);
    check_frame(data);
    check_fields(data);
  }
  return 0;
}
