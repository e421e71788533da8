/*
 * Serves the client's memory reads and writes in data space through one shared buffer. A read
 * fills it from the target and appends it to the reply as hex; both write forms decode into it,
 * then leave the transfer and the reply to write_bytes.
 */
#include "gdbserver/gdb_memory.h"

#include <array>
#include <cstdint>

#include "gdbserver/gdb_errors.h"
#include "shell/address.h"
#include "target/target_access.h"

namespace {

std::array<uint8_t, GDB_MEMORY_CHUNK> buffer;

// A write's bytes, already decoded into the buffer.
void write_bytes(uint32_t address, size_t length, std::string& reply) {
  // A write of length 0 skips the target and answers OK; a partial write is an error.
  if (length > 0 && write_memory(SPACE_D, address, static_cast<uint32_t>(length), 1, buffer.data(), true,
                                 false) != length) {
    return pending_error_reply(reply);
  }
  reply = "OK";
}

}  // namespace

void gdb_read_memory(std::string_view args, std::string& reply) {
  uint32_t address = 0;
  uint32_t length = 0;
  if (!take_address_length(args, address, length) || !args.empty()) return error_reply(reply, GDB_E_REQUEST);
  // A read longer than the buffer is shortened, whereas the writes refuse such a length.
  if (length > buffer.size()) length = static_cast<uint32_t>(buffer.size());
  uint32_t done = length == 0 ? 0 : read_memory(SPACE_D, address, length, 1, buffer.data(), false);
  // Only a read that got nothing fails: 10 bytes out of 16 are sent as 10.
  if (done == 0 && length > 0) return pending_error_reply(reply);
  reply.clear();
  hex_append_bytes(reply, buffer.data(), done);
}

void gdb_write_memory_hex(std::string_view args, std::string& reply) {
  uint32_t address = 0;
  uint32_t length = 0;
  // The length test must come before hex_to_bytes, which fills the buffer.
  if (!take_address_length(args, address, length) || !take_char(args, ':') || length > buffer.size() ||
      !hex_to_bytes(args, buffer.data(), length)) {
    return error_reply(reply, GDB_E_REQUEST);
  }
  write_bytes(address, length, reply);
}

void gdb_write_memory_binary(std::string_view args, std::string& reply) {
  uint32_t address = 0;
  uint32_t length = 0;
  if (!take_address_length(args, address, length) || !take_char(args, ':') || length > buffer.size() ||
      args.size() != length) {
    return error_reply(reply, GDB_E_REQUEST);
  }
  for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(args[i]);
  write_bytes(address, length, reply);
}
