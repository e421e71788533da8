#include "language/expanded_memory.h"

#include <cstdio>
#include <cstring>

#include "platform/ems_manager.h"

ExpandedMemory g_ems;
EmsHooks ems_hooks;

namespace {

struct StatusText {
  uint8_t status;
  const char* text;
};

const StatusText STATUS_TEXTS[] = {
    {1, "EMS memory error \n"},
    {2, "EMS not install \n"},
    {3, "Not Enough memory \n"},
    {0x80, "EMM software not execute \n"},
    {0x81, "EMM hardware not execute\n"},
    {0x82, "EMS busy ( ver ? ~ 3.1 only)\n"},
    {0x83, "Can't find handle or Crash handle\n"},
    {0x84, "Bad Function code.\n"},
    {0x85, "EMM handle empty \n"},
    {0x86, "Mapping context restore error\n"},
    {0x87, "Bad memory page\n"},
    {0x88, "Bad unallocate page\n"},
    {0x89, "Bad allocate page at 0\n"},
    {0x8A, "Over the logical page no. or not allocate logical page no.\n"},
    {0x8B, "Over the physical page no."},
    {0x8C, "Can't save page map status.\n"},
    {0x8D, "Duplicate Context Error \n"},
    {0x8E, "Empty Context Stack Error \n"},
    {0x8F, "Undefine Subfunction Code Error \n"},
};

// Reports a failed manager call; returns whether it succeeded.
bool call_ok(uint8_t function, uint8_t status) {
  if (status == 0) return true;
  const char* text = ems_status_text(status);
  if (text && ems_hooks.report) {
    char line[128];
    std::snprintf(line, sizeof line, "EMS : Command = %x ,Status = %x, %s", function, status, text);
    ems_hooks.report(line);
  }
  return false;
}

// The header of the chunk at `offset` of the current block.
uint8_t chunk_state(uint32_t offset) { return g_ems.frame[offset]; }
uint32_t chunk_size(uint32_t offset) {
  uint16_t size = 0;
  std::memcpy(&size, g_ems.frame + offset + 2, sizeof size);
  return size == 0 ? (offset == 0 ? EMS_BLOCK_BYTES : 0) : size;  // 0 only for a whole block
}
void set_chunk(uint32_t offset, uint8_t state, uint32_t size) {
  const uint16_t stored = static_cast<uint16_t>(size);  // 65536 is stored as 0
  g_ems.frame[offset] = state;
  g_ems.frame[offset + 1] = 0;
  std::memcpy(g_ems.frame + offset + 2, &stored, sizeof stored);
}

// Block n, which the frame shows, becomes one free chunk: the state byte of
// every 8-byte unit 0, and size 0 (the whole block) at offset 0.
void clear_block(int n) {
  for (size_t unit = 0; unit < EMS_BLOCK_BYTES; unit += 8) g_ems.frame[unit] = EMS_CHUNK_FREE;
  set_chunk(0, EMS_CHUNK_FREE, EMS_BLOCK_BYTES);
  g_ems.blocks[n].free_hint = 0;
}

// The offset after the chunk at `offset`, or 0 at the end of the block or at
// a size that cannot be right (a damaged block ends the walk there).
uint32_t next_chunk(uint32_t offset) {
  uint32_t size = chunk_size(offset);
  if (size < 8 || size % 8 != 0) return 0;
  uint32_t next = offset + size;
  return next > 0xFFFE ? 0 : next;
}

// The first free chunk at or after the chunk at `offset`, or EMS_BLOCK_FULL.
uint16_t free_chunk_from(uint32_t offset) {
  while (chunk_state(offset) != EMS_CHUNK_FREE) {
    offset = next_chunk(offset);
    if (offset == 0) return EMS_BLOCK_FULL;
  }
  return static_cast<uint16_t>(offset);
}

// Sets up block n: four pages mapped to the frame, the block cleared, the
// mapping saved under its handle.
void set_up_block(int n) {
  EmsBlock& b = g_ems.blocks[n];
  b = EmsBlock{};
  if (!call_ok(EMM_ALLOCATE_PAGES, emm_allocate_pages(EMS_PAGES_PER_BLOCK, &b.handle))) return;
  bool mapped = true;
  for (int page = 0; page < EMS_PAGES_PER_BLOCK && mapped; ++page) {
    mapped = call_ok(EMM_MAP_PAGE,
                     emm_map_page(b.handle, static_cast<uint16_t>(page), static_cast<uint8_t>(page)));
  }
  if (mapped) {
    clear_block(n);
    if (call_ok(EMM_SAVE_PAGE_MAP, emm_save_page_map(b.handle))) {
      b.usable = true;
      return;
    }
  }
  call_ok(EMM_RELEASE_HANDLE, emm_release_handle(b.handle));
  b = EmsBlock{};
}

int first_usable_block() {
  for (int n = 0; n < g_ems.block_count; ++n)
    if (g_ems.blocks[n].usable) return n;
  return -1;
}

// Takes a chunk of `chunk` bytes from the current block, or false.
bool allocate_in_current(uint32_t chunk, uint8_t** address) {
  EmsBlock& b = g_ems.blocks[g_ems.current];
  uint32_t lowest_free = EMS_BLOCK_FULL;  // the first free chunk the walk passes
  for (uint32_t offset = b.free_hint;;) {
    const uint8_t state = chunk_state(offset);
    const uint32_t size = chunk_size(offset);
    if (state == EMS_CHUNK_FREE && size >= chunk) {
      set_chunk(offset, EMS_CHUNK_USED, chunk);
      if (size > chunk) set_chunk(offset + chunk, EMS_CHUNK_FREE, size - chunk);
      b.free_hint = lowest_free != EMS_BLOCK_FULL      ? static_cast<uint16_t>(lowest_free)
                    : offset + chunk < EMS_BLOCK_BYTES ? free_chunk_from(offset + chunk)
                                                       : EMS_BLOCK_FULL;
      *address = g_ems.frame + offset + EMS_CHUNK_HEADER;
      return true;
    }
    if (state == EMS_CHUNK_FREE && lowest_free == EMS_BLOCK_FULL) lowest_free = offset;
    offset = next_chunk(offset);
    if (offset == 0) break;  // the walk would pass the end of the block
  }
  b.free_hint = EMS_BLOCK_FULL;
  return false;
}

}  // namespace

