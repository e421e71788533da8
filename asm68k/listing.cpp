/*
 * Walks target memory one instruction at a time and hands each disassembled line to the caller's
 * printer. list_count reads afresh for each instruction, while list_range reads blocks of words
 * and steps through them. Both pass the words to show, which calls disassemble and the printer and
 * gives back the length that moves the address on. *next is updated after each line, before the
 * stop and failure checks, so it holds the address to resume from whichever way the walk ends.
 */
#include "asm68k/listing.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint16_t RANGE_CHUNK = 512;

// Disassembles the instruction at words[0] with `in_hand` words available
// (the rest read as zero) and shows it. Returns 0 when the user stopped.
int16_t show(const ListingIo& io, uint32_t address, const uint16_t* words, uint16_t in_hand,
             uint16_t processor, uint16_t* length) {
  uint16_t buffer[MAX_INSTRUCTION_WORDS] = {0, 0, 0, 0, 0};
  for (uint16_t i = 0; i < in_hand && i < MAX_INSTRUCTION_WORDS; ++i) buffer[i] = words[i];
  char text[MAX_ASM_TEXT + 1] = "";
  uint16_t n = 1;
  disassemble(address, buffer, text, n, processor);
  // A length of 0, which an unknown processor id gives, becomes 1 so that the walks still move
  // forward; list_range would otherwise stay on the same word.
  if (n == 0) n = 1;
  *length = n;
  ListingLine line{address, words, in_hand, n, n <= in_hand, text};
  return io.show_line(io.context, line);
}

}  // namespace

ListingResult list_count(const ListingIo& io, uint16_t space, uint32_t address, uint32_t count,
                         uint16_t processor, uint32_t* next) {
  address &= ADDRESS_MASK;
  *next = address;
  for (uint32_t k = 0; k < count; ++k) {
    uint16_t words[MAX_INSTRUCTION_WORDS];
    uint16_t got = io.read_words(io.context, space, address, MAX_INSTRUCTION_WORDS, words);
    // A short read is not yet a failure: the instruction is shown first, and only a length beyond
    // the words obtained ends the walk.
    if (got == 0) return LISTING_READ_FAILED;
    uint16_t length;
    int16_t more = show(io, address, words, got, processor, &length);
    *next = (address + 2u * length) & ADDRESS_MASK;
    if (!more) return LISTING_STOPPED;
    if (length > got) return LISTING_READ_FAILED;
    address = *next;
  }
  return LISTING_DONE;
}

ListingResult list_range(const ListingIo& io, uint16_t space, uint32_t start, uint32_t end,
                         uint16_t processor, uint32_t* next) {
  start &= ADDRESS_MASK;
  end &= ADDRESS_MASK;
  *next = start;
  if (end < start) return LISTING_DONE;
  // From 0x1000 to 0x1004 this gives 6 / 2 = 3 words; equal bounds give 1.
  uint32_t left = (end - start + 2) / 2;  // the word at `end` is included
  uint32_t address = start;
  std::vector<uint16_t> chunk(RANGE_CHUNK);
  while (left > 0) {
    const bool last = left <= RANGE_CHUNK;
    const uint16_t ask = last ? static_cast<uint16_t>(left) : RANGE_CHUNK;
    // Away from the end a full instruction must be in hand; at the end
    // whatever is left is shown.
    const uint16_t need = last ? 1 : MAX_INSTRUCTION_WORDS;
    uint16_t got = io.read_words(io.context, space, address, ask, chunk.data());
    uint16_t used = 0;
    while (got - used >= need && got - used > 0) {
      uint16_t in_hand = static_cast<uint16_t>(got - used);
      if (in_hand > MAX_INSTRUCTION_WORDS) in_hand = MAX_INSTRUCTION_WORDS;
      uint32_t at = (address + 2u * used) & ADDRESS_MASK;
      uint16_t length;
      int16_t more = show(io, at, chunk.data() + used, in_hand, processor, &length);
      *next = (at + 2u * length) & ADDRESS_MASK;
      if (!more) return LISTING_STOPPED;
      if (length > in_hand) break;
      used = static_cast<uint16_t>(used + length);
    }
    if (got < ask) return LISTING_READ_FAILED;
    if (last) break;
    // Only consumed words are counted off, so up to four left over are read again at the head of
    // the next block: with 510 of 512 used, the next read starts at the last 2.
    left -= used;
    address = (address + 2u * used) & ADDRESS_MASK;
  }
  return LISTING_DONE;
}

size_t format_listing_words(const ListingLine& line, char* out) {
  static constexpr char digits[] = "0123456789ABCDEF";
  size_t n = 0;
  const uint16_t shown = line.complete ? line.length : line.in_hand;
  for (uint16_t i = 0; i < shown && i < MAX_INSTRUCTION_WORDS; ++i) {
    const uint16_t w = line.words[i];
    out[n++] = digits[w >> 12];
    out[n++] = digits[(w >> 8) & 0xF];
    out[n++] = digits[(w >> 4) & 0xF];
    out[n++] = digits[w & 0xF];
  }
  // Blanks bring a complete line to 20 characters: two words give 8 digits and 12 blanks.
  if (line.complete)
    for (; n < MAX_LISTING_WORDS_TEXT; ++n) out[n] = ' ';
  out[n] = '\0';
  return n;
}

std::string format_listing_words(const ListingLine& line) {
  char out[MAX_LISTING_WORDS_TEXT + 1];
  const size_t n = format_listing_words(line, out);
  return std::string(out, n);
}
