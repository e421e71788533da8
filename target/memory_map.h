// The memory map: the host's copy of the board's map RAM (4096 pages of 4 KB
// in each of the four address spaces), the allocation of the board's 4 KB
// emulation-memory blocks, the memory-size probe, and the set and show logic
// of the MAP command.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum PageAttribute : uint8_t {
  ATTR_RO = 0,  // emulation memory, read only
  ATTR_NO = 1,  // no memory: guarded
  ATTR_RW = 2,  // emulation memory, read and write
  ATTR_US = 3,  // the target's own memory
};

constexpr int MAP_PAGES = 4096;
constexpr int MAP_BLOCKS = 128;
constexpr uint32_t MAP_PAGE_SIZE = 0x1000;

// Entry bits of the map copy.
constexpr uint16_t MAP_ENTRY_BLOCK_MASK = 0x7F00;
constexpr int MAP_ENTRY_BLOCK_SHIFT = 8;
constexpr uint16_t MAP_ENTRY_HAS_BLOCK = 0x8000;

struct MemoryMap {
  std::array<uint16_t, MAP_PAGES> entry{};  // attributes per space, block, has-block
  std::array<bool, MAP_BLOCKS> block_used{};
  int16_t max_block = -1;   // highest usable block, -1 with no emulation memory
  int16_t last_block = -1;  // the block handed out last
};

extern MemoryMap memory_map;

// The start-up step: size probe, then every page US in every space.
void map_init();
// Attribute of the page of `address` in `space` (1, 2, 5 or 6) and the last
// address of the run of pages from it with the same attribute. False (error
// -71 formatted) for any other space.
bool map_lookup(uint8_t space, uint32_t address, uint8_t& attribute, uint32_t& last_address);
// The same, but the run is followed no further than the page holding
// `last_wanted`: a run that goes on past it gives that page's last address.
// (A transfer asks only as far as it goes.)
bool map_lookup_until(uint8_t space, uint32_t address, uint32_t last_wanted, uint8_t& attribute,
                      uint32_t& last_address);
uint8_t map_get_attr(uint8_t space, uint32_t address);
// One page in one space, board and copy; the page's block is written too and
// allocation is not touched.
void map_set_attr(uint8_t space, uint32_t address, uint8_t attribute);
// Pages start..end of the spaces the code selects (1, 2, 5, 6, 10 S, 11 U,
// 12 P, 13 D, 0 all). False when a page could not get a block; its address is
// in `failed_page` and the pages before it keep their new attribute.
bool map_set_range(uint8_t space_code, uint32_t start, uint32_t end, uint8_t attribute,
                   uint32_t& failed_page);
int map_free_kbytes();

// The text lines the MAP command shows for [start, end] of the spaces the
// code selects, in the order SP, SD, UP, UD, and the available-size line.
std::vector<std::string> map_show_lines(uint8_t space_code, uint32_t start, uint32_t end);
// The attribute keyword table lookup of MAP: RO, NO, RW, US with their
// minimum abbreviations; -1 when the word is none of them.
int16_t map_attribute_keyword(const char* word);
