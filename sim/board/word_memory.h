// Memory the emulation CPU reaches on the per-cycle path (emulation memory,
// the target's RAM and ROM): bytes in target order (big-endian), held in
// 16-bit words.
//
// The per-cycle path reads and writes whole stored words (StoredWord). A
// byte-typed store may alias any object, so after one the compiler would
// reload every CPU register it holds; a StoredWord store it knows cannot
// touch them. Everything else (the monitor, the target model,
// the slow routing) goes byte by byte, as any object may be accessed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// One stored word, in a struct of its own type: a store through a plain
// uint16_t pointer could still alias the CPU's 16-bit registers.
struct StoredWord {
  uint16_t v;
};

// The words live in memory of their own from calloc, so that a large
// memory filled with zero costs nothing until it is used: the system hands
// out such memory zeroed and maps each page at its first touch.
struct WordMemory {
  StoredWord* words = nullptr;
  size_t bytes = 0;

  WordMemory() = default;
  WordMemory(const WordMemory& other) { *this = other; }
  WordMemory(WordMemory&& other) noexcept { swap(other); }
  WordMemory& operator=(const WordMemory& other) {
    if (this != &other) {
      take(other.bytes);
      if (other.bytes) std::memcpy(words, other.words, stored_bytes());
    }
    return *this;
  }
  WordMemory& operator=(WordMemory&& other) noexcept {
    swap(other);
    return *this;
  }
  ~WordMemory() { std::free(words); }

  void assign(size_t count, uint8_t fill) {
    take(count);
    if (fill != 0) std::memset(words, fill, stored_bytes());
  }
  size_t size() const { return bytes; }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words); }
  uint8_t& operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }

 private:
  size_t stored_bytes() const { return (bytes + 1) / 2 * sizeof(StoredWord); }
  // `count` bytes of zero in place of the old words.
  void take(size_t count) {
    std::free(words);
    words = nullptr;
    bytes = count;
    if (count == 0) return;
    words = static_cast<StoredWord*>(std::calloc((count + 1) / 2, sizeof(StoredWord)));
    if (words == nullptr) throw std::bad_alloc();
  }
  void swap(WordMemory& other) noexcept {
    std::swap(words, other.words);
    std::swap(bytes, other.bytes);
  }
};

// A stored word (two bytes in target order) as the bus sees it, and back.
inline uint16_t bus_word(uint16_t stored) {
  if constexpr (std::endian::native == std::endian::little)
    return __builtin_bswap16(stored);
  else
    return stored;
}

// Bus lanes (bit 1 the even byte, data bits 8-15; bit 0 the odd byte) as a
// mask of the stored word.
inline uint16_t stored_lane_mask(unsigned lanes) {
  return bus_word(static_cast<uint16_t>(((lanes & 2) ? 0xFF00u : 0u) | ((lanes & 1) ? 0x00FFu : 0u)));
}

// Writes the strobed bytes of `data` into a stored word.
inline void store_lanes(StoredWord& stored, unsigned lanes, uint16_t data) {
  const uint16_t mask = stored_lane_mask(lanes);
  stored.v = static_cast<uint16_t>((stored.v & ~mask) | (bus_word(data) & mask));
}
