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

#include <algorithm>
#include <array>

#include "sim/board/bus_cycle.h"

namespace {

// The function codes of each map space (UD, UP, SD, SP).
constexpr uint8_t FC_OF_SPACE[4] = {1, 2, 5, 6};

// The target region holding all of [first, first + BLOCK_BYTES), provided no
// other region holds any byte of it (then the page is left to the full
// routing, which decides region by region).  Regions never overlap, so the
// region holding the page's first byte is the only candidate.
TargetRegion* target_page_region(TargetModel& t, uint32_t first) {
  TargetRegion* r = target_region_at(t, first);
  if (!r || uint64_t(r->base) + r->size < uint64_t(first) + BLOCK_BYTES) return nullptr;
  return r;
}

// What decides the fast routes besides each page's map entries and target
// region, read once for a whole recomputation.
struct RouteConditions {
  bool target_berr = false;  // BERR* low and enabled: no target page is plain
  // Emulation memory cycles have work to do: auto-wait with wait states, or
  // BERR sampling while BERR* is low.
  bool emem_slowed = false;
};

RouteConditions route_conditions() {
  const SimBoard& b = g_sim_board;
  RouteConditions c;
  c.target_berr = control_target_berr();
  c.emem_slowed =
      ((b.emsel & EMSEL_I_AUTOWAIT) && (b.waitctl & 7)) || ((b.emsel & EMSEL_F_BERR) && c.target_berr);
  return c;
}

// The fast route of a target (US) page.
PageRoute target_route(uint32_t page, const RouteConditions& c) {
  TargetModel& t = g_sim_board.target;
  PageRoute r;
  if (!t.powered || c.target_berr) return r;
  const uint32_t address = page * BLOCK_BYTES;
  TargetRegion* region = target_page_region(t, address);
  // A region at an odd base has its pages' words straddling stored words.
  if (!region || (region->base & 1)) return r;
  r.read = &region->bytes.words[(address - region->base) / 2];
  if (!region->rom) r.write = r.read;
  return r;
}

// The fast route of a map entry; `us` is the page's target route.
PageRoute route_of_entry(uint16_t e, const PageRoute& us, const RouteConditions& c) {
  SimBoard& b = g_sim_board;
  PageRoute r;
  switch (e & 3) {
    case ATTR_RO:
    case ATTR_RW:
      // A missing block floats; auto-wait and BERR sampling add work.
      if (!emem_present(e) || c.emem_slowed) break;
      r.read = &b.emem.words[(uint32_t(e) >> 2) * (BLOCK_BYTES / 2)];
      if ((e & 3) == ATTR_RW) r.write = r.read;
      break;
    case ATTR_NO: break;
    default: r = us; break;
  }
  return r;
}

}  // namespace

// The target routes of all pages first, then the table row by row (one
// function code after the other), so that it is written in address order.
void memory_route_all() {
  SimBoard& b = g_sim_board;
  b.routes_stale = false;
  BoardBus::forget_routes();
  const RouteConditions c = route_conditions();
  std::array<PageRoute, MAP_PAGES> us;
  for (uint32_t page = 0; page < MAP_PAGES; ++page) us[page] = target_route(page, c);
  for (unsigned fc = 0; fc < 8; ++fc) {
    PageRoute* row = &b.route[fc * MAP_PAGES];
    // The function codes outside the map's four spaces go to the target.
    const uint8_t space = map_space_of_fc(fc);
    if (space == 0xFF) {
      std::copy(us.begin(), us.end(), row);
      continue;
    }
    const uint16_t* entries = &b.map[space * MAP_PAGES];
    for (uint32_t page = 0; page < MAP_PAGES; ++page) row[page] = route_of_entry(entries[page], us[page], c);
  }
}

void memory_route_none() {
  g_sim_board.route.fill(PageRoute{});
  BoardBus::forget_routes();
}

void memory_route_space_page(uint32_t space, uint32_t page) {
  SimBoard& b = g_sim_board;
  if (b.routes_stale) return;  // the whole table is recomputed before use
  BoardBus::forget_routes();
  space &= 3;
  page &= MAP_PAGES - 1;
  const RouteConditions c = route_conditions();
  b.route[FC_OF_SPACE[space] * MAP_PAGES + page] =
      route_of_entry(b.map[space * MAP_PAGES + page], target_route(page, c), c);
}

void memory_reset_map() {
  SimBoard& b = g_sim_board;
  b.map.fill(ATTR_US);
  b.mapctl = b.mappgl = b.mappgh = b.mapblk = 0;
  memory_route_all();
}

void memory_write_mapattr(uint8_t value) {
  SimBoard& b = g_sim_board;
  // Outside update mode the map RAM is in use by the bus and ignores writes.
  if (!(b.mapctl & 1)) return;
  uint32_t page = b.mappgl | uint32_t(b.mappgh & 0x0F) << 8;
  uint32_t space = (b.mappgh >> 4) & 3;
  b.map[space * MAP_PAGES + page] = uint16_t((value & 3) | (b.mapblk & 0x7F) << 2);
  memory_route_space_page(space, page);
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
    case ATTR_RW: data = emem_read(e, address); return BUS_OK;
    case ATTR_NO: return BUS_ERROR;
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
    case ATTR_RW: return emem_write(e, address, lanes, data) ? BUS_OK : BUS_DROPPED;
    case ATTR_NO: return BUS_ERROR;
    default: {
      if (control_target_berr()) return BUS_ERROR;
      bool stored = false;
      if (!target_write(address, lanes, data, stored)) return target_missing();
      return stored ? BUS_OK : BUS_DROPPED;
    }
  }
}

}  // namespace

// The fast route of the page (see SimBoard::route): where it has one, a
// monitor access is the plain memory access the full routing would make.
const PageRoute& monitor_route(uint8_t fc, uint32_t address) {
  memory_routes_ready();
  return g_sim_board.route[size_t(fc & 7) * MAP_PAGES + (address >> 12)];
}

BusResult memory_monitor_read(uint8_t fc, uint32_t address, uint8_t size, uint16_t& value) {
  address &= 0xFFFFFF;
  if (const StoredWord* page = monitor_route(fc, address).read) {
    const uint16_t w = bus_word(page[(address & 0xFFF) >> 1].v);
    value = size != 1 ? w : (address & 1) ? uint16_t(w & 0xFF) : uint16_t(w >> 8);
    return BUS_OK;
  }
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
  if (StoredWord* page = monitor_route(fc, address).write) {
    StoredWord& w = page[(address & 0xFFF) >> 1];
    if (size == 1)
      store_lanes(w, (address & 1) ? 1u : 2u, uint16_t((value & 0xFF) * 0x101));
    else
      store_lanes(w, 3, value);
    return BUS_OK;
  }
  if (size == 1) {
    unsigned lanes = (address & 1) ? 1u : 2u;
    uint16_t w = uint16_t((value & 0xFF) << 8 | (value & 0xFF));
    return monitor_cycle_write(fc, address, lanes, w);
  }
  return monitor_cycle_write(fc, address, 3, value);
}