const char* ems_status_text(uint8_t status) {
  for (const StatusText& s : STATUS_TEXTS)
    if (s.status == status) return s.text;
  return nullptr;
}

size_t ems_chunk_size(size_t size) {
  if (size < 8) return 16;
  size_t chunk = (size + EMS_CHUNK_HEADER + 7) / 8 * 8;
  return chunk <= EMS_BLOCK_BYTES ? chunk : 0;
}

bool ems_init() {
  g_ems = ExpandedMemory{};
  if (!emm_present()) return false;
  uint8_t version = 0;
  if (!call_ok(EMM_GET_VERSION, emm_get_version(&version))) return false;
  uint16_t free_pages = 0, total_pages = 0;
  if (!call_ok(EMM_GET_PAGE_COUNTS, emm_get_page_counts(&free_pages, &total_pages))) return false;
  if (free_pages == 0 || total_pages == 0) return false;
  if (free_pages < EMS_PAGES_PER_BLOCK) {
    call_ok(EMM_GET_PAGE_COUNTS, EMS_STATUS_NOT_ENOUGH);
    return false;
  }
  int blocks = free_pages / EMS_PAGES_PER_BLOCK;
  g_ems.block_count = blocks < EMS_BLOCKS_MAX ? blocks : EMS_BLOCKS_MAX;
  if (!call_ok(EMM_GET_PAGE_FRAME, emm_get_page_frame(&g_ems.frame))) {
    g_ems = ExpandedMemory{};
    return false;
  }
  for (int n = 0; n < g_ems.block_count; ++n) set_up_block(n);
  const int first = first_usable_block();
  if (first < 0 || !call_ok(EMM_RESTORE_PAGE_MAP, emm_restore_page_map(g_ems.blocks[first].handle))) {
    ems_release();  // no block to keep the table in
    return false;
  }
  g_ems.current = first;
  g_ems.in_use = true;
  return true;
}

