// Memory routing shared by the CPU's bus cycles and the monitor's accesses:
// the map RAM lookup, the emulation memory and the target's memory.  Kept
// inline because it sits on the per-cycle path.
#pragma once

#include "sim/board/board_state.h"

// Map space index of a function code: UD 0, UP 1, SD 2, SP 3 (the space
// select of MAPPGH); 0xFF for the function codes the map does not cover.
inline uint8_t map_space_of_fc(unsigned fc) {
  static constexpr uint8_t table[8] = {0xFF, 0, 1, 0xFF, 0xFF, 2, 3, 0xFF};
  return table[fc & 7];
}

// The map entry for a cycle: attribute in bits 0-1, block in bits 2-8.  The
// reserved function codes reach the target directly.
inline uint16_t map_entry(unsigned fc, uint32_t address) {
  uint8_t s = map_space_of_fc(fc);
  if (s == 0xFF) return ATTR_US;
  return g_sim_board.map[size_t(s) * MAP_PAGES + ((address >> 12) & 0xFFF)];
}

// Emulation memory.  A block the board does not have installed floats: it
// reads all ones and drops writes (this is what the host's size probe sees).
inline bool emem_present(uint16_t entry) { return (uint32_t(entry) >> 2) < g_sim_board.emulation_blocks; }

inline uint16_t emem_read(uint16_t entry, uint32_t address) {
  if (!emem_present(entry)) return 0xFFFF;
  const uint8_t* p = &g_sim_board.emem[(uint32_t(entry) >> 2) * BLOCK_BYTES + (address & 0xFFE)];
  return uint16_t(p[0] << 8 | p[1]);
}

// `lanes`: bit 1 upper (even byte, data bits 8-15), bit 0 lower (odd byte).
inline bool emem_write(uint16_t entry, uint32_t address, unsigned lanes, uint16_t data) {
  if (!emem_present(entry)) return false;
  uint8_t* p = &g_sim_board.emem[(uint32_t(entry) >> 2) * BLOCK_BYTES + (address & 0xFFE)];
  if (lanes & 2) p[0] = uint8_t(data >> 8);
  if (lanes & 1) p[1] = uint8_t(data);
  return true;
}

// Target memory.  Returns false when some strobed byte has no memory behind
// it (no DTACK from the target).
inline bool target_read(uint32_t address, unsigned lanes, uint16_t& data) {
  TargetModel& t = g_sim_board.target;
  if (!t.powered) return false;
  uint32_t even = address & 0xFFFFFE;
  uint16_t v = 0xFFFF;
  if (lanes & 2) {
    TargetRegion* r = target_region_at(t, even);
    if (!r) return false;
    v = uint16_t((v & 0x00FF) | r->bytes[even - r->base] << 8);
  }
  if (lanes & 1) {
    TargetRegion* r = target_region_at(t, even + 1);
    if (!r) return false;
    v = uint16_t((v & 0xFF00) | r->bytes[even + 1 - r->base]);
  }
  data = v;
  return true;
}

// `stored` tells whether the bytes were kept (false for ROM).
inline bool target_write(uint32_t address, unsigned lanes, uint16_t data, bool& stored) {
  TargetModel& t = g_sim_board.target;
  if (!t.powered) return false;
  uint32_t even = address & 0xFFFFFE;
  TargetRegion* hi = nullptr;
  TargetRegion* lo = nullptr;
  if (lanes & 2) {
    hi = target_region_at(t, even);
    if (!hi) return false;
  }
  if (lanes & 1) {
    lo = target_region_at(t, even + 1);
    if (!lo) return false;
  }
  stored = true;
  if (hi) {
    if (hi->rom)
      stored = false;
    else
      hi->bytes[even - hi->base] = uint8_t(data >> 8);
  }
  if (lo) {
    if (lo->rom)
      stored = false;
    else
      lo->bytes[even + 1 - lo->base] = uint8_t(data);
  }
  return true;
}
