// Target memory for the client: "m" reads, "M" (hex) and "X" (binary)
// writes, all through read_memory and write_memory of the target access
// layer, so the memory map, the monitor and the stubs take part as they do
// for DUMP and FILL.
//
// The client's addresses carry no function code: every access is made in
// the data space by the S bit (SD or UD), the space the program's own data
// accesses use. Addresses are 24 bits on the bus: the top byte is ignored,
// as the CPU ignores it. A read longer than one reply holds is cut to
// GDB_MEMORY_CHUNK bytes (the client asks again for the rest); a write must
// bring exactly the bytes it names.
//
// Nothing here prints; the functions build the reply text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "gdbserver/packets.h"

// The most bytes one "m" reply carries (two hex digits each).
constexpr size_t GDB_MEMORY_CHUNK = GDB_PACKET_MAX / 2;

void gdb_read_memory(std::string_view args, std::string& reply);
void gdb_write_memory_hex(std::string_view args, std::string& reply);
void gdb_write_memory_binary(std::string_view args, std::string& reply);
