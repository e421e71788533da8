// The ports of the board's event unit: the four event channels, their pass
// counters and the use enables that other units (trace, performance) keep
// for the channels.
#pragma once
#include <cstdint>

namespace event_ports {

constexpr uint16_t DATA_COMPARE = 0x112;    // W: bit n = data compare on channel n
constexpr uint16_t SIZE_MODE = 0x113;       // W: bits 2n+1..2n = size mode of channel n
constexpr uint16_t BREAK_ENABLE = 0x115;    // W: bit n = break on channel n
constexpr uint16_t EXTERNAL_MODE = 0x116;   // W: low 4 bits = external input mode
constexpr uint16_t TRIGGER_ENABLE = 0x117;  // W: bit n = trigger on channel n
constexpr uint16_t PASS_ENABLE = 0x118;     // W: bit n = pass counter on channel n
constexpr uint16_t PASS_STROBE = 0x119;     // W: bit n pulsed loads channel n's counter
constexpr uint16_t EVLATCH = 0x11A;         // W: hit latches
constexpr uint16_t SEQUENCE = 0x11B;        // W: bits 2n+1..2n = channel arming channel n
constexpr uint16_t PIT_A_COUNTER0 = 0x124;  // counters 0-2: pass counters of channels 0-2
constexpr uint16_t PIT_A_CONTROL = 0x127;
constexpr uint16_t PIT_B_COUNTER0 = 0x12C;  // counter 0: pass counter of channel 3
constexpr uint16_t PIT_B_CONTROL = 0x12F;
constexpr uint16_t ADDRESS_INDEX_LOW = 0x132;
constexpr uint16_t ADDRESS_INDEX_HIGH = 0x133;
constexpr uint16_t PAGE_INDEX = 0x134;
constexpr uint16_t DATA_INDEX_LOW = 0x135;
constexpr uint16_t DATA_INDEX_HIGH = 0x136;
constexpr uint16_t QUALIFIER_INDEX = 0x137;
constexpr uint16_t SELECT_ADDRESS = 0x138;  // select codes, active low; 0xFF none
constexpr uint16_t SELECT_PAGE = 0x139;
constexpr uint16_t SELECT_DATA = 0x13A;  // outside programming: the data-any flags
constexpr uint16_t SELECT_QUALIFIER = 0x13B;
constexpr uint16_t TABLE_BIT = 0x13C;          // the bit written at the latched indexes
constexpr uint16_t TABLE_PROGRAMMING = 0x13D;  // 1 while tables are programmed
constexpr uint16_t IGNORE_EXTERNAL = 0x13E;    // W: bit n = channel n ignores the external input
constexpr uint16_t TRQUAL = 0x186;             // bits 0-3 history start, 5-7 history end of channels 0-2
constexpr uint16_t TRCTL = 0x187;              // bit 0 history end of channel 3
constexpr uint16_t PERF_START_END = 0x1B4;     // bit 2n start, 2n+1 end on channel n
constexpr uint16_t PERF_CLEAR_A = 0x1B5;       // written 0 after a start change
constexpr uint16_t PERF_CLEAR_B = 0x1B6;
constexpr uint16_t PERF_START = 0x1B7;  // bit n start on channel n

}  // namespace event_ports

// Select codes of the channels (active low); 0xFF selects none, 0x00 all.
constexpr uint8_t CHANNEL_SELECT[4] = {0xFE, 0xFD, 0xFB, 0xF7};
constexpr uint8_t SELECT_NONE = 0xFF;
constexpr uint8_t SELECT_ALL = 0x00;

// 8254 control words: counter k, low byte then high byte, mode 2, binary;
// and the counter latch commands.
constexpr uint8_t PIT_LOAD_COUNTER[3] = {0x34, 0x74, 0xB4};
constexpr uint8_t PIT_LATCH_COUNTER[3] = {0x04, 0x44, 0x84};

// External input modes of EXTERNAL_MODE by external code (HI, LO, PE, NE).
constexpr uint8_t EXTERNAL_MODE_CODE[5] = {0x00, 0x05, 0x01, 0x02, 0x0A};
