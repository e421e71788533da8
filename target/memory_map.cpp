// The memory map: copy, block allocation, probe and the MAP set/show logic.
#include "target/memory_map.h"

#include <cstdio>

#include "shell/address.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "target/board.h"
#include "target/target_access.h"

// Keeps a host-side table of page attributes and block numbers, and writes each change through to
// the board's map RAM. Start-up has to come first: map_init sizes the emulation memory by probing
// it, which sets max_block, the limit for every later allocation. Changes go through
// set_entry_attr for the table and write_entry for the board, the latter between
// map_update_mode(true) and map_update_mode(false). Lookups and the MAP listing read the table
// alone, so the two copies must be changed together.
MemoryMap memory_map;

namespace {

// The four real spaces in the order the map shows and writes them.
constexpr uint8_t map_spaces[4] = {SPACE_SP, SPACE_SD, SPACE_UP, SPACE_UD};

// Position of a space's attribute in a copy entry (SP bits 0-1 .. UD 6-7),
// -1 for a space that has none.
int attr_shift(uint8_t space) {
  switch (space) {
    case SPACE_SP: return 0;
    case SPACE_SD: return 2;
    case SPACE_UP: return 4;
    case SPACE_UD: return 6;
    // Callers test for this negative value to reject combined codes before they shift an entry by
    // it.
    default: return -1;
  }
}

// The board's space select in MAPPGH bits 4-5.
uint8_t board_select(uint8_t space) {
  // The board numbers the spaces in the reverse of the entry's order: SP has shift 0 but select 3,
  // UD has shift 6 but select 0.
  switch (space) {
    case SPACE_UD: return 0;
    case SPACE_UP: return 1;
    case SPACE_SD: return 2;
    default: return 3;
  }
}

// Bit mask over map_spaces (bit i = map_spaces[i]) of the spaces a code selects.
unsigned selected_spaces(uint8_t code) {
  switch (code) {
    case SPACE_SP: return 1;
    case SPACE_SD: return 2;
    case SPACE_UP: return 4;
    case SPACE_UD: return 8;
    case SPACE_S: return 1 | 2;
    case SPACE_U: return 4 | 8;
    case SPACE_P: return 1 | 4;
    case SPACE_D: return 2 | 8;
    case SPACE_ANY: return 15;
    default: return 0;
  }
}

// The space must be one of the four real ones, because attr_shift's -1 would be an invalid shift
// count.
uint8_t entry_attr(uint16_t entry, uint8_t space) {
  return static_cast<uint8_t>((entry >> attr_shift(space)) & 3);
}

// The number stays in the entry after the block is freed, so it shows ownership only while
// MAP_ENTRY_HAS_BLOCK is set.
uint8_t entry_block(uint16_t entry) {
  return static_cast<uint8_t>((entry & MAP_ENTRY_BLOCK_MASK) >> MAP_ENTRY_BLOCK_SHIFT);
}

void set_entry_attr(int page, uint8_t space, uint8_t attribute) {
  int shift = attr_shift(space);
  uint16_t& e = memory_map.entry[page];
  // Clears the old two bits before setting the new ones. With entry 0x00FF, setting SD to RW
  // clears 0x0C and sets 0x08, giving 0x00FB.
  e = static_cast<uint16_t>((e & ~(3u << shift)) | ((attribute & 3u) << shift));
}

// One map RAM entry on the board (MAPCTL bit 0 must be set).
void write_entry(int page, uint8_t space, uint8_t attribute, uint8_t block) {
  board_write(ports::MAPPGL, static_cast<uint8_t>(page & 0xFF));
  // Page 0x123 in SD puts 0x23 in MAPPGL and 0x21 here: page bits 8-11 below, select 2 above.
  board_write(ports::MAPPGH, static_cast<uint8_t>(((page >> 8) & 0x0F) | (board_select(space) << 4)));
  if (attribute == ATTR_RO || attribute == ATTR_RW) board_write(ports::MAPBLK, block & 0x7F);
  board_write(ports::MAPATTR, attribute & 3);
}

void map_update_mode(bool on) { board_set_bits(ports::MAPCTL, 0x01, on ? 1 : 0); }

// Tries the block matching the page's low bits, then the one after the last handed out, then the
// lowest free one. It records the block number but leaves MAP_ENTRY_HAS_BLOCK to the caller.
bool allocate_block(int page) {
  MemoryMap& m = memory_map;
  if (m.max_block < 0) return false;
  // Masking cannot give a number above max_block. With 127, page 0x123 prefers block 35; with 47,
  // blocks 16-31 are missed by the mask and are reached only by the scan below.
  int block = page & m.max_block;
  if (m.block_used[block]) {
    block = (m.last_block + 1) & m.max_block;
    if (m.block_used[block]) {
      block = -1;
      for (int b = 0; b <= m.max_block; ++b)
        if (!m.block_used[b]) {
          block = b;
          break;
        }
      if (block < 0) return false;
    }
  }
  m.block_used[block] = true;
  m.last_block = static_cast<int16_t>(block);
  uint16_t& e = m.entry[page];
  e = static_cast<uint16_t>((e & ~MAP_ENTRY_BLOCK_MASK) | (block << MAP_ENTRY_BLOCK_SHIFT));
  return true;
}

// Call this only for a page that has a block; otherwise the stale number in its entry could
// release a block another page owns.
void free_block(int page) {
  uint16_t& e = memory_map.entry[page];
  memory_map.block_used[entry_block(e)] = false;
  e = static_cast<uint16_t>(e & ~MAP_ENTRY_HAS_BLOCK);
}

// The memory-size probe: 64 KB groups of emulation memory answer a pattern
// test at their last word; the first group that does not ends the count.
void probe_memory_size() {
  MemoryMap& m = memory_map;
  m.max_block = -1;
  map_update_mode(true);
  for (int page = 0; page < MAP_BLOCKS; ++page) {
    uint16_t& e = m.entry[page];
    // Page n is mapped to block n, so an SD address in the first 512 KB reaches the block of the
    // same number. These temporary mappings do not set the has-block flag.
    e = static_cast<uint16_t>((e & ~MAP_ENTRY_BLOCK_MASK) | (page << MAP_ENTRY_BLOCK_SHIFT));
    set_entry_attr(page, SPACE_SD, ATTR_RW);
    write_entry(page, SPACE_SD, ATTR_RW, static_cast<uint8_t>(page));
  }
  map_update_mode(false);

  static const uint16_t patterns[] = {0x0000, 0x5555, 0xAAAA, 0xFFFF};
  for (uint32_t n = 0; n < 8; ++n) {
    // Group 0 is tested at 0x00FFFE and group 1 at 0x01FFFE.
    uint32_t address = n * 0x10000 + 0xFFFE;
    uint16_t saved = 0;
    if (read_memory(SPACE_SD, address, 1, 2, &saved, false) != 1) break;
    bool good = true;
    for (uint16_t p : patterns)
      if (write_memory(SPACE_SD, address, 1, 2, &p, true, false) != 1) {
        good = false;
        break;
      }
    if (!good) {
      cpu_reset_pulse();
      clear_timeout();
      break;
    }
    // The original word goes back before the group is counted.
    if (write_memory(SPACE_SD, address, 1, 2, &saved, true, false) != 1) break;
    // Each good group adds 16 blocks of 4 KB: from -1 the first gives 15, and all eight give 127.
    m.max_block = static_cast<int16_t>(m.max_block + 16);
  }
  cpu_reset_pulse();
  clear_timeout();
}

}  // namespace

