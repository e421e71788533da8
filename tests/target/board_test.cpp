// The Board's primitives, brackets and mailbox handshake, checked port by
// port against the stand-in board.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/errors.h"
#include "target/board.h"
#include "target/monitor.h"
#include "tests/target/fake_board.h"

namespace {

// Drops port and direction, so that a filtered log can be compared with a plain list of values.
std::vector<uint8_t> values(const std::vector<PortAccess>& accesses) {
  std::vector<uint8_t> out;
  for (const PortAccess& a : accesses) out.push_back(a.value);
  return out;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { install_fake_board(); }
};

// Each option writes its own field only, inverted where the register is
// active low, and option() reads it back as 1 = Enable.
TEST_F(BoardTest, OptionWritesOnlyItsFieldAndReadsBack) {
  struct Case {
    char letter;
    uint8_t value;
    uint16_t port;
    uint8_t expected;  // register value starting from 0x5A (EMSEL) or 0
  } cases[] = {
      {'A', 1, 0x103, 0x52}, {'A', 0, 0x103, 0x5A}, {'B', 1, 0x103, 0x5A}, {'B', 0, 0x103, 0x5E},
      {'C', 1, 0x103, 0x5A}, {'C', 0, 0x103, 0x58}, {'D', 1, 0x103, 0x5A}, {'D', 0, 0x103, 0x5B},
      {'E', 1, 0x103, 0x5A}, {'E', 0, 0x103, 0x4A}, {'F', 0, 0x103, 0x5A}, {'F', 1, 0x103, 0x7A},
      {'G', 0, 0x103, 0x1A}, {'G', 1, 0x103, 0x5A}, {'I', 1, 0x103, 0xDA}, {'I', 0, 0x103, 0x5A},
  };
  for (const Case& c : cases) {
    install_fake_board();
    // Written through board_write so that the host's shadow and the board's latch both start at
    // 0x5A.
    board_write(0x103, 0x5A);
    ASSERT_TRUE(set_option(c.letter, c.value));
    // latched is indexed by port minus 0x100.
    EXPECT_EQ(fake.latched[0x03], c.expected) << c.letter << "=" << int(c.value);
    EXPECT_EQ(option(c.letter), c.value) << c.letter;
  }
}

TEST_F(BoardTest, WaitAndTimeoutFieldsShareWaitctl) {
  set_option('K', 5);
  set_option('L', 3);
  // K takes the low bits and L starts at bit 5, so 5 and 3 give 0x65; setting L must not disturb
  // K.
  EXPECT_EQ(fake.latched[0x04], 5 | (3 << 5));
  EXPECT_EQ(option('K'), 5);
  EXPECT_EQ(option('L'), 3);
  set_option('J', 1);
  // J is bit 1 of port 0x100, the timeout generator, and so lies outside WAITCTL.
  EXPECT_EQ(fake.latched[0x00] & 0x02, 0x02);
  EXPECT_EQ(option('J'), 1);
}

// The bracket must save and restore EMUCTL: fault break set through
// EMSELECT H survives a configuration change and a later CPU reset.
TEST_F(BoardTest, FaultBreakSurvivesResetBrackets) {
  board_write(0x110, 0x38);
  set_option('H', 1);
  // H is bit 6 of EMUCTL: 0x38 becomes 0x78.
  EXPECT_EQ(fake.latched[0x10], 0x78);
  cpu_reset_pulse();
  EXPECT_EQ(fake.latched[0x10], 0x78);
  EXPECT_EQ(option('H'), 1);
  EXPECT_EQ(fake.latched[0x00] & 0x0C, 0) << "CPURST and ICERST released";
}

// Checks the order of port accesses, not just the end state. Fault break has to be off before
// CPURST goes on, and EMUCTL may come back only after the release.
TEST_F(BoardTest, CpuResetPulsePortSequence) {
  board_write(0x110, 0x78);
  fake.clear_log();
  fake.spin_steps = 0;
  cpu_reset_pulse();
  std::vector<PortAccess> expected = {
      {true, 0x110, 0x38},   // FLTBRK cleared while held
      {true, 0x100, 0x08},   // CPURST
      {true, 0x100, 0x00},   // released after the delays
      {true, 0x110, 0x78},   // EMUCTL restored
      {false, 0x130, 0xFF},  // the mailbox byte is discarded
  };
  // Fatal on purpose, since the loop indexes both lists by the same position.
  ASSERT_EQ(fake.log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fake.log[i].write, expected[i].write) << i;
    EXPECT_EQ(fake.log[i].port, expected[i].port) << i;
    // For the read only the port matters, as the byte is thrown away.
    if (expected[i].write) {
      EXPECT_EQ(fake.log[i].value, expected[i].value) << i;
    }
  }
  // Four long delays (100 units of 55 steps) on each side of the release.
  EXPECT_EQ(fake.spin_steps, 2u * 4 * 100 * 55);
}

