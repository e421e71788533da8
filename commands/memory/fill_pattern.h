// The pattern buffer of FILL: as many whole copies of the pattern as fit in
// 4096 bytes, so every chunk written from it starts on a pattern boundary.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t FILL_BUFFER_BYTES = 4096;
using FillBuffer = std::array<uint8_t, FILL_BUFFER_BYTES>;

// Fills `buffer` with copies of the pattern (1..32 bytes): 4096 / length
// whole copies, or, when the range is shorter than that, copies up to
// `range_length` bytes (the last one may be cut). Returns the bytes of the
// buffer in use, which is the chunk size of the writes.
size_t build_fill_buffer(const uint8_t* pattern, size_t pattern_length, uint32_t range_length,
                         FillBuffer& buffer);
