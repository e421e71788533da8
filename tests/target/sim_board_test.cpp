// The host side against the simulated board of this build: start-up, the
// size probe, memory and register access through the real port decoder and
// monitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/port_backend.h"
#include "shell/errors.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/startup.h"
#include "target/target_access.h"

namespace {

// Runs the host code against the simulated board from start-up to a running program. Each test
// calls start_sim() first, which starts the port backend with the given memory size and CPU model
// and then initialises the board; a backend that can't start is recorded as a failure with its
// message. After that the tests map memory, move data and registers through the monitor, and
// compare both the returned counts and the error text.
bool start_sim(int emulation_kb, int cpu = 68000) {
  PortBackendConfig config;
  config.emulation_kb = emulation_kb;
  config.cpu_model = cpu;
  std::string message;
  if (!start_port_backend(config, message)) {
    ADD_FAILURE() << message;
    return false;
  }
  return initialise_board_and_units() == 1;
}

TEST(SimulatedBoard, StartupProbesEmulationMemory) {
  // Every size the board can be given is the size the probe measures.
  for (int kb = 0; kb <= 512; kb += 64) {
    ASSERT_TRUE(start_sim(kb)) << kb;
    EXPECT_EQ(map_free_kbytes(), kb);
    EXPECT_TRUE(target_power);
  }
}

TEST(SimulatedBoard, IdentifiesTheCpuAndFirmware) {
  ASSERT_TRUE(start_sim(512, 68010));
  EXPECT_TRUE(cpu_is_68010);
  std::string text;
  ASSERT_TRUE(firmware_text(text));
  EXPECT_NE(text.find("THE MARLIN ICE"), std::string::npos) << text;
}

TEST(SimulatedBoard, MemoryAndRegistersThroughTheMonitor) {
  ASSERT_TRUE(start_sim(512));
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x4000, 0x5FFF, ATTR_RW, failed));
  std::vector<uint8_t> data(0x1800);
  // The step of 3 is odd, so values repeat only after 256 bytes and shifted data would show. The
  // block runs from 0x4400 to 0x5BFF and so crosses a page boundary.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3 + 1);
  ASSERT_EQ(write_memory(SPACE_SD, 0x4400, data.size(), 1, data.data(), true, false), data.size());
  std::vector<uint8_t> back(data.size());
  ASSERT_EQ(read_memory(SPACE_SD, 0x4400, back.size(), 1, back.data(), false), back.size());
  EXPECT_EQ(back, data);
  uint16_t word = 0;
  // The range was mapped for all spaces, so SP sees what was written through SD. The lower address
  // holds the high byte: 0x01 and 0x04 give 0x0104.
  ASSERT_EQ(read_memory(SPACE_SP, 0x4400, 1, 2, &word, false), 1u);
  EXPECT_EQ(word, (data[0] << 8) | data[1]);

  ASSERT_TRUE(write_register(REG_D0 + 2, 0x12345678));
  uint32_t value = 0;
  ASSERT_TRUE(read_register(REG_D0 + 2, value));
  EXPECT_EQ(value, 0x12345678u);

  ASSERT_TRUE(map_set_range(SPACE_SD, 0x6000, 0x6FFF, ATTR_NO, failed));
  uint8_t bytes[0x20];
  // The 16 bytes from 0x5FF0 to 0x5FFF are read before the guarded page begins, and the return
  // value counts just those.
  EXPECT_EQ(read_memory(SPACE_SD, 0x5FF0, 0x20, 1, bytes, false), 0x10u);
  EXPECT_STREQ(error_text(), "Memory guarded access error at SD:006000.\n");
}

TEST(SimulatedBoard, TargetMemoryTimeoutReportedByTheMonitor) {
  ASSERT_TRUE(start_sim(512));
  // The default target has RAM from 0 to 0FFFFF only; above it nothing
  // answers and the timeout generator ends the cycle.
  uint16_t words[4] = {};
  // The result counts units, not bytes: the words at 0FFFFC and 0FFFFE arrive and the third, at
  // 100000, times out.
  EXPECT_EQ(read_memory(SPACE_SD, 0x0FFFFC, 4, 2, words, false), 2u);
  EXPECT_STREQ(error_text(), "Memory timeout error at SD:100000.\n");
  EXPECT_FALSE(timeout_occurred()) << "the timeout flag was cleared";
  EXPECT_EQ(write_memory(SPACE_UD, 0x100000, 1, 2, words, true, false), 0u);
  EXPECT_STREQ(error_text(), "Memory timeout error at UD:100000.\n");
}

}  // namespace

namespace {

TEST(SimulatedBoard, ForceStopsTheRunningProgramForAnAccessAndRestartsIt) {
  ASSERT_TRUE(start_sim(512));
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0, 0xFFFF, ATTR_RW, failed));
  // The branch to itself keeps the program counter at 0x1000, which the last check of this test
  // relies on.
  const uint16_t loop[] = {0x60FE};  // BRA.S to itself
  ASSERT_EQ(write_memory(SPACE_SP, 0x1000, 1, 2, loop, true, false), 1u);
  const uint8_t marker = 0x5A;
  ASSERT_EQ(write_memory(SPACE_SD, 0x2000, 1, 1, &marker, true, false), 1u);
  // The registers must be set before the start. Both stack pointers lie in the range mapped as RW
  // above.
  ASSERT_TRUE(write_register(REG_PC, 0x1000));
  ASSERT_TRUE(write_register(REG_SSP, 0x8000));
  ASSERT_TRUE(write_register(REG_USP, 0x7000));
  ASSERT_TRUE(restart_user_program());
  ASSERT_TRUE(is_running());

  uint8_t byte = 0;
  // The last argument decides what happens while a program runs: false refuses the access, true
  // stops the program, does the access and starts it again.
  EXPECT_EQ(read_memory(SPACE_SD, 0x2000, 1, 1, &byte, false), 0u);
  EXPECT_STREQ(error_text(), "Emulation in progress - Type \"STOP\" first.\n");
  EXPECT_EQ(read_memory(SPACE_SD, 0x2000, 1, 1, &byte, true), 1u);
  EXPECT_EQ(byte, 0x5A);
  EXPECT_TRUE(is_running()) << "started again after the access";

  stop_pulse();
  // The limit makes a board that doesn't stop fail the next check instead of hanging the test.
  for (int i = 0; i < POLL_LIMIT && is_running(); ++i) {}
  EXPECT_FALSE(is_running());
  uint32_t pc = 0;
  ASSERT_TRUE(read_register(REG_PC, pc));
  EXPECT_EQ(pc, 0x1000u);
}

}  // namespace