// Values of port 0x100 while the clock changes: 0x08 holds the CPU, 0x0C also holds ICERST, 0x8C
// writes mode 2 into the top two bits with both held, 0x88 releases ICERST and 0x80 releases the
// CPU. The new clock is thus never applied to a running part.
TEST_F(BoardTest, ConfigurationBracketHoldsBothAndReleasesMonitorFirst) {
  set_clock(2);
  std::vector<uint8_t> sysctl = values(fake.writes_to(0x100));
  std::vector<uint8_t> expected = {0x08, 0x0C, 0x8C, 0x88, 0x80};
  EXPECT_EQ(sysctl, expected);
  EXPECT_EQ(clock_mode(), 2);
}

// With the generator off there is no flag to clear and no write is made. With it on, bit 1 is
// dropped and raised again while the other bits, here 0x40, stay as they were.
TEST_F(BoardTest, ClearTimeoutOnlyWhenTimeoutGeneratorOn) {
  clear_timeout();
  EXPECT_TRUE(fake.writes_to(0x100).empty());
  board_write(0x100, 0x42);
  fake.clear_log();
  clear_timeout();
  EXPECT_EQ(values(fake.writes_to(0x100)), (std::vector<uint8_t>{0x42, 0x40, 0x42}));
}

// The registers differ in sense. In port 0x101 a 1 enables the pin, so RESET and BR give 0x0A. In
// port 0x102 a 1 disables it, with level n on bit n-1, so disabling level 3 gives 0x04. NMIEN is
// bit 3 of EMUCTL and enables when set, so disabling L7 turns 0x78 into 0x70.
TEST_F(BoardTest, PinsUseTheirOwnRegisters) {
  set_pin_disabled(PIN_RESET, false);
  set_pin_disabled(PIN_BR, false);
  EXPECT_EQ(fake.latched[0x01], 0x0A);
  set_pin_disabled(pin_level(3), true);
  EXPECT_EQ(fake.latched[0x02], 0x04);
  // L7 (NMI) is the NMIEN bit of EMUCTL, not an IRQDIS bit.
  board_write(0x110, 0x78);
  set_pin_disabled(PIN_L7, true);
  EXPECT_EQ(fake.latched[0x10], 0x70);
  EXPECT_EQ(fake.latched[0x02], 0x04);
  EXPECT_TRUE(pin_disabled(PIN_L7));
  EXPECT_FALSE(pin_disabled(PIN_RESET));
  // HALT was never enabled, so it still reads as disabled.
  EXPECT_TRUE(pin_disabled(PIN_HALT));
  EXPECT_TRUE(pin_disabled(pin_level(3)));
  EXPECT_FALSE(pin_disabled(pin_level(4)));
}

// The status holds the level inverted: code 4 means level 3, code 0 means level 7 and code 7 means
// no request. A request makes only its own level active, not the lower ones.
TEST_F(BoardTest, InterruptPinActiveOnlyAtItsOwnLevel) {
  for (uint8_t code = 0; code < 8; ++code) {
    fake.iplstat = code;
    for (int level = 1; level <= 7; ++level)
      EXPECT_EQ(pin_active(pin_level(level)), code == 7 - level) << "code " << int(code) << " L" << level;
  }
  fake.pinstat = 0x04;
  EXPECT_TRUE(pin_active(PIN_HALT));
  EXPECT_FALSE(pin_active(PIN_BERR));
}

