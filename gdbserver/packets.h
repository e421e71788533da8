// The framing of the GDB remote serial protocol: a packet is "$", its data,
// "#" and two hexadecimal digits of the modulo-256 sum of the data bytes.
// Outside packets the client sends the acknowledgements "+" and "-" and the
// interrupt byte 0x03.
//
// The data of a packet may hold binary bytes: "}" followed by a byte stands
// for that byte XOR 0x20, and "x*n" stands for x repeated n - 29 more times
// (run-length encoding). The reader undoes both, though a client is not
// required to send repeats; the writer escapes every byte that the reader
// would take for framing ($, #, } and *) and never makes repeats, so both
// directions share one escape set (packet_needs_escape) and one checksum.
//
// The reader takes the client's bytes one at a time and never fails: it only
// classifies what it saw (a good packet, a bad checksum, an oversized or a
// malformed packet, an acknowledgement, an interrupt) and leaves the answer to
// the session. It holds at most GDB_PACKET_MAX decoded bytes whatever the
// client sends; a longer packet is read to its end and reported oversized.
//
// The number readers below take at most 8 hexadecimal digits, so no value
// from the client is ever wider than 32 bits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most data bytes of one packet, announced to the client as PacketSize.
constexpr size_t GDB_PACKET_MAX = 16384;

constexpr uint8_t PACKET_START = '$';
constexpr uint8_t PACKET_END = '#';
constexpr uint8_t PACKET_ESCAPE = '}';
constexpr uint8_t PACKET_REPEAT = '*';
constexpr uint8_t PACKET_ESCAPE_XOR = 0x20;
constexpr uint8_t PACKET_ACK_BYTE = '+';
constexpr uint8_t PACKET_NAK_BYTE = '-';
constexpr uint8_t PACKET_INTERRUPT_BYTE = 0x03;
// A repeat count byte n stands for n - 29 more copies; "#" and "$" can never
// be counts, so the longest useful run adds 97 copies ('~').
constexpr uint8_t PACKET_REPEAT_BIAS = 29;
constexpr uint8_t PACKET_REPEAT_MIN = ' ';  // 3 more copies
constexpr uint8_t PACKET_REPEAT_MAX = '~';  // 97 more copies

// What one byte completed.
enum PacketEvent : int16_t {
  PACKET_PENDING = 0,   // nothing complete yet (also: a stray byte between packets)
  PACKET_READY,         // a packet with a good checksum; packet_data gives it decoded
  PACKET_BAD_CHECKSUM,  // the checksum differs or is not two hex digits: ask again ("-")
  PACKET_CUT_SHORT,     // a "$" came before the "#" of the packet in progress, which is dropped
  PACKET_OVERSIZED,     // more than GDB_PACKET_MAX decoded bytes: refused, not asked again
  PACKET_MALFORMED,     // "}" right before "#", a repeat with nothing before it or a bad count
  PACKET_ACK,           // "+" between packets
  PACKET_NAK,           // "-" between packets: send the last packet again
  PACKET_INTERRUPT,     // 0x03 between packets
};

enum PacketStage : uint8_t { STAGE_IDLE = 0, STAGE_DATA, STAGE_SUM_HIGH, STAGE_SUM_LOW };

struct PacketReader {
  PacketStage stage = STAGE_IDLE;
  std::array<char, GDB_PACKET_MAX> data{};  // decoded bytes of the packet in progress
  size_t length = 0;
  uint8_t sum = 0;            // of the raw bytes between "$" and "#"
  uint8_t sent_sum = 0;       // the digits after "#"
  bool sum_digits_ok = true;  // both digits after "#" were hexadecimal
  bool escape = false;        // the byte before was "}"
  bool repeat = false;        // the byte before was "*": this one is a count
  bool oversized = false;
  bool malformed = false;
};

void packet_reader_reset(PacketReader& reader);
// Takes one byte from the client.
PacketEvent packet_read_byte(PacketReader& reader, uint8_t byte);
// The decoded data of the packet that PACKET_READY announced.
std::string_view packet_data(const PacketReader& reader);

// The bytes the writer escapes and the reader unescapes.
constexpr bool packet_needs_escape(uint8_t byte) {
  return byte == PACKET_START || byte == PACKET_END || byte == PACKET_ESCAPE || byte == PACKET_REPEAT;
}
// The modulo-256 sum of raw packet bytes.
uint8_t packet_checksum(std::string_view raw);
// Appends "$", the escaped payload, "#" and the checksum: at most
// 2 x payload + 4 bytes.
void packet_frame(std::string_view payload, std::string& out);

// ---- Hexadecimal fields ----

int hex_digit_value(char c);  // 0-15, or -1
void hex_append_bytes(std::string& out, const uint8_t* bytes, size_t count);
void hex_append_byte(std::string& out, uint8_t byte);
// A 32-bit value as 8 digits, most significant first (target order).
void hex_append_u32(std::string& out, uint32_t value);
// A value without leading zeros (at least one digit).
void hex_append_number(std::string& out, uint32_t value);
// Exactly 2 x count digits into `bytes`; false on any other text.
bool hex_to_bytes(std::string_view hex, uint8_t* bytes, size_t count);
// 1 to 8 hex digits at the front of `text`, taken off it; false when there is
// no digit or more than 8.
bool hex_take_number(std::string_view& text, uint32_t& value);
// Takes `c` off the front of `text`; false when it is not there.
bool take_char(std::string_view& text, char c);

// "ADDRESS,LENGTH" at the front of `text` (the m, M, X and qXfer forms), taken
// off it.
bool take_address_length(std::string_view& text, uint32_t& address, uint32_t& length);

// ---- Replies shared by several packets ----

// The error numbers of "Enn" replies: the debugger's own error codes as two
// decimal digits (E52 for -52, a guarded access; E30 for -30, the event
// channels are used up), and these for requests that never reach the target.
constexpr int GDB_E_REQUEST = 1;  // a malformed request
constexpr int GDB_E_STATE = 2;    // not possible now (no such register, annex, ...)

// "E" and the number as two decimal digits (1 to 99; another number gives
// GDB_E_STATE).
void error_reply(std::string& reply, int number);
