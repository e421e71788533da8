// Register access of the CPU state: the parts that do not depend on the bus.
#include "sim/cpu/cpu.h"

namespace m68k {

uint16_t CpuState::get_sr() const {
  return uint16_t(sr_hi | (flag_x << 4) | (flag_n << 3) | (flag_z << 2) | (flag_v << 1) | flag_c);
}

void CpuState::set_sr(uint16_t v) {
  // Bits the 68000 does not implement read as zero.
  v &= 0xA71F;
  bool was_super = supervisor();
  bool now_super = (v & SR_S) != 0;
  if (was_super != now_super) {
    uint32_t t = a[7];
    a[7] = other_sp;
    other_sp = t;
  }
  sr_hi = uint16_t(v & 0xFF00);
  fc_space = now_super ? 4 : 0;
  set_ccr(uint8_t(v));
  // A lower mask may let a waiting interrupt in; T may be set.
  attention = 1;
}

void CpuState::set_ccr(uint8_t v) {
  flag_x = (v >> 4) & 1;
  flag_n = (v >> 3) & 1;
  flag_z = (v >> 2) & 1;
  flag_v = (v >> 1) & 1;
  flag_c = v & 1;
}

uint32_t CpuState::get_reg(Reg r) const {
  if (r <= REG_D7) return d[r];
  if (r <= REG_A7) return a[r - REG_A0];
  switch (r) {
    case REG_USP: return get_usp();
    case REG_SSP: return get_ssp();
    case REG_PC: return get_pc();
    case REG_SR: return get_sr();
    case REG_VBR: return vbr;
    case REG_SFC: return sfc;
    case REG_DFC: return dfc;
    default: return 0;
  }
}

void CpuState::set_reg(Reg r, uint32_t v) {
  if (r <= REG_D7) {
    d[r] = v;
  } else if (r <= REG_A7) {
    a[r - REG_A0] = v;
  } else {
    switch (r) {
      case REG_USP: set_usp(v); break;
      case REG_SSP: set_ssp(v); break;
      case REG_PC: set_pc(v); break;
      case REG_SR: set_sr(uint16_t(v)); break;
      case REG_VBR: vbr = v; break;
      case REG_SFC: sfc = uint8_t(v & 7); break;
      case REG_DFC: dfc = uint8_t(v & 7); break;
      default: break;
    }
  }
}

}  // namespace m68k
