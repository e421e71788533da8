// The coverage unit: a status table, a unit map from function code and page
// to the units that watch them, and the coverage memory with one bit per unit
// for every 16-bit word of a 64 KB page.
#include "sim/board/analysis/analysis_units.h"

namespace {

bool programming(const CoverageUnit& cov) { return (cov.control & 0x80) != 0; }

void refresh_status(CoverageUnit& cov) {
  for (unsigned i = 0; i < 256; ++i) cov.status_ok[i] = cov.status_table[i] & cov.active;
}

}  // namespace

void coverage_reset(CoverageUnit& cov) {
  cov = CoverageUnit{};
  cov.control = 0x0F;
  cov.active = 0x0F;
  refresh_status(cov);
}

void coverage_out(CoverageUnit& cov, uint16_t port, uint8_t value) {
  switch (port) {
    case PORT_COV_STATUS_INDEX: cov.status_index = value; break;
    case PORT_COV_STATUS_VALUE:
      if (programming(cov)) {
        cov.status_table[cov.status_index] = (value & 1) ? 0x0F : 0;
        cov.status_ok[cov.status_index] = cov.status_table[cov.status_index] & cov.active;
      }
      break;
    case PORT_COV_ADDRESS_L:
      cov.mem_address = static_cast<uint16_t>((cov.mem_address & 0xFF00) | (value & 0xFE));
      break;
    case PORT_COV_ADDRESS_H:
      cov.mem_address = static_cast<uint16_t>((cov.mem_address & 0x00FF) | (value << 8));
      break;
    case PORT_COV_MAP_PAGE: cov.map_page = value; break;
    case PORT_COV_MAP_FC: cov.map_fc = value & 7; break;
    case PORT_COV_CONTROL:
      cov.control = value;
      cov.active = programming(cov) ? 0 : 0x0F;
      refresh_status(cov);
      break;
    case PORT_COV_MEMORY:
      // The coverage memory is four bits wide: one write sets all four units.
      if (programming(cov)) cov.memory[cov.mem_address >> 1] = value & 0x0F;
      break;
    case PORT_COV_MAP:
      if (programming(cov)) cov.unit_map[cov.map_fc * 256u + cov.map_page] = value & 0x0F;
      break;
    default: break;
  }
}

uint8_t coverage_in(CoverageUnit& cov, uint16_t port) {
  if (port != PORT_COV_READ) return 0xFF;
  // Only the units selected (active low) in the control register answer.
  const uint8_t selected = static_cast<uint8_t>(~cov.control & 0x0F);
  return static_cast<uint8_t>(cov.memory[cov.mem_address >> 1] & selected);
}
