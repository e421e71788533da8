// Expanded memory for the symbol table. When an expanded memory manager is
// there (platform/ems_manager.h), the free expanded memory is taken at
// start-up in blocks of 64 KB (four 16 KB pages under one handle), at most
// EMS_BLOCKS_MAX of them. One block at a time is mapped into the page frame,
// and each block is a small heap of chunks:
//
//   chunk    a 4-byte header (state byte: 0 free, 2 used; a byte not used;
//            the 16-bit chunk size, header included) and the data behind it
//   sizes    multiples of 8; a request of n bytes takes n + 4 rounded up to
//            a multiple of 8, and a request below 8 bytes takes 16
//   fresh    a block is one free chunk of size 0 (the whole 64 KB) at 0
//
// A block's free hint is the offset of the lowest chunk that may be free
// (EMS_BLOCK_FULL when none is). An address handed out is valid only while
// its block is the current one: every user selects the block first and
// keeps no address across a switch to another block.
//
// Nothing here prints: a manager call that fails is described through
// ems_hooks.report (the start-up sends it to the console).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int EMS_BLOCKS_MAX = 32;
constexpr int EMS_PAGES_PER_BLOCK = 4;
constexpr size_t EMS_BLOCK_BYTES = 65536;
constexpr uint16_t EMS_BLOCK_FULL = 0xFFFF;
constexpr size_t EMS_CHUNK_HEADER = 4;
constexpr uint8_t EMS_CHUNK_FREE = 0;
constexpr uint8_t EMS_CHUNK_USED = 2;
// The status reported when fewer than 4 pages are free (not a manager status).
constexpr uint8_t EMS_STATUS_NOT_ENOUGH = 3;

struct EmsBlock {
  uint16_t handle = 0;
  uint16_t free_hint = EMS_BLOCK_FULL;  // lowest chunk that may be free
  bool usable = false;
};

struct ExpandedMemory {
  bool in_use = false;       // set up at start-up
  uint8_t* frame = nullptr;  // the page frame (64 KB)
  int block_count = 0;       // blocks 0 .. block_count - 1 were tried
  std::array<EmsBlock, EMS_BLOCKS_MAX> blocks{};
  int current = -1;       // the block in the frame now
  uint64_t switches = 0;  // changes of the current block
};
extern ExpandedMemory g_ems;

struct EmsHooks {
  // Shows one report line "EMS : Command = %x ,Status = %x, %s". Null: the
  // report is dropped.
  void (*report)(const char* text) = nullptr;
};
extern EmsHooks ems_hooks;

// The report text of a manager status, or nullptr for a status without one
// (such a failure is not reported).
const char* ems_status_text(uint8_t status);

// Takes the free expanded memory. True when it is in use; false, with
// nothing reported, when there is no manager.
bool ems_init();
// Gives every block back to the manager.
void ems_release();
// Makes block n current; false when it is not usable or the switch fails.
bool ems_select_block(int n);
// A chunk for `size` bytes in the first block with room: true with the
// data address (valid while that block is current) and the block.
bool ems_allocate(size_t size, uint8_t** address, int* block);
// Gives back the chunk whose data address (from ems_allocate) is `address`.
void ems_free(int block, uint8_t* address);
// Empties every block.
void ems_reset();

// The chunk size a request of `size` bytes takes (0: it cannot fit a block).
size_t ems_chunk_size(size_t size);
// The chunks of a block in block order, for tests: offset, state and size
// (the size 0 of a whole free block read as 65536).
struct EmsChunk {
  uint32_t offset;
  uint8_t state;
  uint32_t size;
};
// Selects block n; empty when it is not usable.
std::vector<EmsChunk> ems_block_chunks(int n);
