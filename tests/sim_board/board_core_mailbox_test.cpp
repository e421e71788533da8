// The mailbox handshake, the reset brackets and the monitor's transaction
// framing, driven through the ports as the host drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

class MailboxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board_test::power_up(h)); }
  Host h;
};

TEST_F(MailboxTest, UndecodedPortsReadFFAndIgnoreWrites) {
  for (uint16_t port : {0x0FF, 0x105, 0x10F, 0x121, 0x1D0, 0x200}) {
    board_out(port, 0x00);
    EXPECT_EQ(board_in(port), 0xFF) << std::hex << port;
  }
  // Write-only registers of the core do not read back.
  h.out(0x103, 0x55);
  EXPECT_EQ(h.in(0x103), 0xFF);
  EXPECT_EQ(h.in(0x144), 0xFF);
}

TEST_F(MailboxTest, BoardAnswersNothingBeforePowerUpFailsOnBadConfig) {
  BoardConfig bad;
  bad.cpu_model = 68020;
  std::string err;
  EXPECT_EQ(board_init(bad, &err), 0);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(board_in(0x131), 0xFF);  // a failed power-up leaves no board
  bad.cpu_model = 68000;
  bad.emulation_kb = 513;
  EXPECT_EQ(board_init(bad, &err), 0);
  bad.emulation_kb = -4;
  EXPECT_EQ(board_init(bad, &err), 0);
  bad.emulation_kb = 100;  // not a whole number of 64 KB groups
  EXPECT_EQ(board_init(bad, &err), 0);
  EXPECT_EQ(err, "emulation memory must be 0 to 512 KB in steps of 64 KB");
}

TEST_F(MailboxTest, ResetBracketsSilenceTheMonitorAndLeaveItReady) {
  EXPECT_TRUE(h.in(0x131) & 0x01);  // TXRDY
  h.hold_cpu_begin();
  EXPECT_FALSE(h.in(0x131) & 0x01);  // the monitor's CPU is held
  h.hold_monitor_begin();
  EXPECT_FALSE(h.in(0x131) & 0x01);
  h.out(0x131, 0x02);
  h.out(0x130, 0x02);  // lost: nobody listens
  h.hold_monitor_end();
  EXPECT_FALSE(h.in(0x131) & 0x01);  // CPU still held
  h.hold_cpu_end();
  uint8_t st = h.in(0x131);
  EXPECT_TRUE(st & 0x01);
  EXPECT_FALSE(st & 0x04);  // the lost command produced nothing
  EXPECT_FALSE(h.is_running());
  // The bracket restores EMUCTL, fault break included.
  EXPECT_EQ(h.emuctl & 0x40, 0x40);
}

TEST_F(MailboxTest, IdentificationNamesTheBoardAndTheCpu) {
  for (int cpu : {68000, 68010}) {
    ASSERT_TRUE(board_test::power_up(h, 512, cpu));
    std::vector<uint8_t> id;
    ASSERT_TRUE(h.identify(id));
    ASSERT_EQ(id.size(), 50u);
    EXPECT_EQ(id[0], cpu == 68010 ? 1 : 0);
    std::string text(reinterpret_cast<const char*>(&id[1]),
                     strnlen(reinterpret_cast<const char*>(&id[1]), 49));
    EXPECT_NE(text.find("THE MARLIN ICE"), std::string::npos) << text;
    EXPECT_NE(text.find("Version"), std::string::npos) << text;
    EXPECT_FALSE(h.in(0x131) & 0x04);  // nothing left over
  }
}

