// The instruction handlers. Each one makes the bus cycles of its instruction
// in the order the 68000 makes them and ends with the prefetch of the next
// opcode (or the two fetches of a jump). Internal cycles are added so the
// instruction takes the chip's clock count.
#pragma once

#include <cstdint>

namespace m68k {
namespace detail {

// Passed as a template argument, so each handler is built for one operation and the tests on it
// vanish at compile time.
enum AluOp { OP_ADD, OP_SUB, OP_AND, OP_OR, OP_EOR, OP_CMP };

// Takes the low S bytes of v as signed and ignores the bits above them: sext<2>(0x18000) gives
// 0xFFFF8000. Long values pass through unchanged.
template <int S>
inline uint32_t sext(uint32_t v) {
  if constexpr (S == 1) return uint32_t(int32_t(int8_t(v)));
  if constexpr (S == 2) return uint32_t(int32_t(int16_t(v)));
  return v;
}

// Handlers specialised on an effective-address kind K (0-6 the modes, 7-11
// abs.w abs.l d16(PC) d8(PC,Xn) #imm) have the mode, and for mode 7 the
// register field, as constants; K = -1 decodes them from the opcode.
constexpr unsigned kind_mode(int k, unsigned op_mode) { return k < 0 ? op_mode : k < 7 ? unsigned(k) : 7u; }
// Kinds 7 to 11 map to register fields 0 to 4 of mode 7, so K = 9 becomes mode 7, register 2,
// which is d16(PC). K = -1 and the plain modes keep the register number of the opcode.
constexpr unsigned kind_reg(int k, unsigned op_reg) { return k < 7 ? op_reg : unsigned(k - 7); }

// True for operands that need no data read: Dn, An and #imm. Long arithmetic takes two more
// internal clocks for these than for memory.
inline bool reg_or_imm(unsigned mode, unsigned reg) { return mode <= 1 || (mode == 7 && reg == 4); }

// Computes d OP s at size S and sets the flags. Logic results are cut to the operand size before
// the flags are taken, so stray upper bits cannot disturb N or Z.
template <int S, int OP, class B>
inline uint32_t alu(Cpu<B>& c, uint32_t d, uint32_t s) {
  if constexpr (OP == OP_ADD) return do_add<S>(c, d, s);
  if constexpr (OP == OP_SUB) return do_sub<S>(c, d, s);
  uint32_t r;
  if constexpr (OP == OP_AND) r = d & s;
  if constexpr (OP == OP_OR) r = d | s;
  if constexpr (OP == OP_EOR) r = d ^ s;
  if constexpr (OP == OP_CMP) {
    // CMP hands d back unchanged. Callers that can be built for CMP test OP and skip the store.
    do_cmp<S>(c, d, s);
    return d;
  } else {
    r &= Size<S>::mask;
    flags_logic<S>(c, r);
    return r;
  }
}

// <ea>,Dn forms of ADD SUB AND OR CMP.
template <int S, int OP, int K, class B>
void op_alu_ea_dn(Cpu<B>& c, uint16_t op) {
  unsigned m = kind_mode(K, (op >> 3) & 7), r = kind_reg(K, op & 7);
  // The source is read before the prefetch because the operand's bus cycles and extension words
  // come ahead of the next opcode fetch.
  uint32_t s = read_ea<S>(c, m, r);
  uint32_t& d = c.d[(op >> 9) & 7];
  prefetch(c);
  uint32_t res = alu<S, OP>(c, d & Size<S>::mask, s);
  if constexpr (OP != OP_CMP) set_dreg<S>(d, res);
  // ADD.L D0,D1 takes a 4-clock prefetch plus 4 internal clocks, 8 in all. With a memory source
  // the internal part is 2, and CMP.L uses 2 for either kind of source.
  if constexpr (S == 4) idle(c, (OP != OP_CMP && reg_or_imm(m, r)) ? 4 : 2);
}

// Dn,<ea> forms of ADD SUB AND OR EOR (memory, or Dn for EOR).
template <int S, int OP, class B>
void op_alu_dn_ea(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t s = c.d[(op >> 9) & 7] & Size<S>::mask;
  if (m == 0) {
    uint32_t res = alu<S, OP>(c, c.d[r] & Size<S>::mask, s);
    set_dreg<S>(c.d[r], res);
    prefetch(c);
    if constexpr (S == 4) idle(c, 4);
    return;
  }
  uint32_t a = ea_address<S>(c, m, r);
  uint32_t v = read_data<S>(c, a);
  uint32_t res = alu<S, OP>(c, v, s);
  // The next opcode is fetched before the result goes out, so a store that hits the word being
  // fetched comes too late to change what the queue holds. The last argument of the write asks for
  // a long's low word first.
  prefetch(c);
  write_data<S>(c, a, res, true);
}

// ADDA SUBA CMPA.
template <int S, int OP, int K, class B>
void op_alu_an(Cpu<B>& c, uint16_t op) {
  unsigned m = kind_mode(K, (op >> 3) & 7), r = kind_reg(K, op & 7);
  // Word sources are widened first because the operation works on the whole address register:
  // ADDA.W #$8000 adds 0xFFFF8000. CMPA.W likewise compares all 32 bits.
  uint32_t s = sext<S>(read_ea<S>(c, m, r));
  // This is a reference whose value is read after the source fetch, so ADDA.L (A0)+,A0 adds to the
  // already incremented A0.
  uint32_t& a = c.a[(op >> 9) & 7];
  prefetch(c);
  if constexpr (OP == OP_CMP) {
    do_cmp<4>(c, a, s);
    idle(c, 2);
  } else {
    // Plain arithmetic rather than alu(), since ADDA and SUBA leave the flags alone.
    a = (OP == OP_ADD) ? a + s : a - s;
    idle(c, (S == 2 || reg_or_imm(m, r)) ? 4 : 2);
  }
}

// ORI ANDI SUBI ADDI EORI CMPI #imm,<ea>.
template <int S, int OP, class B>
void op_alu_imm(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t imm;
  // The immediate precedes the extension words of the destination in the instruction stream, so it
  // must leave the queue before ea_address runs. A byte immediate sits in the low half of its
  // word.
  if constexpr (S == 4)
    imm = ext_long(c);
  else
    imm = ext(c) & Size<S>::mask;
  if (m == 0) {
    uint32_t res = alu<S, OP>(c, c.d[r] & Size<S>::mask, imm);
    if constexpr (OP != OP_CMP) set_dreg<S>(c.d[r], res);
    prefetch(c);
    if constexpr (S == 4) idle(c, OP == OP_CMP ? 2 : 4);
    return;
  }
  uint32_t a = ea_address<S>(c, m, r);
  // PC-relative operands are read with the program function code, other memory operands with the
  // data one.
  uint32_t v = (m == 7 && (r == 2 || r == 3)) ? read_fc<S>(c, a, prog_fc(c)) : read_data<S>(c, a);
  uint32_t res = alu<S, OP>(c, v, imm);
  prefetch(c);
  if constexpr (OP != OP_CMP) write_data<S>(c, a, res, true);
}

// After SR/CCR changes the chip refills the queue from the next instruction.
template <class B>
inline void refill_after_sr(Cpu<B>& c) {
  // Between steps c.pc stands 2 past the word held in irc, so c.pc - 2 is the next instruction.
  // For ANDI #imm,SR at 0x1000, c.pc is 0x1006 here: ir is fetched from 0x1004, irc from 0x1006,
  // and c.pc ends at 0x1008.
  c.ir = fetch_at(c, c.pc - 2);
  c.irc = fetch_at(c, c.pc);
  c.pc += 2;
}

// ORI/ANDI/EORI to CCR (SR=false) or SR (SR=true).
template <int OP, bool SR, class B>
void op_logic_sr(Cpu<B>& c, uint16_t) {
  // Tested before the immediate is taken from the queue, so a privilege exception starts with c.pc
  // still 4 past the opcode.
  if (SR && !c.supervisor()) return privilege(c);
  uint16_t v = ext(c);
  uint16_t cur = c.get_sr();
  // Widens the CCR immediate so that the upper byte of SR passes through unchanged: 0x04 becomes
  // 0xFF04 for AND, but 0x0004 for OR and EOR.
  if (!SR) v = uint16_t((v & 0xFF) | 0xFF00) & (OP == OP_AND ? 0xFFFF : 0x00FF);
  uint16_t res = OP == OP_AND ? (cur & v) : OP == OP_OR ? (cur | v) : (cur ^ v);
  idle(c, 8);
  if (SR)
    c.set_sr(res);
  else
    c.set_ccr(uint8_t(res));
  // Runs after the new SR is in place, so both fetches are made in the mode it selects.
  refill_after_sr(c);
}

// MOVE and MOVEA.
template <int S, int SK, int DK, class B>
void op_move(Cpu<B>& c, uint16_t op) {
  unsigned sm = kind_mode(SK, (op >> 3) & 7), sr = kind_reg(SK, op & 7);
  unsigned dm = kind_mode(DK, (op >> 6) & 7), dr = kind_reg(DK, (op >> 9) & 7);
  // The source is complete, including any step of its address register, before the destination
  // address is worked out. MOVE.W (A0)+,(A0)+ therefore copies to the word after the source.
  uint32_t v = read_ea<S>(c, sm, sr);
  switch (dm) {
    case 0:
      set_dreg<S>(c.d[dr], v);
      flags_logic<S>(c, v);
      prefetch(c);
      return;
    case 1:
      // MOVEA replaces all 32 bits, sign-extending a word, and sets no flags.
      c.a[dr] = sext<S>(v);
      prefetch(c);
      return;
    case 4: {
      c.fault_pc_bias = 2;
      // A byte push through A7 moves it by 2 to keep the stack pointer even: 0x1000 becomes
      // 0x0FFE, whereas another register would become 0x0FFF.
      uint32_t a = c.a[dr] - ((S == 1 && dr == 7) ? 2 : S);
      flags_logic<S>(c, v);
      if constexpr (S == 4) {
        // The long form writes the low word first and only then takes the
        // prefetched word into ir and the new address into An.
        uint16_t next = c.irc;
        c.irc = fetch_at(c, c.pc);
        c.pc += 2;
        write_data<4>(c, a, v, true);
        c.ir = next;
        c.a[dr] = a;
      } else {
        c.a[dr] = a;
        // Byte and word stores to -(An) fetch the next opcode before writing. The other memory
        // destinations of MOVE write first.
        prefetch(c);
        write_data<S>(c, a, v);
      }
      return;
    }
    case 7:
      if (dr == 1 && sm >= 2 && !(sm == 7 && sr == 4)) {
        // From memory to abs.l the chip writes before taking the second
        // address word out of the queue.
        uint32_t hi = ext(c);
        // ext has returned the high address word and moved the low one into irc, where it is read
        // without being consumed. The ext after the write removes it from the queue.
        uint32_t a = (hi << 16) | c.irc;
        c.fault_pc_bias = 2;
        // A long at an odd address is going to fault, and the flags then reflect the low word
        // alone.
        if (S == 4 && (a & 1))
          flags_logic<2>(c, v);
        else
          flags_logic<S>(c, v);
        write_data<S>(c, a, v);
        ext(c);
        prefetch(c);
        return;
      }
      [[fallthrough]];
    default: {
      // A fault on the destination stacks a PC 2 further on than one on a
      // source with the same mode would (abs.w excepted).
      uint32_t a = ea_address<S>(c, dm, dr);
      c.fault_pc_bias = (dm == 5 || dm == 6 || dm == 7) ? 2 : 0;
      // The address calculation has already stepped An; a is its value before the step, so storing
      // it undoes the increment.
      if (S == 2 && dm == 3 && (a & 1)) c.a[dr] = a;  // faults before An moves
      // A long's flags are set from its low word first: that is what a
      // fault on the write leaves in SR.
      // From a register to (An)/(An)+ the fault comes before any flag is set.
      // With a displacement or abs.w destination only N and Z are set, from
      // the high word.
      if (S == 4 && (a & 1)) {
        // With v = 0x00008000 and an odd address, this branch gives N = 0 and Z = 1 from the high
        // word 0x0000. The (An) and (An)+ branch below would give N = 1 and Z = 0 from the low
        // word.
        if (dm >= 5) {
          c.flag_n = (v >> 31) & 1;
          c.flag_z = (v >> 16) == 0;
          if (!reg_or_imm(sm, sr) || dm == 7) c.flag_v = c.flag_c = 0;
        } else if (!reg_or_imm(sm, sr)) {
          flags_logic<2>(c, v);
        }
      } else {
        flags_logic<S>(c, v);
      }
      // The flags are settled before this write because a fault abandons the handler here, and SR
      // is stacked as it then stands.
      write_data<S>(c, a, v);
      prefetch(c);
      return;
    }
  }
}

// The 8-bit immediate inside the opcode fills the whole register: 0x80 loads 0xFFFFFF80 and sets
// N.
template <class B>
void op_moveq(Cpu<B>& c, uint16_t op) {
  uint32_t v = sext<1>(op & 0xFF);
  c.d[(op >> 9) & 7] = v;
  flags_logic<4>(c, v);
  prefetch(c);
}

// NEGX CLR NEG NOT.
enum UnaryOp { U_NEGX, U_CLR, U_NEG, U_NOT };
template <int S, int OP, class B>
inline uint32_t unary(Cpu<B>& c, uint32_t v) {
  if constexpr (OP == U_NEGX) {
    // NEGX can clear Z but not set it, so the old value is kept across the subtraction. A chain of
    // NEGX that starts with Z set ends with Z set only if every part was zero.
    uint8_t z = c.flag_z;
    uint32_t r = do_sub<S>(c, 0, v, c.flag_x);
    c.flag_z = z && r == 0;
    return r;
  }
  if constexpr (OP == U_NEG) return do_sub<S>(c, 0, v);
  if constexpr (OP == U_CLR) {
    flags_logic<S>(c, 0);
    return 0;
  }
  // Masked because ~v sets the bits above the operand size, which would otherwise spoil the result
  // and its zero test.
  uint32_t r = ~v & Size<S>::mask;
  flags_logic<S>(c, r);
  return r;
}
template <int S, int OP, class B>
void op_unary(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  if (m == 0) {
    set_dreg<S>(c.d[r], unary<S, OP>(c, c.d[r] & Size<S>::mask));
    prefetch(c);
    if constexpr (S == 4) idle(c, 2);
    return;
  }
  uint32_t a = ea_address<S>(c, m, r);
  // CLR makes this read too, although unary ignores the value. A device register with read side
  // effects sees the cycle.
  uint32_t v = read_data<S>(c, a);
  uint32_t res = unary<S, OP>(c, v);
  prefetch(c);
  write_data<S>(c, a, res, true);
}

// MOVE from SR (from CCR on the 68010 with `CCR`).
template <bool CCR, class B>
void op_move_from_sr(Cpu<B>& c, uint16_t op) {
  // Reading SR is privileged on the 68010 but not on the 68000. The CCR form is open to user code.
  if (!CCR && c.is_68010() && !c.supervisor()) return privilege(c);
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint16_t v = CCR ? c.get_ccr() : c.get_sr();
  if (m == 0) {
    set_dreg<2>(c.d[r], v);
    prefetch(c);
    idle(c, 2);
    return;
  }
  uint32_t a = ea_address<2>(c, m, r);
  // The 68000 reads the destination and discards the result before writing. The 68010 leaves that
  // cycle out.
  if (!c.is_68010()) read_data<2>(c, a);
  prefetch(c);
  write_data<2>(c, a, v);
}

// MOVE to CCR / to SR.
template <bool SR, class B>
void op_move_to_sr(Cpu<B>& c, uint16_t op) {
  if (SR && !c.supervisor()) return privilege(c);
  // The source is read under the old SR, and the mode changes only afterwards. The refill then
  // fetches under the new one.
  uint16_t v = uint16_t(read_ea<2>(c, (op >> 3) & 7, op & 7));
  idle(c, 4);
  if (SR)
    c.set_sr(v);
  else
    c.set_ccr(uint8_t(v));
  refill_after_sr(c);
}

// Decimal arithmetic on bytes: X and C from the decimal carry, Z cleared
// when non-zero, N from bit 7 and V from the correction as the chip makes
// them (both follow the binary result of the corrected sum).
template <class B>
inline uint8_t bcd_add(Cpu<B>& c, uint8_t d, uint8_t s) {
  // Adds the low digits first. For 0x95 + 0x17 with X clear: 5 + 7 = 12 is corrected to 0x12, the
  // high digits bring it to 0xB2, and as that exceeds 0x9F, 0x60 is added. The result is 0x12 with
  // carry, for 112.
  uint32_t res = (s & 0x0F) + (d & 0x0F) + c.flag_x;
  uint32_t v = ~(uint32_t(d) + s + c.flag_x);
  if (res > 9) res += 6;
  res += (s & 0xF0) + (d & 0xF0);
  // The high digit is corrected only when it exceeds 9 after the low carry.
  bool carry = res > 0x9F;
  if (carry) res += 0x60;
  // V is set when the correction turned bit 7 from 0 to 1. In 0x79 + 0x01 the binary sum is 0x7A
  // and the corrected one 0x80, so V is set.
  c.flag_v = ((v & res) & 0x80) != 0;
  c.flag_c = c.flag_x = uint8_t(carry);
  uint8_t r = uint8_t(res);
  if (r) c.flag_z = 0;
  c.flag_n = (r & 0x80) != 0;
  return r;
}
// Computes d - s - X. For 0x42 - 0x17 the binary difference is 0x2B and the low digit borrowed, so
// 6 comes off and leaves 0x25. For 0x10 - 0x25 the whole difference is negative, so 0x60 comes off
// as well, leaving 0x85 with borrow.
template <class B>
inline uint8_t bcd_sub(Cpu<B>& c, uint8_t d, uint8_t s) {
  unsigned x = c.flag_x;
  int lo = int(d & 0x0F) - int(s & 0x0F) - int(x);
  int bin = int(d) - int(s) - int(x);
  int res = bin;
  if (lo < 0) res -= 6;
  // The second condition needs digits above 9. With valid decimal digits a non-negative difference
  // whose low digit borrowed is at least 6, so taking off 6 cannot make it negative.
  bool carry = bin < 0 || (lo < 0 && res < 0);
  if (bin < 0) res -= 0x60;
  carry = carry || res < 0;
  // The reverse of the addition: V is set when the correction turned bit 7 from 1 to 0.
  c.flag_v = ((bin & ~res) & 0x80) != 0;
  c.flag_c = c.flag_x = uint8_t(carry);
  uint8_t r = uint8_t(res);
  if (r) c.flag_z = 0;
  c.flag_n = (r & 0x80) != 0;
  return r;
}

// NBCD is 0 - operand - X through bcd_sub: 0x25 with X clear gives 0x75 and sets C and X. A zero
// result leaves Z as it was, so chained bytes can be tested together.
template <class B>
void op_nbcd(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  if (m == 0) {
    set_dreg<1>(c.d[r], bcd_sub(c, 0, uint8_t(c.d[r])));
    prefetch(c);
    idle(c, 2);
    return;
  }
  uint32_t a = ea_address<1>(c, m, r);
  uint8_t v = uint8_t(read_data<1>(c, a));
  uint8_t res = bcd_sub(c, 0, v);
  prefetch(c);
  write_data<1>(c, a, res);
}

// ABCD / SBCD, Dy,Dx or -(Ay),-(Ax).
template <bool SUB, class B>
void op_bcd(Cpu<B>& c, uint16_t op) {
  unsigned rx = (op >> 9) & 7, ry = op & 7;
  if (!(op & 8)) {
    uint8_t s = uint8_t(c.d[ry]), d = uint8_t(c.d[rx]);
    set_dreg<1>(c.d[rx], SUB ? bcd_sub(c, d, s) : bcd_add(c, d, s));
    prefetch(c);
    idle(c, 2);
    return;
  }
  idle(c, 2);
  // The source register steps and is read before the destination register steps. When both are the
  // same register, the destination byte is therefore the next one down.
  c.a[ry] -= ry == 7 ? 2 : 1;
  uint8_t s = uint8_t(read_data<1>(c, c.a[ry]));
  c.a[rx] -= rx == 7 ? 2 : 1;
  uint32_t a = c.a[rx];
  uint8_t d = uint8_t(read_data<1>(c, a));
  uint8_t res = SUB ? bcd_sub(c, d, s) : bcd_add(c, d, s);
  prefetch(c);
  write_data<1>(c, a, res);
}

// ADDX / SUBX.
template <int S, bool SUB, class B>
void op_addx(Cpu<B>& c, uint16_t op) {
  unsigned rx = (op >> 9) & 7, ry = op & 7;
  auto calc = [&](uint32_t d, uint32_t s) {
    // Z is saved and combined because ADDX and SUBX can only clear it. Software sets Z before a
    // multi-word sum, and it survives only if all parts of the result are zero.
    uint8_t z = c.flag_z;
    uint32_t r = SUB ? do_sub<S>(c, d, s, c.flag_x) : do_add<S>(c, d, s, c.flag_x);
    c.flag_z = z && r == 0;
    return r;
  };
  if (!(op & 8)) {
    set_dreg<S>(c.d[rx], calc(c.d[rx] & Size<S>::mask, c.d[ry] & Size<S>::mask));
    prefetch(c);
    if constexpr (S == 4) idle(c, 4);
    return;
  }
  idle(c, 2);
  c.fault_pc_bias = 0;
  const unsigned step_y = (S == 1 && ry == 7) ? 2 : S, step_x = (S == 1 && rx == 7) ? 2 : S;
  if constexpr (S == 4) {
    // Low word first; an odd address faults before An changes.
    uint32_t sa = c.a[ry] - 4;
    uint32_t lo = read_data<2>(c, sa + 2);
    uint32_t s = (read_data<2>(c, sa) << 16) | lo;
    c.a[ry] = sa;
    uint32_t da = c.a[rx] - 4;
    uint32_t dlo = read_data<2>(c, da + 2);
    uint32_t d = (read_data<2>(c, da) << 16) | dlo;
    c.a[rx] = da;
    // The flags are final before either half is written, so a fault on a write leaves them
    // updated.
    uint32_t res = calc(d, s);
    write_data<2>(c, da + 2, res & 0xFFFF);
    // The prefetch falls between the two word writes of the long form; the byte and word forms
    // finish it before their single write.
    prefetch(c);
    write_data<2>(c, da, res >> 16);
  } else {
    // Unlike the long form, the register is changed before the read, so a fault leaves it already
    // decremented.
    c.a[ry] -= step_y;
    uint32_t s = read_data<S>(c, c.a[ry]);
    c.a[rx] -= step_x;
    uint32_t da = c.a[rx];
    uint32_t d = read_data<S>(c, da);
    uint32_t res = calc(d, s);
    prefetch(c);
    write_data<S>(c, da, res);
  }
}

// CMPM (Ay)+,(Ax)+.
template <int S, class B>
void op_cmpm(Cpu<B>& c, uint16_t op) {
  unsigned rx = (op >> 9) & 7, ry = op & 7;
  // A long at an odd address faults with An advanced by 2.
  uint32_t sa = ea_address<S>(c, 3, ry);
  c.fault_pc_bias = 0;
  if (S == 4 && (sa & 1)) c.a[ry] += 2;
  uint32_t s = read_data<S>(c, sa);
  // With both fields naming A0 = 0x2000, CMPM.W reads the source at 0x2000 and the destination at
  // 0x2002, and leaves A0 at 0x2004.
  uint32_t da = ea_address<S>(c, 3, rx);
  c.fault_pc_bias = 0;
  if (S == 2 && (da & 1)) c.a[rx] -= 2;  // the second faults before Ax moves
  uint32_t d = read_data<S>(c, da);
  do_cmp<S>(c, d, s);
  prefetch(c);
}

// The flags cover all 32 bits after the exchange: 0x12348000 becomes 0x80001234 and sets N.
template <class B>
void op_swap(Cpu<B>& c, uint16_t op) {
  uint32_t& d = c.d[op & 7];
  d = (d >> 16) | (d << 16);
  flags_logic<4>(c, d);
  prefetch(c);
}

template <int S, class B>
void op_ext(Cpu<B>& c, uint16_t op) {
  uint32_t& d = c.d[op & 7];
  if constexpr (S == 2) {
    set_dreg<2>(d, sext<1>(d & 0xFF));
    flags_logic<2>(c, d);
  } else {
    d = sext<2>(d & 0xFFFF);
    flags_logic<4>(c, d);
  }
  prefetch(c);
}

template <class B>
void op_exg(Cpu<B>& c, uint16_t op) {
  unsigned rx = (op >> 9) & 7, ry = op & 7;
  uint32_t *x, *y;
  // Bits 3 to 7 choose the register files: two data, two address, or a data register from the
  // upper field with an address register from the lower. No flags change.
  switch ((op >> 3) & 0x1F) {
    case 0x08:
      x = &c.d[rx];
      y = &c.d[ry];
      break;
    case 0x09:
      x = &c.a[rx];
      y = &c.a[ry];
      break;
    default:
      x = &c.d[rx];
      y = &c.a[ry];
      break;
  }
  uint32_t t = *x;
  *x = *y;
  *y = t;
  prefetch(c);
  idle(c, 2);
}

template <int S, int K, class B>
void op_tst(Cpu<B>& c, uint16_t op) {
  uint32_t v = read_ea<S>(c, kind_mode(K, (op >> 3) & 7), kind_reg(K, op & 7));
  flags_logic<S>(c, v);
  prefetch(c);
}

// Flags come from the byte as it was before bit 7 is set, so N and Z tell whether it was already
// taken.
template <class B>
void op_tas(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  if (m == 0) {
    uint32_t v = c.d[r] & 0xFF;
    flags_logic<1>(c, v);
    c.d[r] |= 0x80;
    prefetch(c);
    return;
  }
  uint32_t a = ea_address<1>(c, m, r);
  unsigned fc = data_fc(c);
  unsigned lane = (a & 1) ? ACC_LDS : ACC_UDS;
  // Both cycles carry ACC_RMW, which tells the bus that they belong to one indivisible access.
  // That is why the raw cycle calls are used here in place of read_data and write_data.
  uint16_t raw = cycle_read(c, a, fc, lane | ACC_RMW);
  uint8_t v = uint8_t((a & 1) ? raw : raw >> 8);
  flags_logic<1>(c, v);
  idle(c, 2);
  uint8_t w = uint8_t(v | 0x80);
  // A byte at an even address travels on the upper half of the data bus, one at an odd address on
  // the lower half.
  cycle_write(c, a, fc, lane | ACC_RMW, (a & 1) ? w : uint16_t(w << 8));
  // The opcode fetch waits until the locked pair is complete, whereas the other read-modify-write
  // handlers prefetch before the write.
  prefetch(c);
}

// Push a long on the active stack, high word first.
template <class B>
inline void push_long(Cpu<B>& c, uint32_t v) {
  c.a[7] -= 4;
  write_data<4>(c, c.a[7], v);
}
template <class B>
inline uint32_t pop_long(Cpu<B>& c) {
  uint32_t v = read_data<4>(c, c.a[7]);
  // A7 moves only after the read, so a fault leaves it pointing at the long. push_long lowers it
  // before writing.
  c.a[7] += 4;
  return v;
}

template <class B>
void op_pea(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t a = ea_address<4>(c, m, r);
  // The absolute modes push before the prefetch; the remaining modes prefetch first.
  if (m == 7 && r <= 1) {
    push_long(c, a);
    prefetch(c);
    return;
  }
  if (m == 6 || (m == 7 && r == 3)) idle(c, 2);
  prefetch(c);
  push_long(c, a);
}

template <class B>
void op_lea(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t a = ea_address<4>(c, m, r);
  // Indexed modes cost two more internal clocks here, as in PEA. No operand is read and no flag
  // changes.
  if (m == 6 || (m == 7 && r == 3)) idle(c, 2);
  c.a[(op >> 9) & 7] = a;
  prefetch(c);
}

// Target of JMP / JSR: the last extension word is used from irc without
// refilling it (the queue is refilled at the target anyway).
template <class B>
inline uint32_t jump_target(Cpu<B>& c, unsigned m, unsigned r) {
  switch (m) {
    case 2: return c.a[r];
    case 5: idle(c, 2); return c.a[r] + sext<2>(c.irc);
    case 6: idle(c, 6); return index_ea(c, c.a[r], c.irc);
    default:
      switch (r) {
        case 0: idle(c, 2); return sext<2>(c.irc);
        case 1: {
          uint32_t hi = c.irc;
          // The high word is already in irc, so one more fetch brings the low word. It stays in
          // irc as the last extension word.
          c.irc = fetch_at(c, c.pc);
          c.pc += 2;
          c.fault_pc_bias = 0;
          return (hi << 16) | c.irc;
        }
        // The base is the address of the extension word. For a JMP at 0x1000 with displacement
        // 0x10, c.pc is 0x1004 and the target 0x1012.
        case 2: idle(c, 2); return c.pc - 2 + sext<2>(c.irc);
        default: idle(c, 6); return index_ea(c, c.pc - 2, c.irc);
      }
  }
}
template <class B>
void op_jmp(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t t = jump_target(c, m, r);
  jump(c, t, (m == 7 && r == 1) ? 4 : 2);
}

template <class B>
void op_jsr(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t t = jump_target(c, m, r);
  // With (An) there is no extension word, so the next instruction is the one in irc, at c.pc - 2.
  // In the other modes the last extension word is still in irc and the next instruction starts at
  // c.pc.
  uint32_t ret = (m == 2) ? c.pc - 2 : c.pc;
  // The target's first word is fetched before the push and its second after it, so a fault on the
  // first leaves the stack untouched.
  jump_first(c, t, m == 2 ? 2 : 0);
  push_long(c, ret);
  jump_second(c);
}

template <class B>
void op_rts(Cpu<B>& c, uint16_t) {
  uint32_t t = pop_long(c);
  jump(c, t);
}

template <class B>
void op_rtr(Cpu<B>& c, uint16_t) {
  // The CCR takes a whole word on the stack, but only its low byte is used, so RTR cannot alter
  // the mode or interrupt level.
  uint16_t ccr = uint16_t(read_data<2>(c, c.a[7]));
  uint32_t t = read_data<4>(c, c.a[7] + 2);
  c.a[7] += 6;
  c.set_ccr(uint8_t(ccr));
  jump(c, t);
}

template <class B>
void op_rtd(Cpu<B>& c, uint16_t) {
  // The displacement is taken from the queue before the pop. With A7 = 0x8000 and a displacement
  // of 8, the return address comes from 0x8000 and A7 ends at 0x800C.
  int16_t disp = int16_t(ext(c));
  uint32_t t = pop_long(c);
  c.a[7] += uint32_t(int32_t(disp));
  jump(c, t);
}

template <class B>
void op_rte(Cpu<B>& c, uint16_t) {
  if (!c.supervisor()) return privilege(c);
  uint32_t sp = c.a[7];
  uint16_t sr = uint16_t(read_data<2>(c, sp));
  uint32_t t = read_data<4>(c, sp + 2);
  if (c.is_68010()) {
    uint16_t fmt = uint16_t(read_data<2>(c, sp + 6));
    // The top four bits of the fourth frame word give the frame's format, which decides how much
    // of the stack to release.
    switch (fmt >> 12) {
      case 0: c.a[7] = sp + 8; break;
      case 8: {
        // The faulted instruction is run again from its start, whose address
        // the frame keeps in its first internal word.
        uint32_t hi = read_data<2>(c, sp + 26);
        t = (hi << 16) | read_data<2>(c, sp + 28);
        c.a[7] = sp + 58;
        break;
      }
      default:
        idle(c, 4);
        // SR and A7 are still unchanged here, so the bad frame stays on the stack. c.pc - 4 is the
        // address of the RTE itself.
        exception(c, VEC_FORMAT_ERROR, c.pc - 4);
        return;
    }
  } else {
    c.a[7] = sp + 6;
  }
  // SR comes last because it can leave supervisor mode and swap the stack pointers. A7 has to be
  // moved past the frame while it is still the supervisor one.
  c.set_sr(sr);
  jump(c, t);
}

template <class B>
void op_trap(Cpu<B>& c, uint16_t op) {
  idle(c, 4);
  // The low four bits of the opcode pick one of sixteen vectors, and c.pc - 2 is the instruction
  // after the TRAP.
  exception(c, VEC_TRAP_BASE + (op & 15), c.pc - 2);
}

template <class B>
void op_trapv(Cpu<B>& c, uint16_t) {
  prefetch(c);
  // The prefetch has moved c.pc on by 2, so the next instruction is at c.pc - 4 here, not c.pc -
  // 2.
  if (c.flag_v) exception(c, VEC_TRAPV, c.pc - 4);
}

template <class B>
void op_chk(Cpu<B>& c, uint16_t op) {
  int16_t bound = int16_t(read_ea<2>(c, (op >> 3) & 7, op & 7));
  int16_t v = int16_t(c.d[(op >> 9) & 7]);
  c.flag_z = v == 0;
  c.flag_v = 0;
  c.flag_c = 0;
  if (v < 0 || v > bound) {
    c.flag_n = v < 0;
    // The chip tests Dn - bound first (ignoring overflow), then the sign.
    idle(c, (v > bound || int16_t(uint16_t(v - bound)) > 0) ? 8 : 10);
    exception(c, VEC_CHK, c.pc - 2);
    return;
  }
  c.flag_n = 0;
  prefetch(c);
  idle(c, 6);
}

template <class B>
void op_link(Cpu<B>& c, uint16_t op) {
  unsigned r = op & 7;
  int16_t disp = int16_t(ext(c));
  // Registers change after the write, so a fault leaves them intact. With A7 = 0x8000 and
  // displacement -8, An becomes 0x7FFC and A7 0x7FF4.
  uint32_t sp = c.a[7] - 4;
  write_data<4>(c, sp, c.a[r]);
  c.a[7] = sp;
  c.a[r] = sp;
  c.a[7] += uint32_t(int32_t(disp));
  prefetch(c);
}

template <class B>
void op_unlk(Cpu<B>& c, uint16_t op) {
  unsigned r = op & 7;
  c.fault_pc_bias = 0;
  uint32_t v = read_data<4>(c, c.a[r]);
  // A7 is set before An is loaded, so with An being A7 itself the value read from the stack wins.
  c.a[7] = c.a[r] + 4;
  c.a[r] = v;
  prefetch(c);
}

template <class B>
void op_move_usp(Cpu<B>& c, uint16_t op) {
  // Supervisor mode is required, so other_sp holds the user stack pointer here. Bit 3 of the
  // opcode selects the direction.
  if (!c.supervisor()) return privilege(c);
  unsigned r = op & 7;
  if (op & 8)
    c.a[r] = c.other_sp;
  else
    c.other_sp = c.a[r];
  prefetch(c);
}

template <class B>
void op_reset(Cpu<B>& c, uint16_t) {
  if (!c.supervisor()) return privilege(c);
  // Buses without a reset hook compile this call away and just see the time pass: 128 clocks and
  // the prefetch.
  if constexpr (HasResetOut<B>) c.bus->reset_out(c);
  idle(c, 128);
  prefetch(c);
}

template <class B>
void op_nop(Cpu<B>& c, uint16_t) {
  prefetch(c);
}

template <class B>
void op_stop(Cpu<B>& c, uint16_t) {
  if (!c.supervisor()) return privilege(c);
  // The immediate is read but left in irc. c.pc already names the instruction after it, which is
  // where the refill starts.
  uint16_t v = c.irc;
  c.set_sr(v);
  idle(c, 4);
  c.state = RUN_STOPPED;
  // Execution resumes after the immediate word, with a fresh queue.
  c.refill = true;
  c.attention = 1;
}

template <class B>
void op_illegal(Cpu<B>& c, uint16_t op) {
  illegal(c, op);
}
template <class B>
void op_line(Cpu<B>& c, uint16_t op) {
  idle(c, 4);
  // c.pc - 4 is the opcode's own address, so the handler can fetch and decode it, then step over
  // it itself.
  exception_untraced(c, (op >> 12) == 0xA ? VEC_LINE_A : VEC_LINE_F, c.pc - 4);
}

// MOVEC (68010).
template <class B>
void op_movec(Cpu<B>& c, uint16_t op) {
  if (!c.supervisor()) return privilege(c);
  uint16_t e = c.irc;
  unsigned rn = (e >> 12) & 7;
  uint32_t& reg = (e & 0x8000) ? c.a[rn] : c.d[rn];
  unsigned cr = e & 0xFFF;
  // An unknown control register is rejected before the extension word is consumed or a register
  // changed.
  if (cr != 0x000 && cr != 0x001 && cr != 0x800 && cr != 0x801) return illegal(c, op);
  ext(c);
  if (op & 1) {
    switch (cr) {
      // The function code registers are three bits wide, so the rest of the source is dropped on a
      // load, and a read back is zero-extended.
      case 0x000: c.sfc = uint8_t(reg & 7); break;
      case 0x001: c.dfc = uint8_t(reg & 7); break;
      case 0x800: c.other_sp = reg; break;
      default: c.vbr = reg; break;
    }
    idle(c, 4);
  } else {
    switch (cr) {
      case 0x000: reg = c.sfc; break;
      case 0x001: reg = c.dfc; break;
      case 0x800: reg = c.other_sp; break;
      default: reg = c.vbr; break;
    }
    idle(c, 2);
  }
  prefetch(c);
}

// MOVES (68010): move to/from the address space in SFC/DFC.
template <int S, class B>
void op_moves(Cpu<B>& c, uint16_t op) {
  if (!c.supervisor()) return privilege(c);
  // The register word comes before any extension words of the address, so it is taken first.
  uint16_t e = ext(c);
  unsigned rn = (e >> 12) & 7;
  uint32_t& reg = (e & 0x8000) ? c.a[rn] : c.d[rn];
  uint32_t a = ea_address<S>(c, (op >> 3) & 7, op & 7);
  if (e & 0x800) {
    write_fc<S>(c, a, c.dfc, reg);
  } else {
    uint32_t v = read_fc<S>(c, a, c.sfc);
    // An address register receives the sign-extended value in full, while a data register changes
    // only in its low S bytes.
    if (e & 0x8000)
      reg = sext<S>(v);
    else
      set_dreg<S>(reg, v);
  }
  idle(c, 4);
  prefetch(c);
}

// Adds neighbouring bits into pairs, then nibbles, then bytes. 0x00FF goes to 0x00AA, 0x0044,
// 0x0008 and returns 8. The final mask keeps five bits because a full word counts 16.
inline unsigned bit_count(uint16_t v) {
  unsigned x = v;
  x = x - ((x >> 1) & 0x5555);
  x = (x & 0x3333) + ((x >> 2) & 0x3333);
  x = (x + (x >> 4)) & 0x0F0F;
  return (x + (x >> 8)) & 0x1F;
}

// MULU / MULS: 38 clocks plus 2 per 1 bit (MULU) or per 01/10 pair (MULS).
template <bool SIGNED, class B>
void op_mul(Cpu<B>& c, uint16_t op) {
  uint16_t s = uint16_t(read_ea<2>(c, (op >> 3) & 7, op & 7));
  uint32_t& d = c.d[(op >> 9) & 7];
  prefetch(c);
  uint32_t r;
  unsigned n;
  if (SIGNED) {
    r = uint32_t(int32_t(int16_t(d)) * int32_t(int16_t(s)));
    // Shifting by one and XORing marks each place where a bit differs from the one below it, with
    // a 0 assumed under bit 0. For 0x00FF this is 0x0101, so two pairs and 42 clocks.
    n = bit_count(uint16_t(((uint32_t(s) << 1) ^ s) & 0xFFFF));
  } else {
    r = uint32_t(uint16_t(d)) * s;
    n = bit_count(s);
  }
  d = r;
  flags_logic<4>(c, r);
  // 34 rather than 38, since the prefetch above accounts for the other 4 clocks.
  idle(c, 34 + 2 * n);
}

// DIVU / DIVS, with the chip's data-dependent timing.
inline unsigned divu_clocks(uint32_t dividend, uint16_t divisor) {
  // If the high word is not below the divisor, the quotient needs more than 16 bits: 0x20000 / 2
  // is 0x10000. The division is then abandoned early.
  if ((dividend >> 16) >= divisor) return 10;
  unsigned mcycles = 38;
  uint32_t hdivisor = uint32_t(divisor) << 16;
  for (int i = 0; i < 15; i++) {
    uint32_t temp = dividend;
    dividend <<= 1;
    // A 1 shifted out of the top means the 33-bit remainder exceeds the divisor, so it is
    // subtracted without the extra cycles. The wrapped 32-bit result is still correct.
    if (int32_t(temp) < 0) {
      dividend -= hdivisor;
    } else {
      // A quotient bit of 0 costs two extra microcycles, a 1 found by comparison costs one. A zero
      // dividend takes all fifteen zeros: 38 + 30 = 68, or 136 clocks.
      mcycles += 2;
      if (dividend >= hdivisor) {
        dividend -= hdivisor;
        mcycles--;
      }
    }
  }
  return mcycles * 2;
}
inline unsigned divs_clocks(int32_t dividend, int16_t divisor) {
  unsigned mcycles = 6;
  if (dividend < 0) mcycles++;
  // Negated in 64 bits because -0x80000000 does not fit in an int32_t.
  uint32_t adividend = dividend < 0 ? uint32_t(-int64_t(dividend)) : uint32_t(dividend);
  uint16_t adivisor = uint16_t(divisor < 0 ? -int32_t(divisor) : divisor);
  // Catches quotient magnitudes of 0x10000 and up. One from 0x8000 to 0xFFFF pays the full time
  // even where op_div then reports overflow.
  if ((adividend >> 16) >= adivisor) return (mcycles + 2) * 2;
  uint32_t aquot = adividend / adivisor;
  mcycles += 55;
  if (divisor >= 0) {
    if (dividend >= 0)
      mcycles--;
    else
      mcycles++;
  }
  for (int i = 0; i < 15; i++) {
    // Adds one microcycle for each 0 among bits 15 to 1 of the quotient's magnitude. For 100 / 10
    // the quotient 10 has 13 such zeros, so 60 + 13 = 73 microcycles, or 146 clocks.
    if (int16_t(aquot) >= 0) mcycles++;
    aquot <<= 1;
  }
  return mcycles * 2;
}

template <bool SIGNED, class B>
void op_div(Cpu<B>& c, uint16_t op) {
  uint16_t s = uint16_t(read_ea<2>(c, (op >> 3) & 7, op & 7));
  uint32_t& d = c.d[(op >> 9) & 7];
  // Must come before the clock functions and the host division, both of which divide by s.
  if (s == 0) {
    c.flag_c = 0;
    idle(c, 8);
    exception(c, VEC_ZERO_DIVIDE, c.pc - 2);
    return;
  }
  if (!SIGNED) {
    unsigned clk = divu_clocks(d, s);
    uint32_t q = d / s, rem = d % s;
    c.flag_c = 0;
    // On overflow the destination register keeps its old value, and only the flags show what
    // happened.
    if (q > 0xFFFF) {
      c.flag_v = 1;
      c.flag_n = 1;
      c.flag_z = 0;
    } else {
      d = (rem << 16) | q;
      c.flag_v = 0;
      c.flag_n = (q & 0x8000) != 0;
      c.flag_z = q == 0;
    }
    // The prefetch that follows supplies the remaining 4 clocks of the total.
    idle(c, clk - 4);
  } else {
    int32_t dd = int32_t(d);
    int16_t ss = int16_t(s);
    unsigned clk = divs_clocks(dd, ss);
    // Done in 64 bits so that -2147483648 / -1 yields 2147483648 and is reported as overflow
    // instead of overflowing on the host.
    int64_t q = int64_t(dd) / ss, rem = int64_t(dd) % ss;
    c.flag_c = 0;
    if (q > 32767 || q < -32768) {
      c.flag_v = 1;
      c.flag_n = 1;
      c.flag_z = 0;
    } else {
      // The remainder takes the dividend's sign: -7 / 2 gives quotient -3 and remainder -1, stored
      // as 0xFFFFFFFD.
      d = (uint32_t(uint16_t(rem)) << 16) | uint16_t(q);
      c.flag_v = 0;
      c.flag_n = (q & 0x8000) != 0;
      c.flag_z = uint16_t(q) == 0;
    }
    idle(c, clk - 4);
  }
  prefetch(c);
}

// Shifts and rotates. TYPE: 0 AS, 1 LS, 2 ROX, 3 RO. Counts can exceed the
// operand width (up to 63 from a register).
template <int S, class B>
inline uint32_t shift(Cpu<B>& c, unsigned type, bool left, uint32_t v, unsigned count) {
  constexpr uint32_t mask = Size<S>::mask, msb = Size<S>::msb;
  constexpr unsigned bits = S * 8;
  v &= mask;
  c.flag_v = 0;
  if (count == 0) {
    // A zero count leaves the operand and X alone. C is cleared, except for ROX, which copies X
    // into it.
    c.flag_c = type == 2 ? c.flag_x : 0;
  } else if (type == 0 || type == 1) {
    uint32_t carry;
    if (left) {
      // Finds the last bit shifted out. Byte 0x81 shifted left by 1 gives carry 1 and result 0x02.
      // Counts past the width give 0 and are tested separately, because C++ leaves such shifts
      // undefined.
      carry = count <= bits ? ((uint64_t(v) << (count - 1)) & msb) != 0 : 0;
      uint32_t r = count < bits ? (v << count) & mask : 0;
      if (type == 0) {
        // V: the sign bit changed at some point of the shift, that is the top
        // count+1 bits of the original were not all equal.
        uint64_t top = count >= bits ? uint64_t(v) : (uint64_t(v) >> (bits - 1 - count));
        uint64_t all = count >= bits ? uint64_t(mask) : ((uint64_t(1) << (count + 1)) - 1);
        // ASL.B by 1 looks at the top two bits: 0x40 gives 01 and sets V, 0xC0 gives 11 and does
        // not. Once the count reaches the width, zeros replace the whole operand, so any non-zero
        // value sets V.
        c.flag_v = !(top == 0 || (count < bits && top == all));
      }
      v = r;
    } else {
      if (type == 0) {
        bool neg = (v & msb) != 0;
        carry = count <= bits ? (v >> (count - 1)) & 1 : neg;
        uint32_t r = count < bits ? v >> count : 0;
        // Fills the vacated top bits with the sign: byte 0x90 shifted by 2 is 0x24, and OR with
        // 0xC0 makes 0xE4.
        if (neg) r |= count < bits ? (mask << (bits - count)) & mask : mask;
        v = r;
      } else {
        carry = count <= bits ? (v >> (count - 1)) & 1 : 0;
        v = count < bits ? v >> count : 0;
      }
    }
    c.flag_c = c.flag_x = uint8_t(carry);
  } else if (type == 2) {
    uint32_t x = c.flag_x;
    // X acts as one more bit of the ring, so a byte repeats after 9 steps, a word after 17 and a
    // long after 33. When n is 0, X keeps its value and C copies it.
    unsigned n = count % (bits + 1);
    for (unsigned i = 0; i < n; i++) {
      if (left) {
        uint32_t out = (v & msb) != 0;
        v = ((v << 1) | x) & mask;
        x = out;
      } else {
        uint32_t out = v & 1;
        v = (v >> 1) | (x ? msb : 0);
        x = out;
      }
    }
    c.flag_c = c.flag_x = uint8_t(x);
  } else {
    // Plain rotates leave X alone. A count that is a multiple of the width leaves the value
    // unchanged, yet C still takes the bit that was last carried round.
    unsigned n = count % bits;
    if (left) {
      if (n) v = ((v << n) | (v >> (bits - n))) & mask;
      c.flag_c = v & 1;
    } else {
      if (n) v = ((v >> n) | (v << (bits - n))) & mask;
      c.flag_c = (v & msb) != 0;
    }
  }
  c.flag_n = (v & msb) != 0;
  c.flag_z = v == 0;
  return v;
}

template <int S, class B>
void op_shift_reg(Cpu<B>& c, uint16_t op) {
  unsigned type = (op >> 3) & 3;
  bool left = (op & 0x100) != 0;
  unsigned cnt = (op >> 9) & 7;
  // A register count is taken modulo 64, and an immediate field of 0 means 8. It is read before
  // the operand is written, so one register can serve as both.
  unsigned count = (op & 0x20) ? (c.d[cnt] & 63) : (cnt ? cnt : 8);
  uint32_t& d = c.d[op & 7];
  set_dreg<S>(d, shift<S>(c, type, left, d, count));
  prefetch(c);
  // Time follows the full count even past the operand width: a long shifted by 40 takes 4 + 80
  // internal clocks.
  idle(c, (S == 4 ? 4 : 2) + 2 * count);
}

template <class B>
void op_shift_mem(Cpu<B>& c, uint16_t op) {
  // Memory shifts keep the type in bits 9 and 10, not 3 and 4, and move a word by exactly one bit.
  unsigned type = (op >> 9) & 3;
  bool left = (op & 0x100) != 0;
  uint32_t a = ea_address<2>(c, (op >> 3) & 7, op & 7);
  uint32_t v = read_data<2>(c, a);
  uint32_t r = shift<2>(c, type, left, v, 1);
  prefetch(c);
  write_data<2>(c, a, r);
}

// BTST BCHG BCLR BSET. KIND: 0 TST 1 CHG 2 CLR 3 SET. IMM: bit number in an
// extension word instead of Dn.
template <int KIND, bool IMM, class B>
void op_bit(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  uint32_t bit = IMM ? ext(c) : c.d[(op >> 9) & 7];
  if (m == 0) {
    // Bit numbers wrap at 32 in a register and at 8 in memory, so bit 9 of a memory operand is bit
    // 1.
    bit &= 31;
    uint32_t& d = c.d[r];
    // Z reports the bit before it is changed.
    c.flag_z = !((d >> bit) & 1);
    if (KIND == 1) d ^= 1u << bit;
    if (KIND == 2) d &= ~(1u << bit);
    if (KIND == 3) d |= 1u << bit;
    prefetch(c);
    if (KIND == 0)
      idle(c, 2);
    else if (KIND == 2)
      idle(c, bit < 16 ? 4 : 6);
    else
      idle(c, bit < 16 ? 2 : 4);
    return;
  }
  bit &= 7;
  uint32_t v;
  uint32_t a = 0;
  if (m == 7 && r == 4) {
    v = ext(c) & 0xFF;
    idle(c, 2);
  } else {
    a = ea_address<1>(c, m, r);
    v = (m == 7 && (r == 2 || r == 3)) ? read_fc<1>(c, a, prog_fc(c)) : read_data<1>(c, a);
  }
  c.flag_z = !((v >> bit) & 1);
  if (KIND == 1) v ^= 1u << bit;
  if (KIND == 2) v &= ~(1u << bit);
  if (KIND == 3) v |= 1u << bit;
  prefetch(c);
  // BTST writes nothing, so an immediate operand, for which a stays 0, causes no store.
  if (KIND != 0) write_data<1>(c, a, v);
}

// MOVEP: bytes to or from alternate addresses.
template <class B>
void op_movep(Cpu<B>& c, uint16_t op) {
  uint32_t& d = c.d[(op >> 9) & 7];
  uint32_t a = c.a[op & 7] + sext<2>(ext(c));
  // Bit 0 of this field selects a long and bit 1 the direction to memory.
  unsigned mode = (op >> 6) & 3;
  unsigned n = (mode & 1) ? 4 : 2;
  if (mode & 2) {
    // The most significant byte goes first: 0x11223344 at 0x2001 puts 0x11 at 0x2001, 0x22 at
    // 0x2003, 0x33 at 0x2005 and 0x44 at 0x2007.
    for (unsigned i = 0; i < n; i++) write_data<1>(c, a + 2 * i, d >> (8 * (n - 1 - i)));
  } else {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; i++) v = (v << 8) | read_data<1>(c, a + 2 * i);
    if (n == 2)
      set_dreg<2>(d, v);
    else
      d = v;
  }
  prefetch(c);
}

// MOVEM.
template <int S, bool TO_REG, class B>
void op_movem(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  // The register mask comes ahead of the address's extension words, so it is taken first.
  uint16_t mask = ext(c);
  if (!TO_REG) {
    if (m == 4) {
      c.fault_pc_bias = 0;
      // The address runs in a local and An is updated after the last write. If An is itself in the
      // list, its starting value is what gets stored.
      uint32_t a = c.a[r];
      for (int i = 15; i >= 0; i--) {
        // Bit 0 of the mask names A7, bit 15 D0.
        if (!(mask & (1u << (15 - i)))) continue;
        uint32_t v = i < 8 ? c.d[i] : c.a[i - 8];
        a -= S;
        write_data<S>(c, a, v, true);
      }
      c.a[r] = a;
    } else {
      uint32_t a = ea_address<S>(c, m, r);
      c.fault_pc_bias = 0;
      for (unsigned i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        write_data<S>(c, a, i < 8 ? c.d[i] : c.a[i - 8]);
        a += S;
      }
    }
  } else {
    // For (An)+ the register is read directly, because ea_address would step it once for the whole
    // instruction instead of once per register.
    uint32_t a = m == 3 ? c.a[r] : ea_address<S>(c, m, r);
    c.fault_pc_bias = 0;
    unsigned fc = (m == 7 && (r == 2 || r == 3)) ? prog_fc(c) : data_fc(c);
    for (unsigned i = 0; i < 16; i++) {
      if (!(mask & (1u << i))) continue;
      // Words are sign-extended into the full register, data registers included.
      uint32_t v = sext<S>(read_fc<S>(c, a, fc));
      if (i < 8)
        c.d[i] = v;
      else
        c.a[i - 8] = v;
      a += S;
    }
    read_fc<2>(c, a, fc);  // the chip reads one word more
    // Written after the loads, so the final address replaces any value loaded into the same
    // register from the list.
    if (m == 3) c.a[r] = a;
  }
  prefetch(c);
}

// ADDQ / SUBQ.
template <int S, bool SUB, int K, class B>
void op_addq(Cpu<B>& c, uint16_t op) {
  unsigned m = kind_mode(K, (op >> 3) & 7), r = kind_reg(K, op & 7);
  uint32_t q = (op >> 9) & 7;
  // The three-bit field holds 1 to 7, and 0 stands for 8.
  if (!q) q = 8;
  if (m == 1) {
    // On an address register the whole 32 bits change at either size, and no flags are set.
    c.a[r] = SUB ? c.a[r] - q : c.a[r] + q;
    prefetch(c);
    idle(c, 4);
    return;
  }
  if (m == 0) {
    uint32_t res = SUB ? do_sub<S>(c, c.d[r], q) : do_add<S>(c, c.d[r], q);
    set_dreg<S>(c.d[r], res);
    prefetch(c);
    if constexpr (S == 4) idle(c, 4);
    return;
  }
  uint32_t a = ea_address<S>(c, m, r);
  uint32_t v = read_data<S>(c, a);
  uint32_t res = SUB ? do_sub<S>(c, v, q) : do_add<S>(c, v, q);
  prefetch(c);
  write_data<S>(c, a, res, true);
}

template <int CC, class B>
void op_scc(Cpu<B>& c, uint16_t op) {
  unsigned m = (op >> 3) & 7, r = op & 7;
  bool t = condition(c, CC);
  if (m == 0) {
    set_dreg<1>(c.d[r], t ? 0xFF : 0);
    prefetch(c);
    // A true condition costs 2 extra clocks in the register form, 6 against 4.
    if (t) idle(c, 2);
    return;
  }
  uint32_t a = ea_address<1>(c, m, r);
  // The old byte is read and discarded, as the chip does before writing the result.
  read_data<1>(c, a);
  prefetch(c);
  write_data<1>(c, a, t ? 0xFF : 0);
}

template <int CC, class B>
void op_dbcc(Cpu<B>& c, uint16_t op) {
  // A true condition ends the loop without touching the counter; the displacement word is simply
  // skipped.
  if (condition(c, CC)) {
    idle(c, 4);
    ext(c);
    prefetch(c);
    return;
  }
  uint32_t& d = c.d[op & 7];
  // Just the low word counts. A counter of 3 runs the loop body four times, because the loop ends
  // when 0 wraps to 0xFFFF.
  uint16_t cnt = uint16_t(d - 1);
  uint32_t target = c.pc - 2 + sext<2>(c.irc);
  idle(c, 2);
  if (cnt != 0xFFFF) {
    // A fault on the branch target leaves the counter as it was.
    jump(c, target, 0);
    set_dreg<2>(d, cnt);
    return;
  }
  set_dreg<2>(d, cnt);
  // When the count runs out, the chip still makes a fetch at the branch target. The word is
  // dropped and execution goes on after the displacement.
  fetch_at(c, target);
  ext(c);
  prefetch(c);
}

template <int CC, class B>
void op_bcc(Cpu<B>& c, uint16_t op) {
  constexpr unsigned cc = CC;
  int32_t disp = int8_t(op & 0xFF);
  if (cc == 1) {  // BSR
    uint32_t base = c.pc - 2;
    // A non-zero byte displacement means a one-word instruction, so the return address is c.pc -
    // 2. Zero means a displacement word follows in irc, and the return address lies after it.
    uint32_t ret = disp ? c.pc - 2 : c.pc;
    if (!disp) disp = int16_t(c.irc);
    idle(c, 2);
    c.fault_pc_bias = 0;
    push_long(c, ret);
    // An odd target faults with the PC already loaded with it.
    uint32_t target = base + uint32_t(disp);
    // The last argument makes c.pc minus the bias equal to the target.
    jump(c, target, c.pc - target);
    return;
  }
  if (condition(c, cc)) {
    // Displacements count from the word after the opcode in both the byte and the word form.
    uint32_t base = c.pc - 2;
    if (!disp) disp = int16_t(c.irc);
    idle(c, 2);
    jump(c, base + uint32_t(disp));
    return;
  }
  idle(c, 4);
  // A branch not taken still has to remove its displacement word from the queue, which makes it 12
  // clocks instead of 8.
  if (!disp) ext(c);
  prefetch(c);
}

}  // namespace detail
}  // namespace m68k
