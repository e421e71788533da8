// A port-level stand-in of the board's trace memory for the trace tests:
// frames as the frame ports give them out, the write pointer with its two
// wrap flags, the hold bit, and a log of every port access. Every other
// port reads 0xFF, as an undecoded port does, and writes to it are only
// logged.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct FakeFrame {
  uint8_t status = 0x0E;  // fc 6, read, word
  uint32_t address = 0;
  uint16_t data = 0;
  uint8_t flags = 0x0F;  // no channel matched, no marks
};

struct FakePortAccess {
  bool write;
  uint16_t port;
  uint8_t value;
};

struct FakeTrace {
  std::array<FakeFrame, 8192> frames{};
  uint16_t pointer = 2;
  bool wrap5 = false;
  bool wrap6 = false;
  uint16_t index = 0;  // TRADRL/TRADRH
  bool hold = false;
  std::vector<FakePortAccess> log;
  std::array<uint8_t, 0xD0> written{};  // last value written per port 0x100-0x1CF

  // Stores `frames` as the newest ones, the last of them being point 1, and
  // puts the write pointer after them (no wrap).
  void record(const std::vector<FakeFrame>& newest_last);
  std::vector<FakePortAccess> writes_to(uint16_t port) const;
  int reads_of(uint16_t port) const;
};

extern FakeTrace fake_trace;

// Resets the stand-in and the host's board and trace state and installs it
// as the port backend.
void install_fake_trace();

// Frames of the usual kinds (supervisor spaces, words unless said).
FakeFrame fetch(uint32_t address, uint16_t data);  // SP program read
FakeFrame data_read(uint32_t address, uint16_t data);
FakeFrame data_write(uint32_t address, uint16_t data);
FakeFrame byte_write(uint32_t address, uint8_t data);
FakeFrame acknowledge(uint8_t level);  // interrupt acknowledge (function code 7)
FakeFrame paused(FakeFrame frame);     // the same with the pause mark
FakeFrame marked(FakeFrame frame, uint8_t flags);