void map_init() {
  // The reset must come before the probe, which stores its result in max_block.
  memory_map = MemoryMap{};
  probe_memory_size();
  map_update_mode(true);
  for (int page = 0; page < MAP_PAGES; ++page) {
    memory_map.entry[page] = static_cast<uint16_t>(memory_map.entry[page] & ~MAP_ENTRY_HAS_BLOCK);
    // Overwrites the RW mappings the probe left in SD as well as the other spaces.
    for (uint8_t space : {SPACE_SP, SPACE_UP, SPACE_SD, SPACE_UD}) {
      set_entry_attr(page, space, ATTR_US);
      write_entry(page, space, ATTR_US, 0);
    }
  }
  map_update_mode(false);
  memory_map.block_used.fill(false);
  // With -1 here, the "next after last" candidate in allocate_block starts at block 0.
  memory_map.last_block = -1;
}

bool map_lookup(uint8_t space, uint32_t address, uint8_t& attribute, uint32_t& last_address) {
  return map_lookup_until(space, address, 0xFFFFFF, attribute, last_address);
}

bool map_lookup_until(uint8_t space, uint32_t address, uint32_t last_wanted, uint8_t& attribute,
                      uint32_t& last_address) {
  // A combined code such as SPACE_P has no single attribute to follow, so it is refused and the
  // outputs stay unset.
  if (attr_shift(space) < 0) {
    format_error(ERR_INTERNAL);
    return false;
  }
  int page = static_cast<int>((address & 0xFFFFFF) >> 12);
  const int last_page = static_cast<int>((last_wanted & 0xFFFFFF) >> 12);
  attribute = entry_attr(memory_map.entry[page], space);
  int next = page + 1;
  while (next <= last_page && entry_attr(memory_map.entry[next], space) == attribute) ++next;
  // If pages 1-3 are RW and page 4 is US, address 0x001234 gives 0x003FFF. At the top of the map
  // next is 4096, which gives 0xFFFFFF.
  last_address = static_cast<uint32_t>(next) * MAP_PAGE_SIZE - 1;
  return true;
}

