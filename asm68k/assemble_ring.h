// The addresses an interactive assembly session has written to, so that "^"
// can step back: a ring of the last 16, the oldest forgotten first.
#pragma once
#include <cstdint>

constexpr int ASSEMBLE_RING_SIZE = 16;

struct AssembleRing {
  uint32_t addresses[ASSEMBLE_RING_SIZE] = {};
  int newest = 0;  // index of the next free slot
  int count = 0;   // remembered addresses (at most ASSEMBLE_RING_SIZE)
};

// Remembers the address of an instruction just written.
void ring_remember(AssembleRing& ring, uint32_t address);
// Takes back the most recent address: true and `address` set, or false when
// none is left.
bool ring_step_back(AssembleRing& ring, uint32_t* address);
