// The walk behind a disassembly listing: reads instruction words through a
// caller's reader, disassembles them one instruction after another in count
// mode (N instructions) or range mode (every instruction that starts between
// two addresses), and hands each line to the caller's printer. The command
// that owns the listing supplies target memory, the address text and the
// symbol column; this part knows nothing of them.
#pragma once
#include <cstdint>
#include <string>

#include "asm68k/disassembler.h"

struct ListingLine {
  uint32_t address;       // target address of the instruction (24-bit)
  const uint16_t* words;  // the words in hand, from the instruction's first
  uint16_t in_hand;       // how many of them there are (1 to 5)
  uint16_t length;        // the instruction's length in words
  bool complete;          // length <= in_hand: text is valid
  const char* text;       // the instruction text ("****" when unknown)
};

struct ListingIo {
  // Reads up to `count` words at `address` of `space` into `buffer`; returns
  // how many were read (fewer than asked after a failure the reader records).
  uint16_t (*read_words)(void* context, uint16_t space, uint32_t address, uint16_t count, uint16_t* buffer);
  // Shows one instruction line; returns 0 when the user stopped the listing.
  int16_t (*show_line)(void* context, const ListingLine& line);
  void* context;
};

enum ListingResult : int16_t {
  LISTING_DONE = 1,         // listed everything asked for
  LISTING_READ_FAILED = 0,  // a read came back short: the reader's error is pending
  LISTING_STOPPED = 2,      // the user stopped the listing
};

// Count mode: `count` instructions from `address`. `next` receives the
// address after the last instruction shown (24-bit), which a command keeps
// as its remembered position.
ListingResult list_count(const ListingIo& io, uint16_t space, uint32_t address, uint32_t count,
                         uint16_t processor, uint32_t* next);

// Range mode: every instruction starting from `start` up to and including
// the word at `end` (end >= start). An instruction that runs past the words
// read shows only those words.
ListingResult list_range(const ListingIo& io, uint16_t space, uint32_t start, uint32_t end,
                         uint16_t processor, uint32_t* next);

// The word columns of an instruction line: each word in hand of the
// instruction as "%04X" and four blanks per missing word up to five columns
// (for a complete instruction), or only the words in hand (incomplete).
std::string format_listing_words(const ListingLine& line);
// The same into `out`, which has room for MAX_LISTING_WORDS_TEXT characters
// and a terminating NUL; returns the number of characters.
constexpr size_t MAX_LISTING_WORDS_TEXT = 4 * MAX_INSTRUCTION_WORDS;
size_t format_listing_words(const ListingLine& line, char* out);