TEST_F(BoardTest, OutOfRangePinAndOptionAreRefused) {
  // There are eleven pins, numbered 0 to 10, so 11 is the first number past the end.
  EXPECT_FALSE(set_pin_disabled(11, true));
  EXPECT_STREQ(error_text(), "Fatal system error - MAJOR PROBLEM!!!\n");
  EXPECT_FALSE(set_option('Z', 1));
}

// The result tells whether power stayed on without a change, not whether it is on now: the third
// poll returns false although power is back. Bit 0 of port 0x100 follows the new state each time.
TEST_F(BoardTest, PollTargetPowerReportsChanges) {
  std::string message;
  // The host's idea and the board's state agree at first, so the first poll finds nothing to
  // report.
  target_power = true;
  fake.powered = true;
  EXPECT_TRUE(poll_target_power(message));
  EXPECT_EQ(message, "");
  fake.powered = false;
  EXPECT_FALSE(poll_target_power(message));
  EXPECT_EQ(message, "** Target Power Off\n");
  EXPECT_EQ(fake.latched[0x00] & 0x01, 0);
  fake.powered = true;
  EXPECT_FALSE(poll_target_power(message));
  EXPECT_EQ(message, "** Target Power On and CPU Reset\n");
  EXPECT_EQ(fake.latched[0x00] & 0x01, 1);
}

TEST_F(BoardTest, EmulationControlSequences) {
  board_write(0x110, 0x78);
  fake.running = true;
  fake.clear_log();
  stop_pulse();
  // Bit 2 of EMUCTL goes up and down again. Step mode, tested below, uses the same bit but leaves
  // it set.
  EXPECT_EQ(values(fake.writes_to(0x110)), (std::vector<uint8_t>{0x7C, 0x78}));
  EXPECT_EQ(fake.stop_pulses, 1);
  EXPECT_FALSE(is_running());

  fake.clear_log();
  clear_break_latches();
  // The two accesses at positions 3 and 4 are indexed below, so a shorter log has to end the test
  // here.
  ASSERT_EQ(fake.log.size(), 5u);
  EXPECT_EQ(values(fake.writes_to(0x11A)), (std::vector<uint8_t>{0x00, 0x0F, 0x00}));
  EXPECT_EQ(fake.log[3].port, 0x120);
  EXPECT_EQ(fake.log[4].port, 0x11F);

  set_stub_mode(2);
  EXPECT_EQ(fake.latched[0x11], 2);
  set_step_mode(true);
  EXPECT_EQ(fake.latched[0x10] & 0x04, 0x04);
}

// The order is part of what callers get: port 0x114 is read before port 0x115, each exactly once.
TEST_F(BoardTest, BreakStatusReadsEmustatThenBrkstat) {
  fake.brkstat = 0x05;
  fake.clear_log();
  uint8_t emustat = 0, brkstat = 0;
  read_break_status_raw(emustat, brkstat);
  ASSERT_EQ(fake.log.size(), 2u);
  EXPECT_EQ(fake.log[0].port, 0x114);
  EXPECT_EQ(fake.log[1].port, 0x115);
  EXPECT_EQ(brkstat, 0x05);
}

// ---- mailbox ----

TEST_F(BoardTest, SendCommandMarksTheByteWithTheLastStatus) {
  // The handshake goes in three steps: read the status, write it back with the mark bit 0x02
  // added, then write the command byte. The mark and this command both happen to be 0x02 but go to
  // different ports, 0x131 and 0x130.
  ASSERT_TRUE(mb_send_command(0x02));
  ASSERT_GE(fake.log.size(), 3u);
  EXPECT_FALSE(fake.log[0].write);
  EXPECT_EQ(fake.log[0].port, 0x131);
  EXPECT_TRUE(fake.log[1].write);
  EXPECT_EQ(fake.log[1].port, 0x131);
  EXPECT_EQ(fake.log[1].value, fake.log[0].value | 0x02);
  EXPECT_EQ(fake.log[2].port, 0x130);
  EXPECT_EQ(fake.log[2].value, 0x02);
}

