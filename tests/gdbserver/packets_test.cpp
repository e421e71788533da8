// The packet layer: the reader's classification of every kind of input, the
// writer's escapes and checksum, and the hexadecimal fields.
#include "gdbserver/packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only bytes that settle something show up here. An input that never completes a packet, such as
// "$m0,4", leaves both fields empty, and a test can tell it from a refused one by the missing
// event.
struct ReadResult {
  std::vector<PacketEvent> events;  // every event other than PACKET_PENDING
  std::string data;                 // the data of the last PACKET_READY
};

ReadResult read_all(const std::string& bytes) {
  // The one reader is shared by all calls, so the reset on the next line is what keeps a half-read
  // packet of one case out of the next.
  static PacketReader reader;  // 16 KB: not on the stack
  packet_reader_reset(reader);
  ReadResult r;
  for (char c : bytes) {
    PacketEvent e = packet_read_byte(reader, static_cast<uint8_t>(c));
    if (e == PACKET_PENDING) continue;
    r.events.push_back(e);
    // The data is copied at the moment of the event, before later bytes go into the same reader.
    // With two packets in the input, the second one's data replaces the first's.
    if (e == PACKET_READY) r.data = std::string(packet_data(reader));
  }
  return r;
}

// "$", the raw bytes as they are, "#" and their right checksum.
std::string with_sum(const std::string& raw) {
  std::string bytes = "$" + raw + "#";
  // The sum covers the bytes as they travel, with escapes and repeats still encoded. Broken
  // content therefore arrives with a good checksum, and the reader has to refuse it for the
  // content itself.
  hex_append_byte(bytes, packet_checksum(raw));
  return bytes;
}

// Goes through the writer, so a case built with it checks the reader and the writer against each
// other, while with_sum spells the bytes out by hand.
std::string framed(const std::string& payload) {
  std::string out;
  packet_frame(payload, out);
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<PacketEvent> events;
  std::string data;
};

// A repeat count is the character's code less 29: the space (32) in "0* " adds 3 copies, giving
// "0000", and "~" (126) adds 97 to the first "x", giving 98. The plain checksums can be worked out
// by hand: "m0,4" is 6D + 30 + 2C + 34 = FD.
TEST(PacketReader, ClassifiesEveryKindOfInput) {
  const std::string big(GDB_PACKET_MAX, 'a');
  const std::string too_big(GDB_PACKET_MAX + 1, 'a');
  const Case cases[] = {
      {"a plain packet", "$g#67", {PACKET_READY}, "g"},
      {"upper-case checksum digits", "$m0,4#FD", {PACKET_READY}, "m0,4"},
      {"an empty packet", "$#00", {PACKET_READY}, ""},
      {"a wrong checksum", "$g#68", {PACKET_BAD_CHECKSUM}, ""},
      {"checksum digits that are no hex", "$g#6z", {PACKET_BAD_CHECKSUM}, ""},
      {"an escape stands for the byte XOR 0x20", with_sum("X}\x03}\x04}]"), {PACKET_READY}, "X#$}"},
      {"escaped $ # } and *", framed("$#}*"), {PACKET_READY}, "$#}*"},
      {"a repeat: 0 and 3 more", with_sum("0* "), {PACKET_READY}, "0000"},
      {"the longest repeat", with_sum("x*~"), {PACKET_READY}, std::string(98, 'x')},
      {"a repeat with nothing before it", with_sum("* "), {PACKET_MALFORMED}, ""},
      {"a repeat count below the printable range", with_sum("0*\x1f"), {PACKET_MALFORMED}, ""},
      {"an escape right before the end", with_sum("a}"), {PACKET_MALFORMED}, ""},
      {"a repeat right before the end", with_sum("a*"), {PACKET_MALFORMED}, ""},
      {"the largest packet", framed(big), {PACKET_READY}, big},
      {"one byte more", framed(too_big), {PACKET_OVERSIZED}, ""},
      {"a damaged checksum wins over the size", "$" + too_big + "#00", {PACKET_BAD_CHECKSUM}, ""},
      {"a new $ cuts the packet short", "$m0,4$g#67", {PACKET_CUT_SHORT, PACKET_READY}, "g"},
      {"no # ever: nothing is complete", "$m0,4", {}, ""},
      {"acknowledgements and the interrupt between packets",
       "+-\x03",
       {PACKET_ACK, PACKET_NAK, PACKET_INTERRUPT},
       ""},
      {"line noise between packets is ignored", "xyz\r\n$g#67", {PACKET_READY}, "g"},
      {"+ and - inside a packet are data", with_sum("+-"), {PACKET_READY}, "+-"},
      {"two packets back to back", "$g#67" + with_sum("?"), {PACKET_READY, PACKET_READY}, "?"},
  };
  for (const Case& c : cases) {
    ReadResult r = read_all(c.bytes);
    EXPECT_EQ(r.events, c.events) << c.what;
    EXPECT_EQ(r.data, c.data) << c.what;
  }
}

// The literal bytes come to exactly GDB_PACKET_MAX and fit; it is the expansion of "*~" that goes
// past the limit. The reader must therefore count decoded bytes as well as received ones.
TEST(PacketReader, RepeatsPastTheLimitAreOversizedWhenTheChecksumHolds) {
  std::string raw(GDB_PACKET_MAX - 1, 'a');
  raw += "a*~";  // 97 more copies: past the limit
  std::string bytes = "$" + raw + "#";
  hex_append_byte(bytes, packet_checksum(raw));
  EXPECT_EQ(read_all(bytes).events, std::vector<PacketEvent>{PACKET_OVERSIZED});
}

