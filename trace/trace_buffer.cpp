// Reading the trace memory and setting its recording options through the
// Board's ports and shadows.
#include "trace/trace_buffer.h"

#include "target/board.h"

namespace {

// TRADRH: frame index bits 8-12 in bits 0-4; bit 7 resets the write pointer.
constexpr uint8_t TRADRH_INDEX = 0x1F;
// Set and cleared again by trace_clear; select_frame leaves this bit alone.
constexpr uint8_t TRADRH_RESET = 0x80;
// The write pointer's high port: bits 0-4 pointer bits 8-12, then the wrap flags.
constexpr uint8_t TRWPH_WRAP5 = 0x20;
constexpr uint8_t TRWPH_WRAP6 = 0x40;
// Frame status port (0x187 read).
constexpr uint16_t FRAME_STATUS = 0x187;
constexpr uint16_t FRAME_ADDRESS0 = 0x182;
constexpr uint16_t FRAME_ADDRESS1 = 0x183;
constexpr uint16_t FRAME_ADDRESS2 = 0x184;
constexpr uint16_t FRAME_DATA_LOW = 0x185;
constexpr uint16_t FRAME_DATA_HIGH = 0x186;
constexpr uint16_t FRAME_FLAGS = 0x188;
constexpr uint8_t STATUS_FC = 0x07;
constexpr uint8_t STATUS_READ = 0x08;
// trace_read tests the odd bit before the even one; a frame with neither is a word.
constexpr uint8_t STATUS_ODD = 0x10;
constexpr uint8_t STATUS_EVEN = 0x20;
constexpr uint8_t STATUS_RMW = 0x40;
// TRQUAL bit 4: Post. TRCTL: bits 1 and 3 length, bit 2 Multi (0 = ON),
// bit 4 Freeze, bit 5 Autostart (0 = ON).
constexpr uint8_t TRQUAL_POST = 0x10;
// Both bits are switched together, and length_set reports ON only when both are set.
constexpr uint8_t TRCTL_LENGTH = 0x0A;
// This bit and the Autostart bit are inverted, so a TRCTL of 0 means Multi and Autostart ON,
// Freeze and Length off.
constexpr uint8_t TRCTL_MULTI_OFF = 0x04;
constexpr uint8_t TRCTL_FREEZE = 0x10;
constexpr uint8_t TRCTL_AUTOSTART_OFF = 0x20;
constexpr uint8_t TRHOLD_HOLD = 0x01;
// The board's length counter needs at least this many frames.
constexpr uint16_t LENGTH_MINIMUM = 3;

// pointer, count and full are a snapshot taken by trace_open, on which trace_read, trace_size and
// trace_close rely. The length is kept here because the board cannot return it.
struct TraceBufferState {
  uint16_t pointer = TRACE_START_INDEX;  // as read by trace_open
  uint16_t count = 0;
  bool full = false;
  uint16_t length = 0;  // as typed; 0 = never given
};
TraceBufferState state;

// Splits the index over two ports: 0x1234 sends 0x34 low and 0x12 high. Only the five index bits
// of TRADRH change.
void select_frame(uint16_t index) {
  board_write(ports::TRADRL, static_cast<uint8_t>(index & 0xFF));
  board_set_bits(ports::TRADRH, TRADRH_INDEX, static_cast<uint8_t>((index >> 8) & TRADRH_INDEX));
}

uint8_t bits_if(bool on, uint8_t bits) { return on ? bits : 0; }

}  // namespace

// Clears the length switch in TRCTL but not the remembered length, and leaves the Break bit alone,
// which sits in EMUCTL.
void trace_init() {
  board_write(ports::TRQUAL, 0);
  board_write(ports::TRCTL, 0);
  board_set_bits(ports::TRHOLD, TRHOLD_HOLD, 0);
  trace_clear();
}

void trace_clear() {
  board_write(ports::TRADRL, TRACE_START_INDEX);
  board_set_bits(ports::TRADRH, TRADRH_INDEX | TRADRH_RESET, TRADRH_RESET);
  // The reset bit must be dropped here, since select_frame would never clear it. With the count at
  // 0, trace_read refuses every frame until the next trace_open.
  board_set_bits(ports::TRADRH, TRADRH_RESET, 0);
  state.count = 0;
  state.full = false;
}

// Frames start at index 2, so without a wrap p = 102 means 100 frames. After the first wrap, p = 0
// means 8192 - 2 = 8190 and p = 1 means 8191. From p = 2 on, the oldest frames have been
// overwritten, so the buffer counts as full.
void trace_count_rule(uint16_t p, bool wrap5, bool wrap6, uint16_t& count, bool& full) {
  p &= TRACE_INDEX_MASK;
  if (wrap5 && !wrap6 && p <= 1) {
    full = false;
    count = p == 0 ? 8190 : 8191;
  } else if (wrap5 || wrap6) {
    full = true;
    count = TRACE_POINTS;
  } else {
    full = false;
    count = static_cast<uint16_t>((p - TRACE_START_INDEX) & TRACE_INDEX_MASK);
  }
}

void trace_open() {
  // The hold comes first, so that both halves of the pointer are read under it.
  board_set_bits(ports::TRHOLD, TRHOLD_HOLD, TRHOLD_HOLD);
  const uint8_t low = board_read(ports::TRWPL);
  const uint8_t high = board_read(ports::TRWPH);
  state.pointer = static_cast<uint16_t>(low | ((high & TRADRH_INDEX) << 8));
  trace_count_rule(state.pointer, (high & TRWPH_WRAP5) != 0, (high & TRWPH_WRAP6) != 0, state.count,
                   state.full);
}