TEST_F(MailboxTest, ReplyCodeIsTheOnlyMarkedByte) {
  uint32_t next = 0;
  ASSERT_EQ(h.write_memory(5, 0x100, {0x11, 0x22, 0x33, 0x44}, 1, next), 0);
  std::vector<uint8_t> req{5};
  Host::put32(req, 0x100);
  Host::put32(req, 4);
  ASSERT_TRUE(h.send_command(0x20));
  ASSERT_TRUE(h.send(req));
  // Data bytes arrive unmarked, then the reply code with the mark, then the
  // status and next address unmarked.
  std::vector<std::pair<uint8_t, bool>> got;
  while (h.in(0x131) & 0x04) {
    bool mark = (h.in(0x131) & 0x02) != 0;
    got.emplace_back(h.in(0x130), mark);
  }
  ASSERT_EQ(got.size(), 10u);
  const uint8_t expect[10] = {0x11, 0x22, 0x33, 0x44, 0x20, 0, 0x04, 0x01, 0, 0};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, expect[i]) << i;
    EXPECT_EQ(got[i].second, i == 4) << i;
  }
  // Reading with nothing waiting repeats the last byte and changes nothing.
  EXPECT_EQ(h.in(0x130), 0);
  EXPECT_FALSE(h.in(0x131) & 0x04);
}

TEST_F(MailboxTest, MalformedRequestsGetNoReplyAndTheMonitorRecovers) {
  struct Case {
    const char* what;
    uint8_t code;
    std::vector<uint8_t> fields;
  };
  std::vector<Case> cases = {
      {"unknown code", 0x33, {}},
      {"byte count 65536", 0x20, {5, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00}},
      {"word count odd", 0x22, {5, 0, 0, 0, 0, 3, 0, 0, 0}},
      {"long count not a multiple of 4", 0x25, {5, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0}},
      {"space 7", 0x20, {7, 0, 0, 0, 0, 2, 0, 0, 0}},
      {"register id 0", 0x40, {0}},
      {"register id 33", 0x41, {33, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(h.send_command(c.code)) << c.what;
    ASSERT_TRUE(h.send(c.fields)) << c.what;
    uint8_t code = 0;
    EXPECT_FALSE(h.receive_code(code)) << c.what;
    // The next well-formed transaction is answered normally.
    uint32_t v = 0;
    EXPECT_TRUE(h.read_register(19, v)) << c.what;
  }
}

TEST_F(MailboxTest, NewCommandDropsAnUncollectedReply) {
  ASSERT_TRUE(h.send_command(0x02));
  ASSERT_TRUE(h.in(0x131) & 0x04);  // 51 bytes waiting
  uint32_t v = 0;
  ASSERT_TRUE(h.write_register(1, 0xCAFEF00D));
  ASSERT_TRUE(h.read_register(1, v));
  EXPECT_EQ(v, 0xCAFEF00Du);
  EXPECT_FALSE(h.in(0x131) & 0x04);
}

TEST_F(MailboxTest, UnmarkedByteWithoutTransactionIsIgnored) {
  h.out(0x130, 0x40);  // no mark: not a command
  h.out(0x130, 0x13);
  EXPECT_FALSE(h.in(0x131) & 0x04);
  uint32_t v = 0;
  EXPECT_TRUE(h.read_register(19, v));
}

TEST(BoardPortNoise, RandomPortTrafficNeverWedgesTheBoard) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h));
  std::mt19937 rng(12345);
  const uint16_t core_ports[] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x110, 0x111, 0x114, 0x115, 0x11A,
                                 0x11F, 0x120, 0x130, 0x131, 0x140, 0x141, 0x142, 0x143, 0x144};
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 2000; ++i) {
      uint16_t port =
          (rng() & 3) ? core_ports[rng() % std::size(core_ports)] : uint16_t(0x100 + rng() % 0xD0);
      if (rng() & 1) {
        board_out(port, uint8_t(rng()));
      } else {
        uint8_t v = board_in(port);
        if (port == 0x131) {
          EXPECT_EQ(v & ~0x07, 0);
        } else if (port == 0x100) {
          EXPECT_EQ(v & ~0x03, 0);
        }
      }
    }
    // The host's way out of any state: both resets, then the monitor answers.
    h.sysctl = 0x42;
    h.emuctl = 0x78;
    h.configure([] {});
    uint32_t v = 0;
    EXPECT_TRUE(h.write_register(1, 0x5A5A0000u + uint32_t(round))) << round;
    EXPECT_TRUE(h.read_register(1, v)) << round;
    EXPECT_EQ(v, 0x5A5A0000u + uint32_t(round));
  }
}

}  // namespace