// Refused and good packet go through one read_all call, with no reset between them, so the reader
// has to recover by itself. "$m0,4" has no end of its own: the "$" of the good packet cuts it
// short.
TEST(PacketReader, ReadsAgainAfterEveryKindOfRefusal) {
  const std::string refused[] = {"$g#00", with_sum("* "), "$m0,4",
                                 "$" + std::string(GDB_PACKET_MAX + 5, 'a') + "#00"};
  for (const std::string& r : refused) {
    ReadResult result = read_all(r + "$g#67");
    // The text is cut to 16 characters because one of the inputs is longer than the largest packet
    // and would flood the failure message.
    ASSERT_FALSE(result.events.empty()) << r.substr(0, 16);
    EXPECT_EQ(result.events.back(), PACKET_READY) << r.substr(0, 16);
    EXPECT_EQ(result.data, "g") << r.substr(0, 16);
  }
}

// An escaped byte is sent as "}" and the byte XOR 0x20: "$" (24) becomes 04, "#" (23) becomes 03,
// "}" (7D) becomes "]" (5D) and "*" (2A) becomes 0A. The literal for "a$b" is split because
// "\x04b" would be read as one longer hex escape.
TEST(PacketWriter, EscapesTheFramingBytesAndSumsWhatItSends) {
  const struct {
    std::string payload;
    std::string bytes;
  } cases[] = {
      {"OK", "$OK#9a"},
      {"", "$#00"},
      {"a$b", with_sum("a}\x04"
                       "b")},
      {"#", with_sum("}\x03")},
      {"}", with_sum("}]")},
      {"*", with_sum("}\x0a")},
  };
  for (const auto& c : cases) EXPECT_EQ(framed(c.payload), c.bytes) << c.payload;
}

// The zero byte comes first in the text, so the data has to be carried by length on the whole way;
// anything that stops at a zero would return an empty string.
TEST(PacketWriter, EveryByteValueComesBackThroughTheReader) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string bytes = framed(all);
  // The upper bound is every byte escaped to two, plus "$", "#" and the two checksum digits.
  EXPECT_LE(bytes.size(), 2 * all.size() + 4);
  ReadResult r = read_all(bytes);
  EXPECT_EQ(r.events, std::vector<PacketEvent>{PACKET_READY});
  EXPECT_EQ(r.data, all);
}

// On success the digits are taken off the front of the text and the rest stays: "1a2B," gives
// 0x1A2B and leaves ",". On refusal the text must be left as it was, which is why the rest is
// compared in both cases but the value only when the number was good.
TEST(HexFields, NumbersTakeOneToEightDigits) {
  const struct {
    const char* text;
    bool ok;
    uint32_t value;
    const char* rest;
  } cases[] = {
      {"0", true, 0, ""},
      {"1a2B,", true, 0x1A2B, ","},
      {"ffffffff", true, 0xFFFFFFFF, ""},
      {"100000000", false, 0, "100000000"},  // 33 bits: never cut to 32
      {"", false, 0, ""},
      {",4", false, 0, ",4"},
      {"-1", false, 0, "-1"},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    uint32_t value = 0;
    EXPECT_EQ(hex_take_number(text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(HexFields, AddressAndLengthNeedBothAndTheComma) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"400,20", true}, {"400", false}, {"400,", false}, {",20", false}, {"400;20", false}};
  for (const auto& c : cases) {
    std::string_view text = c.text;
    uint32_t address = 0;
    uint32_t length = 0;
    EXPECT_EQ(take_address_length(text, address, length), c.ok) << c.text;
  }
}

// The text must be exactly twice as long as the byte count: for 2 bytes, 3 digits are too few and
// 6 too many.
TEST(HexFields, BytesNeedExactlyTwoDigitsEach) {
  uint8_t bytes[2] = {};
  EXPECT_TRUE(hex_to_bytes("48e7", bytes, 2));
  EXPECT_EQ(bytes[0], 0x48);
  EXPECT_EQ(bytes[1], 0xE7);
  EXPECT_FALSE(hex_to_bytes("48e", bytes, 2));
  EXPECT_FALSE(hex_to_bytes("48e7aa", bytes, 2));
  EXPECT_FALSE(hex_to_bytes("4xe7", bytes, 2));
  std::string out;
  // The two writers differ in width: the first pads to eight digits, the second drops leading
  // zeros. Both append, hence the clear between them.
  hex_append_u32(out, 0x0007FFF0);
  EXPECT_EQ(out, "0007fff0");
  out.clear();
  hex_append_number(out, 0x458);
  EXPECT_EQ(out, "458");
}

// The same string is used for all three calls without a clear, so error_reply has to replace what
// it held.
TEST(ErrorReply, TwoDecimalDigits) {
  std::string reply;
  error_reply(reply, 30);
  EXPECT_EQ(reply, "E30");
  error_reply(reply, 1);
  EXPECT_EQ(reply, "E01");
  error_reply(reply, 140);
  EXPECT_EQ(reply, "E02");  // out of range: "not possible now"
}

}  // namespace