TEST_F(BoardTest, SendCommandGivesUpAfterExactlyPollLimit) {
  fake.answering = false;
  EXPECT_FALSE(mb_send_command(0x02));
  // An exact count, so a loop that polls once too often or too seldom fails. No byte may be
  // written after giving up.
  EXPECT_EQ(fake.reads_of(0x131), POLL_LIMIT);
  EXPECT_TRUE(fake.writes_to(0x130).empty());
}

TEST_F(BoardTest, ByteTimeoutWithTimeoutGeneratorFailsAfterOneSeries) {
  board_write(0x100, 0x02);
  // The stall outlasts three series, so success by waiting longer is impossible and the count
  // below shows that one series was enough to give up.
  fake.tx_stall_reads = 3 * POLL_LIMIT;
  uint8_t byte = 7;
  fake.clear_log();
  EXPECT_FALSE(mb_send(&byte, 1));
  EXPECT_EQ(fake.reads_of(0x131), POLL_LIMIT);
}

int stall_prompts = 0;
int stall_sleep_ms = 0;
// Wait hook that always says to go on. It counts its calls and keeps the sleep time it was handed,
// for the test to check.
int16_t keep_waiting(int sleep_ms) {
  ++stall_prompts;
  stall_sleep_ms = sleep_ms;
  return 1;
}
// Returning 0 from the wait hook means the user wants to stop waiting.
int16_t user_pressed_escape(int) { return 0; }

TEST_F(BoardTest, ByteTimeoutWithoutTimeoutGeneratorWaitsSeriesAfterSeries) {
  board_hooks.wait_pass = keep_waiting;
  stall_prompts = 0;
  // Two whole series fail and each calls the hook once. The third meets the last 5 stalled reads
  // and succeeds on the sixth, which makes 2 * POLL_LIMIT + 6 reads.
  fake.tx_stall_reads = 2 * POLL_LIMIT + 5;
  fake.from_host.clear();
  uint8_t byte = 7;
  EXPECT_TRUE(mb_send(&byte, 1));
  EXPECT_EQ(stall_prompts, 2);
  EXPECT_GT(stall_sleep_ms, 0) << "between two series the wait sleeps rather than spins";
  EXPECT_EQ(fake.reads_of(0x131), 2 * POLL_LIMIT + 6);
}

TEST_F(BoardTest, EscapeDuringStallForcesBusTimeout) {
  board_hooks.wait_pass = user_pressed_escape;
  fake.tx_stall_reads = 5 * POLL_LIMIT;
  uint8_t byte = 7;
  fake.clear_log();
  EXPECT_FALSE(mb_send(&byte, 1));
  // On Escape the timeout generator is switched on and off again, since it was off before, and the
  // byte is never sent.
  EXPECT_EQ(values(fake.writes_to(0x100)), (std::vector<uint8_t>{0x02, 0x00}));
  EXPECT_TRUE(fake.writes_to(0x130).empty());
}

TEST_F(BoardTest, ReceiveChecksTheCommandMark) {
  board_write(0x100, 0x02);
  // Each entry is a byte and its command mark. A refused byte stays in the mailbox: 0x11 is
  // refused as a code and then read as data, and 0x22 is refused as data and then read as a code.
  fake.to_host = {{0x11, false}, {0x22, true}};
  uint8_t code = 0;
  EXPECT_FALSE(mb_receive_code(code)) << "a data byte is no reply code";
  uint8_t data[2] = {};
  EXPECT_FALSE(mb_receive(data, 2)) << "the second byte carries the mark";
  EXPECT_EQ(data[0], 0x11);
  EXPECT_TRUE(mb_receive_code(code));
  EXPECT_EQ(code, 0x22);
  fake.clear_log();
  EXPECT_FALSE(mb_receive_code(code));
  // With the queue empty and the generator on, the wait ends after a single series.
  EXPECT_EQ(fake.reads_of(0x131), POLL_LIMIT);
}

