// The transfer buffer: contiguous data of an object file gathered into
// blocks of up to 1024 bytes, so that the board is addressed once per
// kilobyte rather than once per record. LOAD writes each block into target
// memory, VERIFY compares it; both plug their action in as a BlockSink, so
// the gathering and its flush rules can be exercised without a board.
#pragma once
#include <array>
#include <cstdint>

#include "objfiles/object_record.h"

constexpr uint16_t TRANSFER_BUFFER_SIZE = 1024;

struct TransferBuffer {
  uint32_t start = 0;  // target address of data[0]
  uint16_t count = 0;  // bytes held
  std::array<uint8_t, TRANSFER_BUFFER_SIZE> data{};
  uint16_t free_space() const { return static_cast<uint16_t>(TRANSFER_BUFFER_SIZE - count); }
};

// The buffer of the object file commands (SAVE reads memory into it).
extern TransferBuffer transfer_buffer;

// Takes one closed block. Returns 1 when all of it was taken; 0 when not,
// with a target error formatted (or, when the sink's own user stopped it,
// without one: the sink's context says so).
using BlockSink = int16_t (*)(void* context, uint32_t address, const uint8_t* data, uint16_t count);

struct RecordStore {
  TransferBuffer* buffer = &transfer_buffer;
  BlockSink sink = nullptr;
  void* context = nullptr;
  uint32_t start_address = 0;
  bool start_seen = false;
};

// Empties the buffer and forgets the start address (beginning of a file).
void reset_record_store(RecordStore& store);

// Hands what the buffer holds to the sink and empties it. Returns the sink's
// result (1 when there was nothing to hand over).
int16_t flush_record_store(RecordStore& store);

// Stores one parsed line:
//   bad checksum      flush, then error -33
//   illegal           flush, then error -37
//   ignored, header   nothing
//   data              error -38 above FFFFFFH, -37 when segmented (each
//                     after a flush); a flush when it does not continue the
//                     buffer; then its bytes are appended, a full buffer is
//                     handed over and gathering goes on behind it
//   start, end with   the same checks, a flush, then the start address is
//   an address        taken
//   end without one,  a flush
//   end of input
// Returns 1, or 0 with the error formatted (see BlockSink for the one case
// without).
int16_t store_record(RecordStore& store, const ObjectRecord& record);
