/*
 * Switches pages of the map to target memory around one access and puts them back, with
 * saved_pages holding the old attributes in between. The caller runs pages_to_target, makes its
 * access and then calls pages_restore, which must come before the attributes can be relied on
 * again. pages_are_emulation only reads the map and leaves the table alone.
 */
#include "commands/memory/page_switch.h"

#include "commands/memory/command_words.h"
#include "shell/errors.h"
#include "target/memory_map.h"

SavedPageTable saved_pages;

namespace {
constexpr uint32_t PAGE_MASK = ~(MAP_PAGE_SIZE - 1) & 0xFFFFFF;
}

void pages_to_target(uint8_t space, uint32_t address, uint32_t byte_count) {
  // Pages still switched from an earlier access go back first, so that no
  // page is ever left on target memory.
  if (saved_pages.count > 0) pages_restore();
  if (byte_count == 0) return;
  uint32_t first = address & PAGE_MASK;
  // The -1 makes this the page of the last byte: 0x20 bytes at 0x1FF0 end at 0x200F, so pages
  // 0x1000 and 0x2000 are switched.
  uint32_t last = (address + byte_count - 1) & PAGE_MASK;
  for (uint32_t page = first; saved_pages.count < SAVED_PAGES_MAX; page += MAP_PAGE_SIZE) {
    SavedPage& saved = saved_pages.page[static_cast<size_t>(saved_pages.count++)];
    saved.space = space;
    saved.page_address = page;
    saved.attribute = map_get_attr(space, page);
    map_set_attr(space, page, ATTR_US);
    if (page == last) break;
  }
}

void pages_restore() {
  for (int k = 0; k < saved_pages.count; ++k) {
    const SavedPage& saved = saved_pages.page[static_cast<size_t>(k)];
    map_set_attr(saved.space, saved.page_address, saved.attribute);
  }
  saved_pages.count = 0;
}

bool pages_are_emulation(uint8_t space, uint32_t address, uint32_t byte_count) {
  if (byte_count == 0) return true;
  uint32_t first = (address & 0xFFFFFF) >> 12;
  uint32_t last = ((address & 0xFFFFFF) + byte_count - 1) >> 12;
  // A range running past the 24-bit space, such as 0x1000 bytes at 0xFFF800, is checked up to page
  // 0xFFF.
  if (last > 0xFFF) last = 0xFFF;
  for (uint32_t page = first; page <= last; ++page) {
    uint8_t attribute = map_get_attr(space, page << 12);
    if (attribute != ATTR_RO && attribute != ATTR_RW) {
      format_error_address(ERR_NO_EMULATION, page << 12, space);
      return false;
    }
  }
  return true;
}
