// The coverage unit: a status table, a unit map from function code and page
// to the units that watch them, and the coverage memory with one bit per unit
// for every 16-bit word of a 64 KB page.
#include "sim/board/analysis/analysis_units.h"

namespace {

bool programming(const CoverageUnit& cov) { return (cov.control & 0x80) != 0; }

void refresh_status(CoverageUnit& cov) {
  for (unsigned i = 0; i < 256; ++i) cov.status_ok[i] = cov.status_table[i] & cov.active;
}

// Writes of any port but the control register, in order: an index, a table
// or a memory entry each. The control register stays as it is meanwhile, so
// the programming state is taken once and the latches are kept in locals (a
// table store could alias them otherwise) and stored back at the end.
void table_writes(CoverageUnit& cov, const uint16_t* ports, const uint8_t* values, uint32_t count) {
  const bool open = programming(cov);
  uint8_t status_index = cov.status_index;
  uint16_t mem_address = cov.mem_address;
  uint8_t map_page = cov.map_page;
  uint8_t map_fc = cov.map_fc;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t value = values[i];
    switch (ports[i]) {
      case PORT_COV_STATUS_INDEX: status_index = value; break;
      case PORT_COV_STATUS_VALUE:
        if (open) {
          cov.status_table[status_index] = (value & 1) ? 0x0F : 0;
          cov.status_ok[status_index] = cov.status_table[status_index] & cov.active;
        }
        break;
      case PORT_COV_ADDRESS_L:
        mem_address = static_cast<uint16_t>((mem_address & 0xFF00) | (value & 0xFE));
        break;
      case PORT_COV_ADDRESS_H:
        mem_address = static_cast<uint16_t>((mem_address & 0x00FF) | (value << 8));
        break;
      case PORT_COV_MAP_PAGE: map_page = value; break;
      case PORT_COV_MAP_FC: map_fc = value & 7; break;
      case PORT_COV_MEMORY:
        // The coverage memory is four bits wide: one write sets all four units.
        if (open) cov.memory[mem_address >> 1] = value & 0x0F;
        break;
      case PORT_COV_MAP:
        if (open) cov.unit_map[map_fc * 256u + map_page] = value & 0x0F;
        break;
      default: break;
    }
  }
  cov.status_index = status_index;
  cov.mem_address = mem_address;
  cov.map_page = map_page;
  cov.map_fc = map_fc;
}

}  // namespace

void coverage_reset(CoverageUnit& cov) {
  cov = CoverageUnit{};
  cov.control = 0x0F;
  cov.active = 0x0F;
  refresh_status(cov);
}

void coverage_out(CoverageUnit& cov, uint16_t port, uint8_t value) {
  if (port == PORT_COV_CONTROL) {
    cov.control = value;
    cov.active = programming(cov) ? 0 : 0x0F;
    refresh_status(cov);
    return;
  }
  table_writes(cov, &port, &value, 1);
}

void coverage_out_tables(CoverageUnit& cov, const uint16_t* ports, const uint8_t* values, uint32_t count) {
  table_writes(cov, ports, values, count);
}

uint8_t coverage_in(CoverageUnit& cov, uint16_t port) {
  if (port != PORT_COV_READ) return 0xFF;
  // Only the units selected (active low) in the control register answer.
  const uint8_t selected = static_cast<uint8_t>(~cov.control & 0x0F);
  return static_cast<uint8_t>(cov.memory[cov.mem_address >> 1] & selected);
}
