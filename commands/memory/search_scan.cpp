/*
 * Slides the pattern over one chunk and collects hit offsets relative to the chunk's start; the
 * caller adds its own position and resumes at the returned offset.
 */
#include "commands/memory/search_scan.h"

#include <cstring>

size_t scan_search_chunk(const uint8_t* chunk, size_t chunk_length, const uint8_t* pattern,
                         size_t pattern_length, int unit_size, bool dismatch, std::vector<uint32_t>& hits) {
  hits.clear();
  size_t position = 0;
  // A unit of 0 would keep the loop in place, so the chunk counts as done without hits.
  if (pattern_length == 0 || unit_size <= 0) return chunk_length;
  while (position + pattern_length <= chunk_length) {
    bool match = std::memcmp(chunk + position, pattern, pattern_length) == 0;
    if (!dismatch) {
      if (match) hits.push_back(static_cast<uint32_t>(position));
      position += static_cast<size_t>(unit_size);
    } else if (match) {
      position += pattern_length;
    } else {
      hits.push_back(static_cast<uint32_t>(position));
      position += static_cast<size_t>(unit_size);
    }
  }
  return position;
}
