// The monitor protocol: the byte transactions the host exchanges with the
// monitor program through the mailbox while the user program is stopped.
//
// A transaction is: the command byte (sent with the mark), the request fields,
// the data (reads: from the monitor; writes: from the host), the reply code
// (the command byte again, received with the mark) and the reply fields.
// Multi-byte fields travel least significant byte first. Each function
// returns false when any step fails (a poll timeout, a wrong reply code, a
// data byte with the mark): the caller counts that as "no answer".
#pragma once
#include <cstdint>

enum MonitorCommand : uint8_t {
  MON_RUN = 0x01,
  MON_IDENTIFY = 0x02,
  MON_READ_BYTES = 0x20,
  MON_WRITE_BYTES = 0x21,
  MON_READ_WORDS = 0x22,
  MON_WRITE_WORDS = 0x23,
  MON_READ_LONGS = 0x24,
  MON_WRITE_LONGS = 0x25,
  MON_READ_REGISTER = 0x40,
  MON_WRITE_REGISTER = 0x41,
  MON_RECOVER = 0x50,
};

// Status byte of a memory transaction.
enum MonitorStatus : int16_t {
  MON_NO_ANSWER = -1,
  MON_DONE = 0,
  MON_TIMEOUT = 1,
  MON_VERIFY_FAILED = 2,
  MON_BUS_ERROR = 3,
};

constexpr int MONITOR_IDENT_SIZE = 50;  // CPU byte and 49 bytes of firmware text

// Identification into a 50-byte buffer (zero-filled first).
bool monitor_identify(uint8_t* reply);
bool monitor_run();
bool monitor_recover();

// One memory transaction of `byte_count` bytes (below 65536) in units of
// `unit_size`; the buffer holds the units in host order. Returns the status
// byte (MON_NO_ANSWER when the transaction failed) and the next address.
int16_t monitor_read(uint8_t space, uint32_t address, uint32_t byte_count, int unit_size, void* buffer,
                     uint32_t& next_address);
int16_t monitor_write(uint8_t space, uint32_t address, uint32_t byte_count, int unit_size, const void* buffer,
                      uint16_t verify, uint32_t& next_address);

bool monitor_read_register(uint8_t id, uint32_t& value);
bool monitor_write_register(uint8_t id, uint32_t value);