TEST_F(BoardTest, IdentificationTransaction) {
  fake.cpu_type = 1;
  uint8_t reply[MONITOR_IDENT_SIZE];
  ASSERT_TRUE(monitor_identify(reply));
  // The reply is the CPU type in byte 0, followed by the firmware text with its terminating zero.
  EXPECT_EQ(reply[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(reply + 1), fake.firmware.c_str());
  EXPECT_EQ(fake.commands, (std::vector<uint8_t>{0x02}));
}

// ---- start-up ----

TEST_F(BoardTest, ControlAndEmulationInitGiveTheStartupSettings) {
  fake.cpu_type = 1;
  ASSERT_TRUE(control_init());
  emulation_init();
  EXPECT_TRUE(cpu_is_68010);
  std::string line;
  for (char c : std::string("ABCDEFGHIJ")) line += option(c) ? "E " : "D ";
  // L is stored counting from 0 and shown counting from 1, so a stored 6 appears as 7, the seventh
  // choice.
  line += std::to_string(option('K')) + " " + std::to_string(option('L') + 1);
  EXPECT_EQ(line, "D E D E D D D E D E 2 7");
  EXPECT_EQ(clock_mode(), 1);
  EXPECT_EQ(fake.latched[0x00] & 0x0F, 0x02) << "powered off mode, timeout on, no reset held";
  EXPECT_EQ(fake.latched[0x01], 0x00);
  EXPECT_EQ(fake.latched[0x02], 0x3F);
  EXPECT_EQ(fake.latched[0x10], 0x78);
  EXPECT_EQ(fake.latched[0x11], 0x00);
}

TEST_F(BoardTest, ControlInitFailsOnSilentBoard) {
  fake.answering = false;
  EXPECT_FALSE(control_init());
  EXPECT_FALSE(cpu_is_68010);
}

// Power decides three things together: pins and interrupt levels are enabled or disabled, NMI
// follows them, and the clock comes from the target (mode 0) or from inside (mode 1).
TEST_F(BoardTest, PowerStepFollowsTargetPower) {
  control_init();
  emulation_init();
  fake.powered = true;
  target_power_step();
  EXPECT_TRUE(target_power);
  EXPECT_EQ(fake.latched[0x01], 0x0F);
  EXPECT_EQ(fake.latched[0x02], 0x00);
  EXPECT_EQ(fake.latched[0x10] & 0x08, 0x08);
  EXPECT_EQ(clock_mode(), 0);

  // A fresh board, so that the unpowered result cannot be left over from the powered half.
  install_fake_board();
  control_init();
  emulation_init();
  fake.powered = false;
  target_power_step();
  EXPECT_FALSE(target_power);
  EXPECT_EQ(fake.latched[0x01], 0x00);
  EXPECT_EQ(fake.latched[0x02], 0x3F);
  EXPECT_EQ(fake.latched[0x10] & 0x08, 0x00);
  EXPECT_EQ(clock_mode(), 1);
}

TEST_F(BoardTest, AWriteListMakesItsWritesInOrderAndKeepsTheShadows) {
  // More writes than one list holds: the full list goes out on the way, the
  // rest at the send, and nothing reaches the board before its turn.
  const uint32_t count = BoardWriteList::CAPACITY + 1000;
  auto list = std::make_unique<BoardWriteList>();
  fake.clear_log();
  std::vector<PortAccess> expected;
  for (uint32_t i = 0; i < count; ++i) {
    // Cycles through eleven ports, 0x132 to 0x13C, so each is written many times and only its last
    // value may stay in the shadow.
    const uint16_t port = static_cast<uint16_t>(0x132 + i % 11);
    const uint8_t value = static_cast<uint8_t>(i * 7);
    board_list_write(*list, port, value);
    expected.push_back({true, port, value});
    // At this point the list holds CAPACITY - 1 entries, one short of full.
    if (i == BoardWriteList::CAPACITY - 2) {
      EXPECT_TRUE(fake.log.empty()) << "sent before the list was full";
    }
  }
  // Just the one full list has gone out; the remaining 1000 writes wait for the explicit send.
  EXPECT_EQ(fake.log.size(), BoardWriteList::CAPACITY);
  board_list_send(*list);
  EXPECT_EQ(list->count, 0u);
  ASSERT_EQ(fake.log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(fake.log[i].write) << i;
    ASSERT_EQ(fake.log[i].port, expected[i].port) << i;
    ASSERT_EQ(fake.log[i].value, expected[i].value) << i;
  }
  // The shadow of each port holds its last value, as board_write leaves it.
  for (uint32_t k = 0; k < 11; ++k) {
    // Last index below count that falls on port k. With 25 writes and k = 3 it is 24 - (21 % 11) =
    // 14, and 14 % 11 is 3 while the next one, 25, is out of range.
    const uint32_t last = (count - 1) - ((count - 1 - k) % 11);
    EXPECT_EQ(board_shadow(static_cast<uint16_t>(0x132 + k)), static_cast<uint8_t>(last * 7)) << k;
  }
  board_list_send(*list);  // an empty list sends nothing
  EXPECT_EQ(fake.log.size(), expected.size());
}

}  // namespace

