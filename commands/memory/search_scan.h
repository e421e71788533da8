// The scan of SEARCH over one chunk of memory. A chunk is read with the
// pattern length minus one unit more than the 4096 bytes it stands for, so
// that a pattern lying across the border to the next chunk is still seen
// whole; the next chunk then starts at the first position this one did not
// test, and every position of the range is tested exactly once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t SEARCH_CHUNK_BYTES = 4096;

// Tests the positions of `chunk` (stepping one unit) at which the whole
// pattern lies inside it. Without `dismatch` every matching position is
// added to `hits`; with it every position that does not match is added, and
// a match steps over the whole pattern. Returns the offset of the first
// position not tested.
size_t scan_search_chunk(const uint8_t* chunk, size_t chunk_length, const uint8_t* pattern,
                         size_t pattern_length, int unit_size, bool dismatch, std::vector<uint32_t>& hits);
