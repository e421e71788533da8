// The per-cycle path feeds the event channels and stops at the end of the
// instruction in progress when a break channel hits.  The channel is
// programmed through the ports the way the host programs a break event.
#include <gtest/gtest.h>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

// A break on channel 0 for one address (any data, any size, any function
// code, ignoring the external input).
void program_break(Host& h, uint32_t address) {
  h.emuctl |= 0x01;  // EVPROG
  h.out(0x110, h.emuctl);
  h.out(0x13D, 1);
  for (uint16_t p = 0x138; p <= 0x13B; ++p) h.out(p, 0xFF);
  h.out(0x115, 0x01);  // break on channel 0
  h.out(0x112, 0x00);  // no data compare
  h.out(0x113, 0x00);  // any size
  h.out(0x118, 0x00);  // no pass counter
  h.out(0x13E, 0x01);  // channel 0 ignores the external input
  h.out(0x13B, 0xFE);  // qualifier table of channel 0: accept everything
  for (int i = 0; i < 256; ++i) {
    h.out(0x137, uint8_t(i));
    h.out(0x13C, 1);
  }
  h.out(0x13B, 0xFF);
  h.out(0x11B, 0xE4);  // every channel its own predecessor: no sequence
  h.out(0x139, 0xFE);  // page table: only the address's page
  for (int i = 0; i < 256; ++i) {
    h.out(0x134, uint8_t(i));
    h.out(0x13C, i == int((address >> 16) & 0xFF) ? 1 : 0);
  }
  h.out(0x139, 0xFF);
  h.out(0x138, 0xFE);  // address map
  h.out(0x133, uint8_t(address >> 8));
  h.out(0x132, uint8_t(address));
  h.out(0x13C, 1);
  h.out(0x138, 0xFF);
  h.out(0x138, 0);
  h.out(0x139, 0);
  h.out(0x13A, 0x0F);
  h.out(0x13B, 0);
  h.out(0x13D, 0);
  h.emuctl &= uint8_t(~0x01);
  h.out(0x110, h.emuctl);
}

TEST(BoardEventBreak, BreakChannelStopsAfterTheInstructionThatHit) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h));
  // A loop that reads 0x5000 every pass; the break address is that word.
  ASSERT_EQ(h.write_words(6, 0x400,
                          {0x41F9, 0x0000, 0x5000,  // LEA $5000,A0
                           0x7000,                  // MOVEQ #0,D0
                           0x5280,                  // loop: ADDQ.L #1,D0
                           0x3210,                  // MOVE.W (A0),D1
                           0x4E71,                  // NOP
                           0x60F8}),                // BRA.S loop
            0);
  ASSERT_TRUE(h.write_register(31, 0x2700));
  ASSERT_TRUE(h.write_register(18, 0x8000));
  ASSERT_TRUE(h.write_register(19, 0x400));
  program_break(h, 0x5000);
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x114) & 0x0F, 0x01);  // channel 0 hit
  EXPECT_EQ(h.in(0x115), 0);
  EXPECT_EQ(h.reg(19), 0x40Cu);  // after the MOVE.W, before the NOP
  EXPECT_EQ(h.reg(1), 1u);       // the first pass

  // Cleared before the next run, and it hits again one pass later.
  ASSERT_TRUE(h.start_run());
  h.run_for(100);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.in(0x114) & 0x0F, 0x01);
  EXPECT_EQ(h.reg(1), 2u);

  // Monitor accesses to the same address never reach the channels.
  ASSERT_TRUE(h.start_run());
  h.stop_pulse();
  ASSERT_TRUE(h.wait_stopped());
  h.out(0x11A, 0);
  h.out(0x11A, 0x0F);
  h.out(0x11A, 0);
  EXPECT_EQ(h.in(0x114) & 0x0F, 0);
  h.read_word(5, 0x5000);
  EXPECT_EQ(h.in(0x114) & 0x0F, 0);
}

}  // namespace
