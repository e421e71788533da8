// Monitor transactions over the mailbox.
#include "target/monitor.h"

#include <bit>
#include <cstring>

#include "target/board.h"

namespace {

// Carries out monitor commands as byte exchanges through the mailbox. Each function sends a
// command and any request fields, moves the data if there is some, and then checks the reply with
// expect_reply or finish_memory. The order of the sends and receives is the protocol itself, so
// steps cannot be swapped, and the first one that fails ends the function. Numeric fields pass
// through put_le and get_le, while memory data is reordered only on big-endian hosts.
void put_le(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get_le(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  // The cast comes first because a byte promotes to a signed int, where a shift by 24 could reach
  // the sign bit.
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

// Reverses each unit in place: the host buffer keeps units in host order,
// the wire carries each unit least significant byte first.
void units_to_wire(uint8_t* bytes, uint32_t count, int unit_size) {
  if constexpr (std::endian::native == std::endian::big) {
    if (unit_size == 1) return;
    // Only whole units are reversed; with 7 bytes in units of 4, the last 3 stay as they are.
    for (uint32_t i = 0; i + unit_size <= count; i += unit_size)
      for (int a = 0, b = unit_size - 1; a < b; ++a, --b) std::swap(bytes[i + a], bytes[i + b]);
  } else {
    (void)bytes;
    (void)count;
    (void)unit_size;
  }
}

bool expect_reply(uint8_t code) {
  uint8_t reply = 0;
  return mb_receive_code(reply) && reply == code;
}

uint8_t read_code(int unit_size) {
  return unit_size == 4 ? MON_READ_LONGS : unit_size == 2 ? MON_READ_WORDS : MON_READ_BYTES;
}

// Ends both reads and writes: the reply code, a status byte, then a four-byte address. On failure
// next_address keeps the value the caller gave it.
int16_t finish_memory(uint8_t code, uint32_t& next_address) {
  if (!expect_reply(code)) return MON_NO_ANSWER;
  uint8_t fields[5];
  if (!mb_receive(fields, 5)) return MON_NO_ANSWER;
  next_address = get_le(fields + 1, 4);
  return fields[0];
}

}  // namespace

bool monitor_identify(uint8_t* reply) {
  std::memset(reply, 0, MONITOR_IDENT_SIZE);
  if (!mb_send_command(MON_IDENTIFY) || !expect_reply(MON_IDENTIFY)) return false;
  if (!mb_receive(reply, MONITOR_IDENT_SIZE)) return false;
  // The text ends at its first zero byte; whatever follows is not text.
  uint8_t* end = static_cast<uint8_t*>(std::memchr(reply + 1, 0, MONITOR_IDENT_SIZE - 1));
  if (end) std::memset(end, 0, reply + MONITOR_IDENT_SIZE - end);
  // Guarantees termination even when no zero arrived, so at most 48 characters of text remain.
  reply[MONITOR_IDENT_SIZE - 1] = 0;
  return true;
}

bool monitor_run() { return mb_send_command(MON_RUN) && expect_reply(MON_RUN); }

bool monitor_recover() { return mb_send_command(MON_RECOVER) && expect_reply(MON_RECOVER); }

int16_t monitor_read(uint8_t space, uint32_t address, uint32_t byte_count, int unit_size, void* buffer,
                     uint32_t& next_address) {
  uint8_t code = read_code(unit_size);
  uint8_t request[9];
  request[0] = space;
  put_le(request + 1, address, 4);
  put_le(request + 5, byte_count, 4);
  // Set before anything can fail, so a failed transaction reports the start address.
  next_address = address;
  if (!mb_send_command(code) || !mb_send(request, sizeof request)) return MON_NO_ANSWER;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (!mb_receive(bytes, byte_count)) return MON_NO_ANSWER;
  // Converted before the status is read, so the buffer is in host order whatever status follows.
  units_to_wire(bytes, byte_count, unit_size);
  return finish_memory(code, next_address);
}

int16_t monitor_write(uint8_t space, uint32_t address, uint32_t byte_count, int unit_size, const void* buffer,
                      uint16_t verify, uint32_t& next_address) {
  // Each write code is one above its read code: words are 0x22 to read and 0x23 to write.
  uint8_t code = static_cast<uint8_t>(read_code(unit_size) + 1);
  uint8_t request[11];
  request[0] = space;
  put_le(request + 1, address, 4);
  put_le(request + 5, byte_count, 4);
  put_le(request + 9, verify, 2);
  next_address = address;
  if (!mb_send_command(code) || !mb_send(request, sizeof request)) return MON_NO_ANSWER;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  if constexpr (std::endian::native == std::endian::big) {
    // Send a reordered copy, unit by unit, so the caller's buffer stays as it was.
    for (uint32_t i = 0; i < byte_count; i += unit_size) {
      // Units are at most 4 bytes, and byte_count must be a multiple of unit_size because the copy
      // takes whole units.
      uint8_t unit[4];
      std::memcpy(unit, bytes + i, unit_size);
      units_to_wire(unit, unit_size, unit_size);
      if (!mb_send(unit, unit_size)) return MON_NO_ANSWER;
    }
  } else {
    if (!mb_send(bytes, byte_count)) return MON_NO_ANSWER;
  }
  return finish_memory(code, next_address);
}

bool monitor_read_register(uint8_t id, uint32_t& value) {
  if (!mb_send_command(MON_READ_REGISTER) || !mb_send(&id, 1) || !expect_reply(MON_READ_REGISTER))
    return false;
  uint8_t field[4];
  if (!mb_receive(field, 4)) return false;
  // Assigned only once all four bytes are in, so a failure leaves value untouched.
  value = get_le(field, 4);
  return true;
}

bool monitor_write_register(uint8_t id, uint32_t value) {
  uint8_t request[5];
  request[0] = id;
  put_le(request + 1, value, 4);
  return mb_send_command(MON_WRITE_REGISTER) && mb_send(request, sizeof request) &&
         expect_reply(MON_WRITE_REGISTER);
}
