/*
 * Repeats a short pattern through a fixed buffer, so that a long range can be written in large
 * chunks.
 */
#include "commands/memory/fill_pattern.h"

size_t build_fill_buffer(const uint8_t* pattern, size_t pattern_length, uint32_t range_length,
                         FillBuffer& buffer) {
  if (pattern_length == 0 || pattern_length > FILL_BUFFER_BYTES) return 0;
  // A 6-byte pattern gives 682 copies, or 4092 bytes.
  size_t used = FILL_BUFFER_BYTES / pattern_length * pattern_length;
  if (range_length < used) used = range_length;
  for (size_t k = 0; k < used; ++k) buffer[k] = pattern[k % pattern_length];
  return used;
}
