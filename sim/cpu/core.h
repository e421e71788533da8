// The interpreter behind Cpu<Bus>: bus cycles, the prefetch queue,
// effective addresses and exception processing. The instruction handlers are
// in ops.h, the dispatch table in decode.h and the run loop in run.h.
//
// Conventions inside the core:
//  - `pc` is the address of the next prefetch; `irc` holds the word at pc-2
//    (the first word after the opcode when an instruction starts), `ir` the
//    opcode being executed.
//  - Every bus cycle adds 4 clocks before its callback runs; internal cycles
//    are added with idle() where the chip spends them (their exact position
//    inside an instruction does not matter to anyone but the total does).
//  - A bus error, address error or hung cycle abandons the instruction by
//    throwing Abort, caught only in the run loop. That never happens on the
//    normal path, which therefore pays nothing for it.
#pragma once

#include <cstdint>

// The bus-cycle helpers must be inlined into the handlers for speed; the
// fault paths must not.
#define M68K_INLINE inline __attribute__((always_inline))
#define M68K_COLD __attribute__((noinline, cold))

namespace m68k {
namespace detail {

struct Abort {};

template <int S>
struct Size;
template <>
struct Size<1> {
  static constexpr uint32_t mask = 0xFF, msb = 0x80;
};
template <>
struct Size<2> {
  static constexpr uint32_t mask = 0xFFFF, msb = 0x8000;
};
template <>
struct Size<4> {
  static constexpr uint32_t mask = 0xFFFFFFFF, msb = 0x80000000;
};

// Optional Bus members: a bus without one gets the default behaviour.
template <class B>
concept HasAcknowledge = requires(B b, CpuState& s) {
  b.acknowledge(s, 1u);
};
template <class B>
concept HasInstructionHook = requires(B b, CpuState& s) {
  b.instruction(s, 0u, uint16_t(0));
};
template <class B>
concept HasResetOut = requires(B b, CpuState& s) {
  b.reset_out(s);
};
template <class B>
concept HasAddressErrorHook = requires(B b, CpuState& s) {
  b.address_error(s, 0u, 0u, 0u, true);
};

template <class B>
M68K_INLINE unsigned data_fc(const Cpu<B>& c) {
  return c.fc_space | FC_USER_DATA;
}
template <class B>
M68K_INLINE unsigned prog_fc(const Cpu<B>& c) {
  return c.fc_space | FC_USER_PROGRAM;
}
template <class B>
M68K_INLINE void idle(Cpu<B>& c, unsigned n) {
  c.clocks += n;
}

// ---------------------------------------------------------------------------
// Faults. The stacked PC of an address error is not simply the instruction
// address: it is the chip's internal PC at the moment of the fault, which
// sits 2 or 4 bytes behind the prefetch address depending on how far the
// instruction got. Callers that know better set fault_pc_bias first.
template <class B>
[[noreturn]] M68K_COLD void address_error(Cpu<B>& c, uint32_t addr, unsigned fc, bool read, unsigned access) {
  c.fault_address = addr;
  c.fault_fc = uint8_t(fc);
  c.fault_read = read;
  c.fault_address_error = true;
  c.fault_not_instruction = c.in_exception;
  c.fault_ir = c.ir;
  c.fault_pc = c.pc - c.fault_pc_bias;
  c.clocks += 4;  // the cycle starts, AS is never asserted
  if constexpr (HasAddressErrorHook<B>)
    c.bus->address_error(c, addr & 0xFFFFFF, fc, access, read);
  else
    (void)access;
  throw Abort{};
}

template <class B>
[[noreturn]] M68K_COLD void bus_fault(Cpu<B>& c, uint32_t addr, unsigned fc, bool read) {
  c.fault_address = addr;
  c.fault_fc = uint8_t(fc);
  c.fault_read = read;
  c.fault_address_error = false;
  c.fault_not_instruction = c.in_exception;
  c.fault_ir = c.ir;
  c.fault_pc = c.pc - c.fault_pc_bias;
  throw Abort{};
}

// ---------------------------------------------------------------------------
// Bus cycles.
template <class B>
M68K_INLINE uint16_t cycle_read(Cpu<B>& c, uint32_t addr, unsigned fc, unsigned acc) {
  c.clocks += 4;
  uint16_t v = c.bus->read(c, addr & 0xFFFFFF, fc, acc);
  if (c.cycle_end) [[unlikely]]
    bus_fault(c, addr, fc, true);
  return v;
}
template <class B>
M68K_INLINE void cycle_write(Cpu<B>& c, uint32_t addr, unsigned fc, unsigned acc, uint16_t v) {
  c.clocks += 4;
  c.bus->write(c, addr & 0xFFFFFF, fc, acc, v);
  if (c.cycle_end) [[unlikely]]
    bus_fault(c, addr, fc, false);
}

template <int S, class B>
M68K_INLINE uint32_t read_fc(Cpu<B>& c, uint32_t addr, unsigned fc) {
  if constexpr (S == 1) {
    if (addr & 1) return cycle_read(c, addr, fc, ACC_LDS) & 0xFF;
    return cycle_read(c, addr, fc, ACC_UDS) >> 8;
  } else {
    if (addr & 1) [[unlikely]]
      address_error(c, addr, fc, true, ACC_WORD);
    if constexpr (S == 2) {
      return cycle_read(c, addr, fc, ACC_WORD);
    } else {
      uint32_t hi = cycle_read(c, addr, fc, ACC_WORD);
      return (hi << 16) | cycle_read(c, addr + 2, fc, ACC_WORD);
    }
  }
}
template <int S, class B>
M68K_INLINE uint32_t read_data(Cpu<B>& c, uint32_t addr) {
  return read_fc<S>(c, addr, data_fc(c));
}

// Write; a long normally goes high word first, `low_first` for the cases
// where the chip writes the low word first (predecrement, read-modify-write).
template <int S, class B>
M68K_INLINE void write_fc(Cpu<B>& c, uint32_t addr, unsigned fc, uint32_t v, bool low_first = false) {
  if constexpr (S == 1) {
    if (addr & 1)
      cycle_write(c, addr, fc, ACC_LDS, uint16_t(v & 0xFF));
    else
      cycle_write(c, addr, fc, ACC_UDS, uint16_t((v & 0xFF) << 8));
  } else {
    if (addr & 1) [[unlikely]]
      address_error(c, (S == 4 && low_first) ? addr + 2 : addr, fc, false, ACC_WORD);
    if constexpr (S == 2) {
      cycle_write(c, addr, fc, ACC_WORD, uint16_t(v));
    } else {
      if (low_first) {
        cycle_write(c, addr + 2, fc, ACC_WORD, uint16_t(v));
        cycle_write(c, addr, fc, ACC_WORD, uint16_t(v >> 16));
      } else {
        cycle_write(c, addr, fc, ACC_WORD, uint16_t(v >> 16));
        cycle_write(c, addr + 2, fc, ACC_WORD, uint16_t(v));
      }
    }
  }
}
template <int S, class B>
M68K_INLINE void write_data(Cpu<B>& c, uint32_t addr, uint32_t v, bool low_first = false) {
  write_fc<S>(c, addr, data_fc(c), v, low_first);
}

// ---------------------------------------------------------------------------
// The prefetch queue.
template <class B>
M68K_INLINE uint16_t fetch_at(Cpu<B>& c, uint32_t addr) {
  if (addr & 1) [[unlikely]]
    address_error(c, addr, prog_fc(c), true, ACC_WORD | ACC_FETCH);
  return cycle_read(c, addr, prog_fc(c), ACC_WORD | ACC_FETCH);
}
// The fetch at the program counter while the queue streams on. The PC is
// even there: every way of changing it (jump, vector_to, set_pc through the
// refill) has checked the new value, and it only ever advances by 2.
template <class B>
M68K_INLINE uint16_t fetch_next(Cpu<B>& c) {
  return cycle_read(c, c.pc, prog_fc(c), ACC_WORD | ACC_FETCH);
}
// Take the extension word in irc and refill irc.
template <class B>
M68K_INLINE uint16_t ext(Cpu<B>& c) {
  uint16_t v = c.irc;
  c.irc = fetch_next(c);
  c.pc += 2;
  return v;
}
template <class B>
M68K_INLINE uint32_t ext_long(Cpu<B>& c) {
  uint32_t hi = ext(c);
  return (hi << 16) | ext(c);
}
// The prefetch that ends almost every instruction: the next opcode moves
// into ir and the word after it is read.
template <class B>
M68K_INLINE void prefetch(Cpu<B>& c) {
  c.ir = c.irc;
  c.irc = fetch_next(c);
  c.pc += 2;
}
// Continue at `target`: the two fetches that fill the queue. An odd target
// faults on the first fetch with the PC still where it was; the stacked PC is
// then pc - `bias`.
template <class B>
M68K_INLINE void check_target(Cpu<B>& c, uint32_t target, uint32_t bias) {
  if (target & 1) [[unlikely]] {
    c.fault_pc_bias = bias;
    address_error(c, target, prog_fc(c), true, ACC_WORD | ACC_FETCH);
  }
}
template <class B>
M68K_INLINE void jump(Cpu<B>& c, uint32_t target, uint32_t bias = 2) {
  check_target(c, target, bias);
  c.pc = target;
  c.ir = fetch_at(c, target);
  c.irc = fetch_at(c, target + 2);
  c.pc = target + 4;
}
// Same, in two halves, for instructions that do something in between.
template <class B>
M68K_INLINE void jump_first(Cpu<B>& c, uint32_t target, uint32_t bias = 2) {
  check_target(c, target, bias);
  c.pc = target;
  c.ir = fetch_at(c, target);
  c.pc = target + 2;
}
template <class B>
M68K_INLINE void jump_second(Cpu<B>& c) {
  c.irc = fetch_next(c);
  c.pc += 2;
}

// ---------------------------------------------------------------------------
// Effective addresses.
template <class B>
M68K_INLINE uint32_t index_ea(Cpu<B>& c, uint32_t base, uint16_t e) {
  unsigned r = (e >> 12) & 7;
  uint32_t x = (e & 0x8000) ? c.a[r] : c.d[r];
  if (!(e & 0x800)) x = uint32_t(int32_t(int16_t(x)));
  return base + x + uint32_t(int32_t(int8_t(e & 0xFF)));
}

// Address of a memory operand (modes 2-7 except immediate), making the
// extension-word fetches and internal cycles of the calculation. `predec_idle`
// is false where the chip overlaps the -(An) decrement with other work.
template <int S, class B>
M68K_INLINE uint32_t ea_address(Cpu<B>& c, unsigned mode, unsigned reg, bool predec_idle = true) {
  // The stacked PC of an address error on this operand lags the prefetch
  // address by 4 after a displacement calculation, by 0 after a word or byte
  // predecrement and by 2 otherwise.
  switch (mode) {
    case 2: c.fault_pc_bias = 2; return c.a[reg];
    case 3: {
      // A long operand at an odd address faults before the register is
      // updated; a word one after.
      c.fault_pc_bias = 2;
      uint32_t a = c.a[reg];
      if (S != 4 || !(a & 1)) c.a[reg] += (S == 1 && reg == 7) ? 2 : S;
      return a;
    }
    case 4: {
      c.fault_pc_bias = S == 4 ? 2 : 0;
      if (predec_idle) idle(c, 2);
      c.a[reg] -= (S == 1 && reg == 7) ? 2 : S;
      return c.a[reg];
    }
    case 5: c.fault_pc_bias = 4; return c.a[reg] + uint32_t(int32_t(int16_t(ext(c))));
    case 6:
      c.fault_pc_bias = 4;
      idle(c, 2);
      return index_ea(c, c.a[reg], ext(c));
    default:
      switch (reg) {
        case 0: c.fault_pc_bias = 2; return uint32_t(int32_t(int16_t(ext(c))));
        case 1: c.fault_pc_bias = 2; return ext_long(c);
        case 2: {
          c.fault_pc_bias = 4;
          uint32_t base = c.pc - 2;
          return base + uint32_t(int32_t(int16_t(ext(c))));
        }
        default: {
          c.fault_pc_bias = 4;
          idle(c, 2);
          uint32_t base = c.pc - 2;
          return index_ea(c, base, ext(c));
        }
      }
  }
}

// Operand of any source mode. PC-relative operands are read in program space.
template <int S, class B>
M68K_INLINE uint32_t read_ea(Cpu<B>& c, unsigned mode, unsigned reg) {
  if (mode == 0) return c.d[reg] & Size<S>::mask;
  if (mode == 1) return c.a[reg] & Size<S>::mask;
  if (mode == 7) {
    if (reg == 4) {
      if constexpr (S == 4)
        return ext_long(c);
      else
        return ext(c) & Size<S>::mask;
    }
    if (reg == 2 || reg == 3) {
      uint32_t a = ea_address<S>(c, mode, reg);
      return read_fc<S>(c, a, prog_fc(c));
    }
  }
  return read_data<S>(c, ea_address<S>(c, mode, reg));
}

template <int S>
M68K_INLINE void set_dreg(uint32_t& r, uint32_t v) {
  if constexpr (S == 4)
    r = v;
  else
    r = (r & ~Size<S>::mask) | (v & Size<S>::mask);
}

// ---------------------------------------------------------------------------
// Flags.
template <int S, class B>
M68K_INLINE void flags_logic(Cpu<B>& c, uint32_t r) {
  c.flag_n = (r & Size<S>::msb) != 0;
  c.flag_z = (r & Size<S>::mask) == 0;
  c.flag_v = 0;
  c.flag_c = 0;
}
template <int S, class B>
M68K_INLINE uint32_t do_add(Cpu<B>& c, uint32_t d, uint32_t s, uint32_t x = 0) {
  uint64_t r64 = uint64_t(d & Size<S>::mask) + (s & Size<S>::mask) + x;
  uint32_t r = uint32_t(r64) & Size<S>::mask;
  c.flag_c = c.flag_x = uint8_t((r64 >> (S * 8)) & 1);
  c.flag_v = ((s ^ r) & (d ^ r) & Size<S>::msb) != 0;
  c.flag_n = (r & Size<S>::msb) != 0;
  c.flag_z = r == 0;
  return r;
}
template <int S, class B>
M68K_INLINE uint32_t do_sub(Cpu<B>& c, uint32_t d, uint32_t s, uint32_t x = 0) {
  uint64_t r64 = uint64_t(d & Size<S>::mask) - (s & Size<S>::mask) - x;
  uint32_t r = uint32_t(r64) & Size<S>::mask;
  c.flag_c = c.flag_x = uint8_t((r64 >> (S * 8)) & 1);
  c.flag_v = ((s ^ d) & (r ^ d) & Size<S>::msb) != 0;
  c.flag_n = (r & Size<S>::msb) != 0;
  c.flag_z = r == 0;
  return r;
}
template <int S, class B>
M68K_INLINE void do_cmp(Cpu<B>& c, uint32_t d, uint32_t s) {
  uint8_t x = c.flag_x;
  do_sub<S>(c, d, s);
  c.flag_x = x;
}

template <class B>
M68K_INLINE bool condition(const Cpu<B>& c, unsigned cc) {
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !c.flag_c && !c.flag_z;
    case 3: return c.flag_c || c.flag_z;
    case 4: return !c.flag_c;
    case 5: return c.flag_c;
    case 6: return !c.flag_z;
    case 7: return c.flag_z;
    case 8: return !c.flag_v;
    case 9: return c.flag_v;
    case 10: return !c.flag_n;
    case 11: return c.flag_n;
    case 12: return c.flag_n == c.flag_v;
    case 13: return c.flag_n != c.flag_v;
    case 14: return !c.flag_z && c.flag_n == c.flag_v;
    default: return c.flag_z || c.flag_n != c.flag_v;
  }
}

// ---------------------------------------------------------------------------
// Exception processing.

// Enter supervisor state for an exception: returns the SR to stack.
template <class B>
inline uint16_t enter_exception(Cpu<B>& c) {
  uint16_t old = c.get_sr();
  c.set_sr(uint16_t((old | SR_S) & ~SR_T));
  return old;
}

template <class B>
inline uint32_t read_vector(Cpu<B>& c, unsigned vec) {
  uint32_t a = c.vbr + vec * 4;
  uint32_t hi = cycle_read(c, a, FC_SUPERVISOR_DATA, ACC_WORD);
  return (hi << 16) | cycle_read(c, a + 2, FC_SUPERVISOR_DATA, ACC_WORD);
}

// Stack the short frame (68000: PC and SR; 68010: format 0 adds the vector
// offset word) in the chip's order: PC low, SR, PC high.
template <class B>
inline void push_short_frame(Cpu<B>& c, uint16_t sr, uint32_t pc, unsigned vec) {
  uint32_t sp = c.a[7];
  if (c.is_68010()) {
    write_fc<2>(c, sp - 2, FC_SUPERVISOR_DATA, uint16_t(vec * 4));
    sp -= 2;
  }
  write_fc<2>(c, sp - 2, FC_SUPERVISOR_DATA, pc & 0xFFFF);
  write_fc<2>(c, sp - 6, FC_SUPERVISOR_DATA, sr);
  write_fc<2>(c, sp - 4, FC_SUPERVISOR_DATA, pc >> 16);
  c.a[7] = sp - 6;
}

// Fetch the handler address and fill the queue there.
template <class B>
inline void vector_to(Cpu<B>& c, unsigned vec) {
  uint32_t target = read_vector(c, vec);
  c.in_exception = false;
  c.fault_pc_bias = 2;
  c.pc = target;
  c.ir = fetch_at(c, target);
  idle(c, 2);
  c.irc = fetch_at(c, target + 2);
  c.pc = target + 4;
}

// A group 1/2 exception (traps, illegal, privilege, CHK, zero divide, ...).
// `stacked_pc` is the address the handler returns to.
template <class B>
inline void exception(Cpu<B>& c, unsigned vec, uint32_t stacked_pc) {
  c.in_exception = true;
  uint16_t sr = enter_exception(c);
  push_short_frame(c, sr, stacked_pc, vec);
  vector_to(c, vec);
}

// Exceptions where the instruction is not executed: no trace follows.
template <class B>
inline void exception_untraced(Cpu<B>& c, unsigned vec, uint32_t stacked_pc) {
  c.trace_pending = false;
  exception(c, vec, stacked_pc);
}

template <class B>
void illegal(Cpu<B>& c, uint16_t) {
  idle(c, 4);
  exception_untraced(c, VEC_ILLEGAL, c.pc - 4);
}
template <class B>
void privilege(Cpu<B>& c) {
  idle(c, 4);
  exception_untraced(c, VEC_PRIVILEGE, c.pc - 4);
}

// Group 0: bus error or address error, after Abort. Stacks the 7-word frame
// (68000) or the 29-word format 8 frame (68010). A fault while doing so is a
// double bus fault: the CPU halts.
template <class B>
void group0(Cpu<B>& c) {
  if (c.in_group0) {
    c.state = RUN_HALTED;
    c.in_group0 = false;
    c.in_exception = false;
    return;
  }
  c.in_group0 = true;
  c.in_exception = true;
  c.trace_pending = false;
  unsigned vec = c.fault_address_error ? VEC_ADDRESS_ERROR : VEC_BUS_ERROR;
  uint32_t pc = c.fault_pc;
  uint16_t sr = enter_exception(c);
  idle(c, 8);
  uint32_t sp = c.a[7];
  const unsigned fc = FC_SUPERVISOR_DATA;
  if (!c.is_68010()) {
    uint16_t status = uint16_t((c.fault_ir & 0xFFE0) | (c.fault_read ? 0x10 : 0) |
                               (c.fault_not_instruction ? 0x08 : 0) | (c.fault_fc & 7));
    write_fc<2>(c, sp - 2, fc, pc & 0xFFFF);
    write_fc<2>(c, sp - 6, fc, sr);
    write_fc<2>(c, sp - 4, fc, pc >> 16);
    write_fc<2>(c, sp - 8, fc, c.fault_ir);
    write_fc<2>(c, sp - 10, fc, c.fault_address & 0xFFFF);
    write_fc<2>(c, sp - 14, fc, status);
    write_fc<2>(c, sp - 12, fc, c.fault_address >> 16);
    c.a[7] = sp - 14;
  } else {
    // Format 8: SR, PC, format/offset, special status word, fault address,
    // data buffers and 16 internal words. Internal word 0 keeps the address
    // of the faulted instruction so RTE can run it again.
    // Special status word: RW (bit 8) and the function code of the cycle.
    uint16_t ssw = uint16_t((c.fault_read ? 0x0100 : 0) | (c.fault_fc & 7));
    uint32_t base = sp - 58;
    write_fc<2>(c, base + 6, fc, uint16_t(0x8000 | (vec * 4)));
    write_fc<2>(c, base + 4, fc, pc & 0xFFFF);
    write_fc<2>(c, base + 0, fc, sr);
    write_fc<2>(c, base + 2, fc, pc >> 16);
    write_fc<2>(c, base + 8, fc, ssw);
    write_fc<2>(c, base + 10, fc, c.fault_address >> 16);
    write_fc<2>(c, base + 12, fc, c.fault_address & 0xFFFF);
    write_fc<2>(c, base + 14, fc, 0);
    write_fc<2>(c, base + 16, fc, 0);
    write_fc<2>(c, base + 18, fc, 0);
    write_fc<2>(c, base + 20, fc, 0);
    write_fc<2>(c, base + 22, fc, 0);
    write_fc<2>(c, base + 24, fc, c.fault_ir);
    write_fc<2>(c, base + 26, fc, c.fault_insn_pc >> 16);
    write_fc<2>(c, base + 28, fc, c.fault_insn_pc & 0xFFFF);
    for (unsigned i = 30; i < 58; i += 2) write_fc<2>(c, base + i, fc, 0);
    c.a[7] = base;
  }
  c.in_group0 = false;
  vector_to(c, vec);
}

}  // namespace detail
}  // namespace m68k