#include "target/memory_map.h"
#include "target/startup.h"

namespace {

// Slot 0 counts the event channel hook, slot 1 the trace hook.
int startup_calls[4];
void count_events() { ++startup_calls[0]; }
void count_trace() { ++startup_calls[1]; }

// Runs start-up from end to end. The 128 KB free show that the host takes the memory size from the
// board, and the clock mode 0 that the power step ran after the internal clock had been set.
TEST(BoardStartup, RunsTheWholeSequenceOnAnAnsweringBoard) {
  install_fake_board();
  fake.emulation_kb = 128;
  fake.cpu_type = 1;
  unit_init_hooks.event_channels = count_events;
  unit_init_hooks.trace = count_trace;
  startup_calls[0] = startup_calls[1] = 0;
  ASSERT_EQ(initialise_board_and_units(), 1);
  EXPECT_TRUE(cpu_is_68010);
  EXPECT_EQ(map_free_kbytes(), 128);
  EXPECT_TRUE(target_power);
  EXPECT_EQ(clock_mode(), 0);
  EXPECT_EQ(startup_calls[0], 1);
  EXPECT_EQ(startup_calls[1], 1);
  EXPECT_EQ(fake.commands.front(), 0x02) << "identification first";
  // The hooks are global, so they are put back; otherwise later start-ups would go on calling
  // these counters.
  unit_init_hooks = UnitInitHooks{};
}

TEST(BoardStartup, FailsOnASilentBoard) {
  install_fake_board();
  fake.answering = false;
  EXPECT_EQ(initialise_board_and_units(), 0);
}

}  // namespace

#include <unistd.h>

#include <cstdlib>

#include "platform/port_backend.h"

namespace {

// A refused name must leave the backend already in use in place and give its reason in the
// message.
TEST(PortBackend, UnknownBackendIsRefused) {
  PortBackendConfig config;
  config.backend = "parallel";
  std::string message;
  const PortBackend* before = port_backend;
  EXPECT_EQ(start_port_backend(config, message), 0);
  EXPECT_EQ(message, "unknown board backend \"parallel\"");
  EXPECT_EQ(port_backend, before);
}

#ifdef KEV_HAVE_ISA_BACKEND
// In a child that gave up root (and so the I/O permission), attaching the
// isa backend must fail with the reason.
void attach_isa_unprivileged() {
  // Each way out has its own exit code: 2 if root could not be given up, 3 if attaching succeeded,
  // 4 if the reason was wrong and 0 for the expected refusal.
  if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(2);
  PortBackendConfig config;
  config.backend = "isa";
  std::string message;
  if (start_port_backend(config, message)) std::_Exit(3);
  std::_Exit(message.find("cannot reach I/O ports 0x100-0x1CF: ioperm says") != std::string::npos ? 0 : 4);
}

TEST(PortBackend, IsaBackendRefusesWithoutPortPermission) {
  // The function runs in a child process, so the test program itself keeps its user and goes on.
  EXPECT_EXIT(attach_isa_unprivileged(), ::testing::ExitedWithCode(0), "");
}
#endif

// Leaves no backend installed, so a test that runs later has to install its own board before
// touching a port.
TEST(PortBackend, NoBackendReadsFloatHigh) {
  install_port_backend(nullptr);
  EXPECT_EQ(inp(0x114), 0xFF);
  outp(0x100, 0);  // goes nowhere, must not crash
  port_spin(10);
}

}  // namespace