void trace_close() {
  // trace_read has moved the frame index, so it is put back before the hold is released.
  select_frame(state.pointer);
  board_set_bits(ports::TRHOLD, TRHOLD_HOLD, 0);
}

bool trace_read(uint16_t n, TraceRecord& record) {
  if (n < 1 || n > state.count) return false;
  // The pointer is one past the newest frame, so n = 1 is pointer - 1. The mask carries the count
  // back across index 0: pointer 1 and n = 5 give 8188. A refused n leaves the record untouched.
  select_frame(static_cast<uint16_t>((state.pointer - n) & TRACE_INDEX_MASK));
  const uint8_t status = board_read(FRAME_STATUS);
  const uint8_t a0 = board_read(FRAME_ADDRESS0);
  const uint8_t a2 = board_read(FRAME_ADDRESS2);
  const uint8_t a1 = board_read(FRAME_ADDRESS1);
  uint16_t data = 0;
  // An odd byte comes from the low data port and an even byte from the high one; a word joins
  // both, high port on top.
  if (status & STATUS_ODD) {
    data = board_read(FRAME_DATA_LOW);
  } else if (status & STATUS_EVEN) {
    data = board_read(FRAME_DATA_HIGH);
  } else {
    data = board_read(FRAME_DATA_LOW);
    data = static_cast<uint16_t>(data | (board_read(FRAME_DATA_HIGH) << 8));
  }
  const uint8_t flags = board_read(FRAME_FLAGS);

  record.function_code = status & STATUS_FC;
  // The two bits add up to the TraceCycle values: neither is a write, read alone 1,
  // read-modify-write alone 2, both 3.
  record.cycle = static_cast<uint8_t>(((status & STATUS_RMW) ? 2 : 0) + ((status & STATUS_READ) ? 1 : 0));
  record.byte = (status & (STATUS_ODD | STATUS_EVEN)) != 0;
  uint32_t address =
      static_cast<uint32_t>(a0) | (static_cast<uint32_t>(a1) << 8) | (static_cast<uint32_t>(a2) << 16);
  // Bit 0 comes from the status, not from the address port: only an odd byte sets it, while words
  // and even bytes clear it.
  address = (status & STATUS_ODD) ? (address | 1u) : (address & ~1u);
  record.address = address;
  record.data = data;
  record.flags = flags & 0x7F;
  return true;
}

bool trace_size(uint16_t& count) {
  count = state.count;
  return state.full;
}

void set_autostart(bool on) {
  board_set_bits(ports::TRCTL, TRCTL_AUTOSTART_OFF, bits_if(!on, TRCTL_AUTOSTART_OFF));
}
bool autostart() { return (board_shadow(ports::TRCTL) & TRCTL_AUTOSTART_OFF) == 0; }

void set_post(bool on) { board_set_bits(ports::TRQUAL, TRQUAL_POST, bits_if(on, TRQUAL_POST)); }
bool post() { return (board_shadow(ports::TRQUAL) & TRQUAL_POST) != 0; }

void set_length(bool on, uint16_t n) {
  // Stored before the test of `on`, so a caller that switches off must pass length_value() to keep
  // the old length.
  state.length = n;
  if (!on) {
    board_set_bits(ports::TRCTL, TRCTL_LENGTH, 0);
    return;
  }
  board_set_bits(ports::TRCTL, TRCTL_LENGTH, TRCTL_LENGTH);
  const uint16_t sent = n < LENGTH_MINIMUM ? LENGTH_MINIMUM : n;
  // Together the ports get 8193 - sent; 1 - sent has the same low byte, as 8193 is 0x2001. For 100
  // that is 8093, or 0x1F9D: 0x9D low and 0x1F high. A length of 1 is sent as 3, but length_value
  // still gives 1.
  board_write(ports::TRLENL, static_cast<uint8_t>((1 - sent) & 0xFF));
  board_write(ports::TRLENH, static_cast<uint8_t>((8193 - sent) >> 8));
}
bool length_set() { return (board_shadow(ports::TRCTL) & TRCTL_LENGTH) == TRCTL_LENGTH; }
uint16_t length_value() { return state.length; }

void set_multi(bool on) { board_set_bits(ports::TRCTL, TRCTL_MULTI_OFF, bits_if(!on, TRCTL_MULTI_OFF)); }
bool multi() { return (board_shadow(ports::TRCTL) & TRCTL_MULTI_OFF) == 0; }

void set_freeze(bool on) { board_set_bits(ports::TRCTL, TRCTL_FREEZE, bits_if(on, TRCTL_FREEZE)); }
bool freeze() { return (board_shadow(ports::TRCTL) & TRCTL_FREEZE) != 0; }

void set_history_break(bool on) {
  board_set_bits(ports::EMUCTL, EMUCTL_HISTBRK, bits_if(on, EMUCTL_HISTBRK));
}
bool history_break() { return (board_shadow(ports::EMUCTL) & EMUCTL_HISTBRK) != 0; }

// Resets only the host's snapshot and remembered length; the board registers and their shadows
// stay as they are.
void reset_trace_buffer() { state = TraceBufferState{}; }
