// The bus cycle record the board core hands to the analysis units, and the
// codes that go with it.
#pragma once

#include <cstdint>

// The per-cycle path is forced inline into the CPU's instruction handlers,
// except in sanitizer builds: there every handler's instrumented copy of it
// would make the core's translation unit too big to compile in reasonable
// memory, and speed is of no interest.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define BOARD_CYCLE_INLINE inline
#else
#define BOARD_CYCLE_INLINE [[gnu::always_inline]] inline
#endif

// One user-program bus cycle, as the board sees it.
struct BoardCycle {
  uint32_t address;  // 24-bit
  uint16_t data;     // 16-bit data bus (a byte on the upper strobe is in bits 8-15)
  uint8_t fc;        // function code 0-7 (7 = interrupt acknowledge)
  uint8_t kind;      // CYCLE_READ, CYCLE_WRITE, CYCLE_RMW_READ, CYCLE_RMW_WRITE
  uint8_t lanes;     // bit 1 = upper data strobe, bit 0 = lower data strobe
  uint8_t opfetch;   // 1 when this read fetches a word that will be executed as an opcode
};

enum : uint8_t {
  CYCLE_READ = 0,
  CYCLE_WRITE = 1,
  CYCLE_RMW_READ = 2,   // read half of a read-modify-write (TAS)
  CYCLE_RMW_WRITE = 3,  // write half of a read-modify-write
};

enum : uint8_t {
  LANE_LOWER = 0x01,  // lower data strobe: the odd byte, data bits 0-7
  LANE_UPPER = 0x02,  // upper data strobe: the even byte, data bits 8-15
  LANE_WORD = 0x03,
};

// Results of analysis_cycle: why the core should stop at the end of the
// instruction in progress.
enum : uint8_t {
  ANALYSIS_BREAK_EVENT = 0x01,    // a break-enabled channel hit (EMUSTAT bits 0-3 tell which)
  ANALYSIS_BREAK_HISTORY = 0x02,  // recording ended with HISTBRK set (BRKSTAT bit 6)
};
