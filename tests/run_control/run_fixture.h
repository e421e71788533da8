// The simulated board with a few small 68000 programs in target RAM, the
// screen captured, the keyboard fed from a pipe (a scripted input that has
// not ended), and the run engine and its hooks back at their start-up state.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

// Program addresses (see run_fixture.cpp for the code).
constexpr uint32_t COUNT_LOOP = 0x1000;    // moveq, moveq, then addq/add/nop/bra.s back to 1004
constexpr uint32_t USER_LOOP = 0x2000;     // addq.l #1,d2; bra.s
constexpr uint32_t WRITE_LOOP = 0x3000;    // writes the page at 004000 for ever
constexpr uint32_t GUARD_READ = 0x3100;    // reads the page at 005000
constexpr uint32_t DOUBLE_FAULT = 0x3200;  // odd supervisor stack, then TRAP #0
constexpr uint32_t WRITE_PAGE = 0x4000;
constexpr uint32_t GUARD_PAGE = 0x5000;

class RunTest : public ::testing::Test {
 protected:
  std::string screen;
  int keys_in[2] = {-1, -1};

  void SetUp() override;
  void TearDown() override;

  // Keys as a scripted session sends them, and the end of that input.
  void type(const std::string& keys);
  void end_input();
  // Runs a command handler on a command line; returns what it showed.
  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line);
  // The main loop's poll: 1 when a stop was handled.
  int16_t poll(std::string& command, std::string& report);
  // Words into target memory (supervisor program space).
  static void put_words(uint32_t address, std::initializer_list<uint16_t> words);
  static uint32_t reg(uint8_t id);
  static void set_reg(uint8_t id, uint32_t value);
  // Polls until the board stopped (bounded; fails the test when it never does).
  static void wait_stopped();
};
