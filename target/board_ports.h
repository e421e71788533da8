// The emulator board's I/O-port map and the bits the host sets or tests.
// Bit 0 is the least significant bit.
#pragma once
#include <cstdint>

namespace ports {

// Control unit.
constexpr uint16_t SYSCTL = 0x100;   // W: power mode, timeout enable, resets, clock
constexpr uint16_t SYSSTAT = 0x100;  // R: timeout flag, target power present
constexpr uint16_t PINEN = 0x101;    // W: target signals passed to the CPU
constexpr uint16_t IPLSTAT = 0x101;  // R: target interrupt level, active-low code
constexpr uint16_t IRQDIS = 0x102;   // W: interrupt levels 1-6 disabled
constexpr uint16_t PINSTAT = 0x102;  // R: live levels of BERR*, RESET*, HALT*, BR*
constexpr uint16_t EMSEL = 0x103;    // W: bus-cycle options
constexpr uint16_t WAITCTL = 0x104;  // W: auto-wait clocks, timeout code

// Emulation control unit.
constexpr uint16_t EMUCTL = 0x110;   // W
constexpr uint16_t BUSADR0 = 0x110;  // R while ADRLATCH: address bits 1-7
constexpr uint16_t BUSADR1 = 0x111;  // R: address bits 8-15
constexpr uint16_t BUSADR2 = 0x112;  // R: address bits 16-23
constexpr uint16_t BUSFC = 0x113;    // R: function code in bits 0-2
constexpr uint16_t STUBCTL = 0x111;  // W: stub mode
constexpr uint16_t EMUSTAT = 0x114;  // R: channel hits, run acknowledged, running
constexpr uint16_t BRKSTAT = 0x115;  // R: break causes
constexpr uint16_t EVLATCH = 0x11A;  // W: event hit latches
constexpr uint16_t RUNCLR1 = 0x11F;  // W: written 0 before each run
constexpr uint16_t RUNCLR2 = 0x120;  // W: written 0 before each run

// Monitor mailbox.
constexpr uint16_t MBDATA = 0x130;  // R/W: one byte to or from the monitor
constexpr uint16_t MBSTAT = 0x131;  // R
constexpr uint16_t MBCTL = 0x131;   // W

// Memory map.
constexpr uint16_t MAPCTL = 0x140;   // W: bit 0 update mode
constexpr uint16_t MAPPGL = 0x141;   // W: page bits 0-7
constexpr uint16_t MAPPGH = 0x142;   // W: page bits 8-11, space select in bits 4-5
constexpr uint16_t MAPBLK = 0x143;   // W: emulation-memory block
constexpr uint16_t MAPATTR = 0x144;  // W: attribute; stores the entry

// Trace memory.
constexpr uint16_t TRADRL = 0x180;
constexpr uint16_t TRADRH = 0x181;
constexpr uint16_t TRLENL = 0x182;
constexpr uint16_t TRLENH = 0x183;
constexpr uint16_t TEADRL = 0x184;
constexpr uint16_t TEADRH = 0x185;
constexpr uint16_t TRQUAL = 0x186;
constexpr uint16_t TRCTL = 0x187;
constexpr uint16_t TRARM = 0x188;
constexpr uint16_t TRHOLD = 0x189;
constexpr uint16_t TRWPL = 0x190;  // R
constexpr uint16_t TRWPH = 0x191;  // R
constexpr uint16_t TEWPL = 0x192;  // R
constexpr uint16_t TEWPH = 0x193;  // R

constexpr uint16_t FIRST = 0x100;
constexpr uint16_t LAST = 0x1CF;
constexpr uint16_t COUNT = LAST - FIRST + 1;

}  // namespace ports

// SYSCTL bits.
constexpr uint8_t SYSCTL_TPWR = 0x01;
constexpr uint8_t SYSCTL_TOEN = 0x02;
constexpr uint8_t SYSCTL_ICERST = 0x04;
constexpr uint8_t SYSCTL_CPURST = 0x08;
constexpr uint8_t SYSCTL_CLKSEL = 0xC0;
constexpr int SYSCTL_CLKSEL_SHIFT = 6;
// SYSSTAT bits.
constexpr uint8_t SYSSTAT_TOFLAG = 0x01;
constexpr uint8_t SYSSTAT_TPWRON = 0x02;
// EMUCTL bits.
constexpr uint8_t EMUCTL_EVPROG = 0x01;
constexpr uint8_t EMUCTL_ADRLATCH = 0x02;
constexpr uint8_t EMUCTL_STOPREQ = 0x04;
constexpr uint8_t EMUCTL_NMIEN = 0x08;
constexpr uint8_t EMUCTL_FLTBRK = 0x40;
constexpr uint8_t EMUCTL_HISTBRK = 0x80;
// EMUSTAT bits.
constexpr uint8_t EMUSTAT_HITS = 0x0F;
constexpr uint8_t EMUSTAT_RUNACK = 0x40;
constexpr uint8_t EMUSTAT_RUNNING = 0x80;
// BRKSTAT bits.
constexpr uint8_t BRKSTAT_WRITE_PROTECT = 0x01;
constexpr uint8_t BRKSTAT_GUARDED = 0x02;
constexpr uint8_t BRKSTAT_STUB = 0x04;
constexpr uint8_t BRKSTAT_DOUBLE_FAULT = 0x08;
constexpr uint8_t BRKSTAT_HISTORY = 0x40;
// MBSTAT / MBCTL bits.
constexpr uint8_t MBSTAT_TXRDY = 0x01;
constexpr uint8_t MBSTAT_CMDMARK = 0x02;
constexpr uint8_t MBSTAT_RXRDY = 0x04;
constexpr uint8_t MBCTL_COMMAND = 0x02;