void ems_release() {
  for (int n = 0; n < g_ems.block_count; ++n) {
    EmsBlock& b = g_ems.blocks[n];
    if (!b.usable) continue;
    // Only the current block's mapping is not saved; the others' are taken
    // back first, so that no saved context is left with the manager.
    if (n != g_ems.current) call_ok(EMM_RESTORE_PAGE_MAP, emm_restore_page_map(b.handle));
    call_ok(EMM_RELEASE_HANDLE, emm_release_handle(b.handle));
  }
  g_ems = ExpandedMemory{};
}

bool ems_select_block(int n) {
  if (n < 0 || n >= g_ems.block_count || !g_ems.blocks[n].usable) return false;
  if (n == g_ems.current) return true;
  const uint16_t current = g_ems.blocks[g_ems.current].handle;
  if (!call_ok(EMM_SAVE_PAGE_MAP, emm_save_page_map(current))) return false;
  if (!call_ok(EMM_RESTORE_PAGE_MAP, emm_restore_page_map(g_ems.blocks[n].handle))) {
    // The frame still shows the current block: take its saved mapping back,
    // so that the next switch can save it again.
    call_ok(EMM_RESTORE_PAGE_MAP, emm_restore_page_map(current));
    return false;
  }
  g_ems.current = n;
  ++g_ems.switches;
  return true;
}

bool ems_allocate(size_t size, uint8_t** address, int* block) {
  const size_t chunk = ems_chunk_size(size);
  if (!g_ems.in_use || chunk == 0) return false;
  for (int n = 0; n < g_ems.block_count; ++n) {
    const EmsBlock& b = g_ems.blocks[n];
    if (!b.usable || b.free_hint == EMS_BLOCK_FULL || !ems_select_block(n)) continue;
    if (allocate_in_current(static_cast<uint32_t>(chunk), address)) {
      *block = n;
      return true;
    }
  }
  return false;
}

void ems_free(int block, uint8_t* address) {
  if (!g_ems.in_use || !address || !ems_select_block(block)) return;
  if (address < g_ems.frame + EMS_CHUNK_HEADER || address >= g_ems.frame + EMS_BLOCK_BYTES) return;
  uint32_t offset = static_cast<uint32_t>(address - g_ems.frame - EMS_CHUNK_HEADER);
  if (offset % 8 != 0 || chunk_state(offset) != EMS_CHUNK_USED) return;  // not a chunk in use
  uint32_t size = chunk_size(offset);
  // Join the free chunks that follow.
  for (uint32_t next = offset + size; next < EMS_BLOCK_BYTES && chunk_state(next) == EMS_CHUNK_FREE;) {
    uint32_t more = chunk_size(next);
    if (more < 8) break;
    size += more;
    next = offset + size;
  }
  // Join a free chunk directly before it.
  for (uint32_t before = 0, after = 0; before < offset; before = after) {
    after = next_chunk(before);
    if (after == 0 || after > offset) break;
    if (after == offset) {
      if (chunk_state(before) == EMS_CHUNK_FREE) {
        size += offset - before;
        offset = before;
      }
      break;
    }
  }
  set_chunk(offset, EMS_CHUNK_FREE, size);
  EmsBlock& b = g_ems.blocks[block];
  if (b.free_hint == EMS_BLOCK_FULL || offset < b.free_hint) b.free_hint = static_cast<uint16_t>(offset);
}

void ems_reset() {
  if (!g_ems.in_use) return;
  for (int n = 0; n < g_ems.block_count; ++n) {
    if (g_ems.blocks[n].usable && ems_select_block(n)) clear_block(n);
  }
  const int first = first_usable_block();
  if (first >= 0) ems_select_block(first);
}

std::vector<EmsChunk> ems_block_chunks(int n) {
  std::vector<EmsChunk> chunks;
  if (!ems_select_block(n)) return chunks;
  for (uint32_t offset = 0;;) {
    chunks.push_back(EmsChunk{offset, chunk_state(offset), chunk_size(offset)});
    offset = next_chunk(offset);
    if (offset == 0) break;
  }
  return chunks;
}
