// Gathering object records into the transfer buffer.
#include "objfiles/transfer_buffer.h"

#include <cstring>

#include "shell/errors.h"

TransferBuffer transfer_buffer;

namespace {

// The error a record's address brings, or 0. A data record whose bytes run
// past the top of the address space is refused like one that starts there:
// its tail would otherwise land at an address the target cannot have.
int16_t address_error(const ObjectRecord& record) {
  if (record.address > TARGET_ADDRESS_LIMIT) return ERR_ILLEGAL_ADDRESS;
  if (record.kind == RECORD_DATA && record.count > 0 &&
      record.address + record.count - 1u > TARGET_ADDRESS_LIMIT)
    return ERR_ILLEGAL_ADDRESS;
  if (record.segmented) return ERR_ILLEGAL_RECORD;
  return 0;
}

// Flushes, then formats `error`. The flush comes first so that what was
// gathered before the faulty line still reaches the target; if the flush
// itself fails, its error is the one that stays pending.
int16_t fail_after_flush(RecordStore& store, int16_t error) {
  if (!flush_record_store(store)) return 0;
  return format_error(error);
}

}  // namespace

void reset_record_store(RecordStore& store) {
  store.buffer->start = 0;
  store.buffer->count = 0;
  store.start_address = 0;
  store.start_seen = false;
}

int16_t flush_record_store(RecordStore& store) {
  TransferBuffer& b = *store.buffer;
  if (b.count == 0) return 1;
  const uint16_t n = b.count;
  b.count = 0;
  return store.sink ? store.sink(store.context, b.start, b.data.data(), n) : 1;
}

int16_t store_record(RecordStore& store, const ObjectRecord& record) {
  TransferBuffer& b = *store.buffer;
  switch (record.kind) {
    case RECORD_BAD_CHECKSUM: return fail_after_flush(store, ERR_CHECKSUM);
    case RECORD_ILLEGAL: return fail_after_flush(store, ERR_ILLEGAL_RECORD);
    case RECORD_IGNORED:
    case RECORD_HEADER: return 1;
    case RECORD_END_OF_INPUT: return flush_record_store(store);
    case RECORD_START:
    case RECORD_END:
      if (record.kind == RECORD_END && !record.has_address) return flush_record_store(store);
      if (int16_t error = address_error(record)) return fail_after_flush(store, error);
      if (!flush_record_store(store)) return 0;
      store.start_address = record.address;
      store.start_seen = true;
      return 1;
    case RECORD_DATA: break;
    default: return 1;
  }

  if (int16_t error = address_error(record)) return fail_after_flush(store, error);
  if (b.count != 0 && record.address != b.start + b.count) {
    if (!flush_record_store(store)) return 0;
  }
  if (b.count == 0) b.start = record.address;
  const uint8_t* in = record.data.data();
  uint16_t left = record.count;
  while (left > 0) {
    uint16_t n = b.free_space() < left ? b.free_space() : left;
    std::memcpy(b.data.data() + b.count, in, n);
    b.count = static_cast<uint16_t>(b.count + n);
    in += n;
    left = static_cast<uint16_t>(left - n);
    if (b.count == TRANSFER_BUFFER_SIZE) {
      const uint32_t next = b.start + TRANSFER_BUFFER_SIZE;
      if (!flush_record_store(store)) return 0;
      b.start = next;
    }
  }
  return 1;
}
