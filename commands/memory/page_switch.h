// Reaching the target's own memory behind pages that the map serves from
// emulation memory: the pages of one side of a MOVE or COMPARE are switched
// to target memory (US) for the moment of an access and switched back
// afterwards. A chunk of 4096 bytes touches at most two pages.
#pragma once
#include <array>
#include <cstdint>

constexpr int SAVED_PAGES_MAX = 2;

struct SavedPage {
  uint8_t space = 0;
  uint32_t page_address = 0;  // bits 0-11 clear
  uint8_t attribute = 0;      // as it was before the switch
};

struct SavedPageTable {
  std::array<SavedPage, SAVED_PAGES_MAX> page{};
  int count = 0;
};

extern SavedPageTable saved_pages;

// Records the pages of [address, address + byte_count) in `space` (at most
// two) with their attribute and sets them to US; their block stays.
void pages_to_target(uint8_t space, uint32_t address, uint32_t byte_count);
// Sets each recorded page back to its recorded attribute and empties the table.
void pages_restore();
// True when every page of the range has RO or RW in `space`; otherwise
// error -57 at the first page that has not.
bool pages_are_emulation(uint8_t space, uint32_t address, uint32_t byte_count);