uint8_t map_get_attr(uint8_t space, uint32_t address) {
  if (attr_shift(space) < 0) return ATTR_NO;
  return entry_attr(memory_map.entry[(address & 0xFFFFFF) >> 12], space);
}

void map_set_attr(uint8_t space, uint32_t address, uint8_t attribute) {
  if (attr_shift(space) < 0) return;
  int page = static_cast<int>((address & 0xFFFFFF) >> 12);
  set_entry_attr(page, space, attribute);
  map_update_mode(true);
  write_entry(page, space, attribute, entry_block(memory_map.entry[page]));
  map_update_mode(false);
}

bool map_set_range(uint8_t space_code, uint32_t start, uint32_t end, uint8_t attribute,
                   uint32_t& failed_page) {
  unsigned selected = selected_spaces(space_code);
  int first = static_cast<int>((start & 0xFFFFFF) >> 12);
  int last = static_cast<int>((end & 0xFFFFFF) >> 12);
  bool ok = true;
  map_update_mode(true);
  for (int page = first; page <= last; ++page) {
    uint16_t& e = memory_map.entry[page];
    if (attribute == ATTR_NO || attribute == ATTR_US) {
      if (e & MAP_ENTRY_HAS_BLOCK) {
        bool still_used = false;
        for (int i = 0; i < 4; ++i)
          if (!(selected & (1u << i)) && !(entry_attr(e, map_spaces[i]) & 1)) still_used = true;
        if (space_code == SPACE_ANY || !still_used) free_block(page);
      }
    } else {
      // A page that already has a block keeps it, so changing RO to RW stays on the same memory.
      if (!(e & MAP_ENTRY_HAS_BLOCK)) {
        if (!allocate_block(page)) {
          failed_page = static_cast<uint32_t>(page) * MAP_PAGE_SIZE;
          ok = false;
          // Leaving the loop rather than the function lets the update mode still be switched off
          // below.
          break;
        }
        e = static_cast<uint16_t>(e | MAP_ENTRY_HAS_BLOCK);
      }
    }
    for (int i = 0; i < 4; ++i)
      if (selected & (1u << i)) {
        set_entry_attr(page, map_spaces[i], attribute);
        // Runs after any allocation, so the board gets the block number just stored in the entry.
        write_entry(page, map_spaces[i], attribute, entry_block(e));
      }
  }
  map_update_mode(false);
  return ok;
}

int map_free_kbytes() {
  int free_blocks = 0;
  // With max_block -1 the loop does not run and the result is 0; 128 free blocks give 512.
  for (int b = 0; b <= memory_map.max_block; ++b)
    if (!memory_map.block_used[b]) ++free_blocks;
  return 4 * free_blocks;
}

std::vector<std::string> map_show_lines(uint8_t space_code, uint32_t start, uint32_t end) {
  // Indexed by the PageAttribute value, so the order of the texts must follow the enum.
  static const char* const attribute_texts[4] = {" - %06lX = RO\n", " - %06lX = NO\n", " - %06lX = RW\n",
                                                 " - %06lX = US\n"};
  std::vector<std::string> lines;
  // The range widens to whole pages: 0x1234 to 0x2000 is shown as 0x1000 to 0x2FFF.
  start &= 0xFFF000;
  end = (end & 0xFFFFFF) | 0xFFF;
  unsigned selected = selected_spaces(space_code);
  for (int i = 0; i < 4; ++i) {
    if (!(selected & (1u << i))) continue;
    uint8_t space = map_spaces[i];
    uint32_t cur = start;
    while (true) {
      uint8_t attribute = 0;
      uint32_t run_end = 0;
      map_lookup(space, cur, attribute, run_end);
      // map_lookup follows a run to the end of the map, so it is cut at the requested end.
      if (run_end > end) run_end = end;
      char tail[32];
      std::snprintf(tail, sizeof tail, attribute_texts[attribute], static_cast<unsigned long>(run_end));
      std::string line;
      format_address(line, cur, space);
      lines.push_back(line + tail);
      // Testing before cur advances keeps it from stepping past 0xFFFFFF.
      if (run_end >= end) break;
      cur = run_end + 1;
    }
  }
  char size_line[64];
  std::snprintf(size_line, sizeof size_line, "Available Memory Size = %dKbyte(s)\n", map_free_kbytes());
  lines.emplace_back(size_line);
  return lines;
}

int16_t map_attribute_keyword(const char* word) {
  // RO and RW need both letters because they share the first; N and U are enough for the others.
  static const KeywordEntry table[] = {
      {"RO", 2, ATTR_RO}, {"NO", 1, ATTR_NO}, {"RW", 2, ATTR_RW}, {"US", 1, ATTR_US}, {nullptr, 0, -1}};
  return lookup_keyword(word, table);
}
