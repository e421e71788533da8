// Joining consecutive S1/S2/S3 data records into longer records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The most data bytes one joined record carries.
constexpr uint16_t MAX_JOINED_BYTES = 240;

// The data record being built: contiguous bytes from start, kept as upper-case
// hexadecimal text, two characters per byte.
struct PendingRecord {
  uint32_t start = 0;
  uint16_t count = 0;
  std::array<char, 2 * MAX_JOINED_BYTES> data;
};

// A line is an S-record when it begins with "S" and holds no blank.
bool is_srecord_line(std::string_view line);

// Handles one S-record line, appending whatever becomes final to out (each line
// ends in a line feed). A well-formed S1/S2/S3 record is joined to the pending
// record when it continues it; every other S line writes the pending record out
// and is then copied unchanged. A data record that is malformed or whose
// checksum is wrong is also copied unchanged, so that the loader still sees the
// fault instead of a record that was given a fresh, valid checksum.
void join_srecord(PendingRecord& pending, std::string_view line, std::string& out);

// Writes the pending record (if it holds any bytes) to out and empties it. The
// record type follows the end address: S1 below 10000H, S2 below 1000000H,
// S3 above.
void flush_pending(PendingRecord& pending, std::string& out);
