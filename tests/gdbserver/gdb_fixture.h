// A gdb session on the simulated board, without a socket: packets are
// framed as the client frames them, fed to the session, and its output is
// read back with the same packet reader. Every command handler is
// installed (monitor commands and stub commands run for real), the keyboard
// is a scripted input that has not ended, and the screen is captured.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gdbserver/gdb_session.h"

constexpr uint32_t COUNT_LOOP = 0x1000;      // moveq #0,d0; moveq #1,d1; then addq/add/nop/bra.s back to 1004
constexpr uint32_t COUNT_LOOP_ADD = 0x1006;  // the add.l d1,d0 of the loop
constexpr uint32_t DATA_PAGE = 0x6000;
constexpr uint32_t GUARD_PAGE = 0x5000;

// What the session sent back for one request.
struct Exchange {
  std::string raw;                   // every byte, acknowledgements included
  std::vector<std::string> packets;  // the data of each packet, in order
  std::string console;               // the text of the "O" packets
  std::string reply() const { return packets.empty() ? std::string("<none>") : packets.back(); }
};

class GdbTest : public ::testing::Test {
 protected:
  GdbSession session;
  std::string screen;
  int keys_in[2] = {-1, -1};

  void SetUp() override;
  void TearDown() override;

  // Feeds raw bytes and decodes what came back.
  Exchange feed(const std::string& bytes);
  // One request, framed; the session's answer (polled until a run ends,
  // bounded).
  Exchange ask(const std::string& payload);
  // The last packet of the answer.
  std::string reply(const std::string& payload) { return ask(payload).reply(); }
  // Polls a running session until its stop reply came (bounded).
  Exchange wait_stop();

  static void put_words(uint32_t address, std::initializer_list<uint16_t> words);
  static uint32_t reg(uint8_t id);
  static void set_reg(uint8_t id, uint32_t value);
  static uint16_t word_at(uint32_t address);
  // "monitor" text as qRcmd sends it.
  static std::string monitor(const std::string& line);
};
