// The memory map RAM and the monitor's way into memory.
//
// The map RAM holds one entry per 4 KB page and address space (UD, UP, SD,
// SP): a 2-bit attribute and the 4 KB emulation-memory block serving the
// page.  The host stores an entry by writing the page and space (MAPPGL,
// MAPPGH), the block (MAPBLK) and then the attribute (MAPATTR), all while the
// update mode of MAPCTL is on.
//
// The monitor runs on the board's CPU, so its accesses go through the same
// map and memories as the user program's, with two differences: it may write
// read-only emulation memory (that is how programs get into emulated ROM),
// and its cycles are never seen by the analysis units.
#include "sim/board/memory_system.h"

void memory_reset_map() {
  SimBoard& b = g_sim_board;
  b.map.fill(ATTR_US);
  b.mapctl = b.mappgl = b.mappgh = b.mapblk = 0;
}

void memory_write_mapattr(uint8_t value) {
  SimBoard& b = g_sim_board;
  // Outside update mode the map RAM is in use by the bus and ignores writes.
  if (!(b.mapctl & 1)) return;
  uint32_t page = b.mappgl | uint32_t(b.mappgh & 0x0F) << 8;
  uint32_t space = (b.mappgh >> 4) & 3;
  b.map[space * MAP_PAGES + page] = uint16_t((value & 3) | (b.mapblk & 0x7F) << 2);
}

namespace {

// A target cycle nobody answers: the timeout generator ends it after the
// programmed clocks, or it waits for ever.
BusResult target_missing() {
  SimBoard& b = g_sim_board;
  if (!(b.sysctl & SYS_TOEN)) return BUS_HANG;
  b.toflag = true;
  board_advance_clocks(control_timeout_clocks());
  return BUS_TIMEOUT;
}

BusResult monitor_cycle_read(uint8_t fc, uint32_t address, unsigned lanes, uint16_t& data) {
  uint16_t e = map_entry(fc, address);
  switch (e & 3) {
    case ATTR_RO:
    case ATTR_RW:
      data = emem_read(e, address);
      return BUS_OK;
    case ATTR_NO:
      return BUS_ERROR;
    default:
      if (control_target_berr()) return BUS_ERROR;
      if (!target_read(address, lanes, data)) return target_missing();
      return BUS_OK;
  }
}

BusResult monitor_cycle_write(uint8_t fc, uint32_t address, unsigned lanes, uint16_t data) {
  uint16_t e = map_entry(fc, address);
  switch (e & 3) {
    case ATTR_RO:
    case ATTR_RW:
      return emem_write(e, address, lanes, data) ? BUS_OK : BUS_DROPPED;
    case ATTR_NO:
      return BUS_ERROR;
    default: {
      if (control_target_berr()) return BUS_ERROR;
      bool stored = false;
      if (!target_write(address, lanes, data, stored)) return target_missing();
      return stored ? BUS_OK : BUS_DROPPED;
    }
  }
}

}  // namespace

BusResult memory_monitor_read(uint8_t fc, uint32_t address, uint8_t size, uint16_t& value) {
  address &= 0xFFFFFF;
  if (size == 1) {
    unsigned lanes = (address & 1) ? 1u : 2u;
    uint16_t w = 0xFFFF;
    BusResult r = monitor_cycle_read(fc, address, lanes, w);
    value = (address & 1) ? uint16_t(w & 0xFF) : uint16_t(w >> 8);
    return r;
  }
  return monitor_cycle_read(fc, address, 3, value);
}

BusResult memory_monitor_write(uint8_t fc, uint32_t address, uint8_t size, uint16_t value) {
  address &= 0xFFFFFF;
  if (size == 1) {
    unsigned lanes = (address & 1) ? 1u : 2u;
    uint16_t w = uint16_t((value & 0xFF) << 8 | (value & 0xFF));
    return monitor_cycle_write(fc, address, lanes, w);
  }
  return monitor_cycle_write(fc, address, 3, value);
}
