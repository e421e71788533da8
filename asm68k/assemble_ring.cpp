/*
 * Stores recent addresses in a circular buffer that is read back like a stack.
 */
#include "asm68k/assemble_ring.h"

void ring_remember(AssembleRing& ring, uint32_t address) {
  ring.addresses[ring.newest] = address;
  ring.newest = (ring.newest + 1) % ASSEMBLE_RING_SIZE;
  if (ring.count < ASSEMBLE_RING_SIZE) ++ring.count;
}

bool ring_step_back(AssembleRing& ring, uint32_t* address) {
  if (ring.count == 0) return false;
  // Adding the size first keeps the index from going negative: slot 0 steps back to 15.
  ring.newest = (ring.newest + ASSEMBLE_RING_SIZE - 1) % ASSEMBLE_RING_SIZE;
  --ring.count;
  *address = ring.addresses[ring.newest];
  return true;
}
