// The trace memory as the host reads it: how many frames are stored, frame n
// counted back from the newest, decoded into a record; and the recording
// options, which live in the shadows of the board's write registers (all
// but the length, which the board cannot give back).
//
// Everything goes through the Board's port operations. Nothing here prints.
#pragma once
#include <cstdint>

// The frames the host can read back (of the 8192 the memory holds).
constexpr uint16_t TRACE_POINTS = 8191;
constexpr uint16_t TRACE_INDEX_MASK = 0x1FFF;
// Where the write pointer starts after a clear.
constexpr uint16_t TRACE_START_INDEX = 2;

// The cycle type of a frame.
enum TraceCycle : uint8_t {
  TRACE_WRITE = 0,  // MW
  TRACE_READ = 1,   // MR
  TRACE_RMW = 2,    // read-modify-write
  TRACE_OTHER = 3,  // **
};

// Bits of the frame's flag port (0x188).
constexpr uint8_t TRACE_FLAG_CHANNELS = 0x0F;  // channel 0-3 matched, active low
constexpr uint8_t TRACE_FLAG_TRIGGER = 0x10;
constexpr uint8_t TRACE_FLAG_PAUSE = 0x20;
constexpr uint8_t TRACE_FLAG_EVENT = 0x40;

// One decoded frame.
struct TraceRecord {
  uint8_t function_code = 0;  // 0-7; 7 is CPU space (shown as IA)
  uint8_t cycle = TRACE_OTHER;
  bool byte = false;     // a byte access (odd or even byte), else a word
  uint32_t address = 0;  // 24 bits; bit 0 set for the odd byte
  uint16_t data = 0;     // the byte, or the word
  uint8_t flags = 0;     // bits 0-6 of the flag port
};

// The marks the displays show.
inline bool trace_trigger_mark(const TraceRecord& r) { return (r.flags & TRACE_FLAG_TRIGGER) != 0; }
inline bool trace_event_mark(const TraceRecord& r) {
  return (r.flags & TRACE_FLAG_EVENT) != 0 || (r.flags & TRACE_FLAG_CHANNELS) != TRACE_FLAG_CHANNELS;
}
inline bool trace_pause_mark(const TraceRecord& r) { return (r.flags & TRACE_FLAG_PAUSE) != 0; }
// A read in user or supervisor program space: an instruction fetch.
inline bool trace_program_read(const TraceRecord& r) {
  return r.cycle == TRACE_READ && (r.function_code == 2 || r.function_code == 6);
}

// Start-up: TRQUAL and TRCTL 0 (the recording options at their start-up
// values), the hold released, then trace_clear.
void trace_init();
// A new recording: the write pointer restarts at 2; no frames stored.
void trace_clear();
// Holds the trace and reads the write pointer and wrap flags, from which the
// stored count and the full flag follow (trace_count_rule).
void trace_open();
// Sets the frame index back to the write pointer read by trace_open and
// releases the hold.
void trace_close();
// Frame n counted from the newest (1) to the oldest (the stored count);
// false for any other n. Between trace_open and trace_close.
bool trace_read(uint16_t n, TraceRecord& record);
// The count found by the last trace_open; returns whether the buffer is full.
bool trace_size(uint16_t& count);

// The stored count and full flag for write pointer p and the wrap flags.
void trace_count_rule(uint16_t pointer, bool wrap5, bool wrap6, uint16_t& count, bool& full);

// Recording options. Each setter writes its register; each reader answers
// from the shadow (the length from the value last given).
void set_autostart(bool on);
bool autostart();
void set_post(bool on);
bool post();
// The length n (1-8191) is kept as given; the board gets at least 3.
void set_length(bool on, uint16_t n);
bool length_set();
uint16_t length_value();  // 0 until a length was given
void set_multi(bool on);
bool multi();
void set_freeze(bool on);
bool freeze();
void set_history_break(bool on);
bool history_break();

// Back to the start-up state of the host side (tests).
void reset_trace_buffer();
