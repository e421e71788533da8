// The dispatch table: one handler per 16-bit opcode, built once per Bus type.
// Opcodes with an effective address that is not allowed for the instruction
// decode to the illegal-instruction handler, as on the chip. The 68010-only
// instructions are decoded for both models; their handlers check the model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace m68k {
namespace detail {

// Effective address categories.
inline bool ea_valid(unsigned m, unsigned r) { return m < 7 || r <= 4; }
// Drops address register direct (mode 1), which holds no data operand. PC-relative and immediate
// forms remain, so this suits operands that are only read.
inline bool ea_data(unsigned m, unsigned r) { return m != 1 && ea_valid(m, r); }
inline bool ea_memory(unsigned m, unsigned r) { return m >= 2 && ea_valid(m, r); }
// Mode 7 keeps just absolute short and long (r 0 and 1). PC-relative (2, 3) and immediate (4)
// cannot be written. Address registers still pass here, so callers that must refuse them use
// ea_data_alt or ea_mem_alt.
inline bool ea_alterable(unsigned m, unsigned r) { return m < 7 || r <= 1; }
inline bool ea_data_alt(unsigned m, unsigned r) { return m != 1 && ea_alterable(m, r); }
inline bool ea_mem_alt(unsigned m, unsigned r) { return m >= 2 && ea_alterable(m, r); }
// Modes that name an address without stepping a register or reading an operand: (An), the two
// displacement/index forms, absolute and PC-relative. Postincrement, predecrement and immediate
// are out.
inline bool ea_control(unsigned m, unsigned r) { return m == 2 || m == 5 || m == 6 || (m == 7 && r <= 3); }

// 68010-only wrappers: line 0100 opcodes the 68000 does not know.
template <class B>
void op_rtd_checked(Cpu<B>& c, uint16_t op) {
  // The model is tested when the instruction runs, not when it is decoded: the table is static per
  // Bus type, so a 68000 and a 68010 on the same Bus type share one entry for this opcode.
  if (!c.is_68010()) return illegal(c, op);
  op_rtd(c, op);
}
template <class B>
void op_movec_checked(Cpu<B>& c, uint16_t op) {
  if (!c.is_68010()) return illegal(c, op);
  op_movec(c, op);
}
template <class B>
void op_move_from_ccr_checked(Cpu<B>& c, uint16_t op) {
  if (!c.is_68010()) return illegal(c, op);
  op_move_from_sr<true>(c, op);
}
template <int S, class B>
void op_moves_checked(Cpu<B>& c, uint16_t op) {
  if (!c.is_68010()) return illegal(c, op);
  op_moves<S>(c, op);
}

template <class B>
using H = void (*)(Cpu<B>&, uint16_t);

// Kind index of a valid effective address (see kind_mode in ops.h).
inline unsigned ea_kind(unsigned m, unsigned r) { return m < 7 ? m : 7 + r; }

// Tables of the specialised handlers, indexed by kind.
template <int S, class B, int... I>
H<B> move_handler(unsigned sk, unsigned dk, std::integer_sequence<int, I...>) {
  static constexpr H<B> t[] = {&op_move<S, I / 9, I % 9, B>...};
  return t[sk * 9 + dk];
}
template <int S, int OP, class B, int... I>
H<B> alu_ea_dn_handler(unsigned k, std::integer_sequence<int, I...>) {
  static constexpr H<B> t[] = {&op_alu_ea_dn<S, OP, I, B>...};
  return t[k];
}
template <int S, int OP, class B, int... I>
H<B> alu_an_handler(unsigned k, std::integer_sequence<int, I...>) {
  static constexpr H<B> t[] = {&op_alu_an<S, OP, I, B>...};
  return t[k];
}
template <int S, class B, int... I>
H<B> tst_handler(unsigned k, std::integer_sequence<int, I...>) {
  static constexpr H<B> t[] = {&op_tst<S, I, B>...};
  return t[k];
}
template <int S, bool SUB, class B, int... I>
H<B> addq_handler(unsigned k, std::integer_sequence<int, I...>) {
  // Holds just the 9 alterable kinds (0 to 8), so k must have passed ea_alterable first; a
  // PC-relative or immediate kind would index past the end.
  static constexpr H<B> t[] = {&op_addq<S, SUB, I, B>...};
  return t[k];
}
// F is a class template because C++ cannot take a function template as a template template
// argument. That is why the Bcc, DBcc and Scc functions are each wrapped in a struct with a static
// run below.
template <template <int, class> class F, class B, int... I>
H<B> cc_handler(unsigned cc, std::integer_sequence<int, I...>) {
  static constexpr H<B> t[] = {&F<I, B>::run...};
  return t[cc];
}
template <int CC, class B>
struct BccOp {
  static void run(Cpu<B>& c, uint16_t op) { op_bcc<CC, B>(c, op); }
};
template <int CC, class B>
struct DbccOp {
  static void run(Cpu<B>& c, uint16_t op) { op_dbcc<CC, B>(c, op); }
};
template <int CC, class B>
struct SccOp {
  static void run(Cpu<B>& c, uint16_t op) { op_scc<CC, B>(c, op); }
};

using Kinds12 = std::make_integer_sequence<int, 12>;
using Kinds9 = std::make_integer_sequence<int, 9>;
using Cc16 = std::make_integer_sequence<int, 16>;

// Turns the 2-bit size field into the operand size in bytes: 0 is 1, 1 is 2, and anything else is
// 4. A size field of 3 would thus pass as long, so callers sort it out before they get here. The
// three selectors that follow work the same way.
template <int OP, class B>
H<B> alu_ea_dn(unsigned sz, unsigned k) {
  switch (sz) {
    case 0: return alu_ea_dn_handler<1, OP, B>(k, Kinds12{});
    case 1: return alu_ea_dn_handler<2, OP, B>(k, Kinds12{});
    default: return alu_ea_dn_handler<4, OP, B>(k, Kinds12{});
  }
}
template <int OP, class B>
H<B> alu_dn_ea(unsigned sz) {
  switch (sz) {
    case 0: return &op_alu_dn_ea<1, OP, B>;
    case 1: return &op_alu_dn_ea<2, OP, B>;
    default: return &op_alu_dn_ea<4, OP, B>;
  }
}
template <int OP, class B>
H<B> alu_imm(unsigned sz) {
  switch (sz) {
    case 0: return &op_alu_imm<1, OP, B>;
    case 1: return &op_alu_imm<2, OP, B>;
    default: return &op_alu_imm<4, OP, B>;
  }
}
template <int OP, class B>
H<B> unary_op(unsigned sz) {
  switch (sz) {
    case 0: return &op_unary<1, OP, B>;
    case 1: return &op_unary<2, OP, B>;
    default: return &op_unary<4, OP, B>;
  }
}

// Lines 8, 9, B, C, D: the two-operand arithmetic and logic groups.
template <int OP, class B>
H<B> decode_arith(uint16_t op) {
  // Opmode packs direction and size: 0-2 are <ea>,Dn and 4-6 are Dn,<ea>, each as byte, word,
  // long, while 3 and 7 are the address register forms. Opcode 0xD300, for example, has opmode 4,
  // mode 0 and size 0, which ends at the byte ADDX handler.
  unsigned m = (op >> 3) & 7, r = op & 7;
  unsigned opmode = (op >> 6) & 7;
  unsigned sz = opmode & 3;
  if (sz == 3) {
    // ADDA / SUBA / CMPA (.W for opmode 3, .L for 7).
    if (OP != OP_ADD && OP != OP_SUB && OP != OP_CMP) return nullptr;
    // Any valid source will do here, address registers and immediates included.
    if (!ea_valid(m, r)) return nullptr;
    if (opmode == 3) return alu_an_handler<2, OP, B>(ea_kind(m, r), Kinds12{});
    return alu_an_handler<4, OP, B>(ea_kind(m, r), Kinds12{});
  }
  if (!(opmode & 4)) {
    // <ea>,Dn
    if (!ea_valid(m, r)) return nullptr;
    // An address register has no byte access, and AND and OR do not take one as a source at any
    // size.
    if (m == 1 && (sz == 0 || OP == OP_AND || OP == OP_OR)) return nullptr;
    return alu_ea_dn<OP, B>(sz, ea_kind(m, r));
  }
  // Dn,<ea>: registers here mean ADDX/SUBX (m 0/1), ABCD/SBCD, CMPM, EOR.
  if (OP == OP_CMP) {
    // Line B opmode 4-6: EOR Dn,<ea>, CMPM when mode 1.
    if (m == 1) {
      switch (sz) {
        case 0: return &op_cmpm<1, B>;
        case 1: return &op_cmpm<2, B>;
        default: return &op_cmpm<4, B>;
      }
    }
    // EOR may write a data register, so mode 0 is accepted here, unlike ADD, SUB, AND and OR in
    // this direction, where it means another instruction or none. The handler switches to OP_EOR
    // because OP is still OP_CMP for this line.
    if (!ea_data_alt(m, r)) return nullptr;
    return alu_dn_ea<OP_EOR, B>(sz);
  }
  // Must come before the ea_mem_alt test, which would refuse both modes. Mode 0 (registers) and
  // mode 1 (predecrement) share one ADDX/SUBX handler per size.
  if (m <= 1) {
    if (OP == OP_ADD || OP == OP_SUB) {
      constexpr bool SUB = OP == OP_SUB;
      switch (sz) {
        case 0: return &op_addx<1, SUB, B>;
        case 1: return &op_addx<2, SUB, B>;
        default: return &op_addx<4, SUB, B>;
      }
    }
    return nullptr;  // AND/OR with register modes handled by the callers
  }
  if (!ea_mem_alt(m, r)) return nullptr;
  return alu_dn_ea<OP, B>(sz);
}

template <class B>
H<B> decode(uint16_t op) {
  // These fields are cut out once for all lines, but their meaning depends on the line: reg9 is a
  // register in some and a sub-opcode in others. A null result means that no instruction has this
  // pattern, and op_decode_first turns it into op_illegal.
  unsigned m = (op >> 3) & 7, r = op & 7;
  unsigned reg9 = (op >> 9) & 7;
  unsigned sz = (op >> 6) & 3;
  switch (op >> 12) {
    case 0x0: {
      if (op & 0x100) {
        // Mode 1 cannot be the operand of a bit operation, so those patterns encode MOVEP. Tested
        // later, they would be refused by the address checks.
        if (m == 1) return &op_movep<B>;
        // Dynamic bit operations.
        unsigned kind = (op >> 6) & 3;
        // Kind 0 is BTST, which only reads and so also takes PC-relative and immediate operands.
        // Kinds 1 to 3 (BCHG, BCLR, BSET) write back and need an alterable operand.
        if (kind == 0) {
          if (!ea_data(m, r)) return nullptr;
          return &op_bit<0, false, B>;
        }
        if (!ea_data_alt(m, r)) return nullptr;
        if (kind == 1) return &op_bit<1, false, B>;
        if (kind == 2) return &op_bit<2, false, B>;
        return &op_bit<3, false, B>;
      }
      switch (reg9) {
        case 4: {  // static bit operations
          unsigned kind = (op >> 6) & 3;
          if (kind == 0) {
            // With the bit number already in an extension word, BTST takes PC-relative operands
            // but no immediate one, unlike the dynamic form above.
            if (!ea_data(m, r) || (m == 7 && r == 4)) return nullptr;
            return &op_bit<0, true, B>;
          }
          if (!ea_data_alt(m, r)) return nullptr;
          if (kind == 1) return &op_bit<1, true, B>;
          if (kind == 2) return &op_bit<2, true, B>;
          return &op_bit<3, true, B>;
        }
        case 7: {  // MOVES (68010)
          if (sz == 3 || !ea_mem_alt(m, r)) return nullptr;
          if (sz == 0) return &op_moves_checked<1, B>;
          if (sz == 1) return &op_moves_checked<2, B>;
          return &op_moves_checked<4, B>;
        }
        default: break;
      }
      // Has to follow the switch above: for static bit operations, size 3 is BSET and not an
      // invalid size.
      if (sz == 3) return nullptr;
      // Immediate as a destination stands for CCR or SR, and only for ORI, ANDI and EORI. It must
      // be caught before the ea_data_alt test below refuses it. Opcode 0x027C gives reg9 1, size
      // 1, mode 7, register 4: ANDI to SR.
      if ((reg9 == 0 || reg9 == 1 || reg9 == 5) && m == 7 && r == 4) {
        // To CCR (byte) or SR (word).
        if (sz == 2) return nullptr;
        bool to_sr = sz == 1;
        if (reg9 == 0) return to_sr ? &op_logic_sr<OP_OR, true, B> : &op_logic_sr<OP_OR, false, B>;
        if (reg9 == 1) return to_sr ? &op_logic_sr<OP_AND, true, B> : &op_logic_sr<OP_AND, false, B>;
        return to_sr ? &op_logic_sr<OP_EOR, true, B> : &op_logic_sr<OP_EOR, false, B>;
      }
      if (reg9 == 6) {  // CMPI: data modes (PC-relative allowed on later chips only)
        if (!ea_data_alt(m, r)) return nullptr;
        return alu_imm<OP_CMP, B>(sz);
      }
      if (!ea_data_alt(m, r)) return nullptr;
      switch (reg9) {
        case 0: return alu_imm<OP_OR, B>(sz);
        case 1: return alu_imm<OP_AND, B>(sz);
        case 2: return alu_imm<OP_SUB, B>(sz);
        case 3: return alu_imm<OP_ADD, B>(sz);
        case 5: return alu_imm<OP_EOR, B>(sz);
        default: return nullptr;
      }
    }
    case 0x1:
    case 0x2:
    case 0x3: {
      // MOVE's destination field is reversed: mode in bits 6-8, register in bits 9-11. The line
      // number gives the size, and not in order: 1 is byte, 3 is word, 2 is long.
      unsigned dm = (op >> 6) & 7;
      unsigned s = op >> 12;
      if (!ea_valid(m, r)) return nullptr;
      if (s == 1 && m == 1) return nullptr;
      // Destination mode 1 is MOVEA, which has no byte form. It is let through here because
      // ea_data_alt would refuse it.
      if (dm == 1) {
        if (s == 1) return nullptr;
      } else if (!ea_data_alt(dm, reg9)) {
        return nullptr;
      }
      // Opcode 0x13FC (byte, immediate to absolute long) gives sk = 7 + 4 = 11 and dk = 7 + 1 = 8,
      // so index 11 * 9 + 8 = 107, the last of the 108 entries.
      unsigned sk = ea_kind(m, r), dk = ea_kind(dm, reg9);
      if (s == 1) return move_handler<1, B>(sk, dk, std::make_integer_sequence<int, 12 * 9>{});
      if (s == 3) return move_handler<2, B>(sk, dk, std::make_integer_sequence<int, 12 * 9>{});
      return move_handler<4, B>(sk, dk, std::make_integer_sequence<int, 12 * 9>{});
    }
    case 0x4: {
      if (op & 0x100) {
        if ((op & 0x1C0) == 0x1C0) {  // LEA
          if (!ea_control(m, r)) return nullptr;
          return &op_lea<B>;
        }
        if ((op & 0x1C0) == 0x180) {  // CHK.W
          if (!ea_data(m, r)) return nullptr;
          return &op_chk<B>;
        }
        return nullptr;
      }
      switch (reg9) {
        case 0:
          // For reg9 0 to 3, size 3 is not an operand size but selects a move from or to SR or
          // CCR, so it is handled before unary_op, which would take it as long.
          if (sz == 3) {
            if (!ea_data_alt(m, r)) return nullptr;
            return &op_move_from_sr<false, B>;
          }
          if (!ea_data_alt(m, r)) return nullptr;
          return unary_op<U_NEGX, B>(sz);
        case 1:
          if (sz == 3) {
            if (!ea_data_alt(m, r)) return nullptr;
            return &op_move_from_ccr_checked<B>;
          }
          if (!ea_data_alt(m, r)) return nullptr;
          return unary_op<U_CLR, B>(sz);
        case 2:
          // Here the effective address is the source, so PC-relative and immediate are allowed;
          // NEG below writes its operand and needs an alterable one.
          if (sz == 3) {
            if (!ea_data(m, r)) return nullptr;
            return &op_move_to_sr<false, B>;
          }
          if (!ea_data_alt(m, r)) return nullptr;
          return unary_op<U_NEG, B>(sz);
        case 3:
          if (sz == 3) {
            if (!ea_data(m, r)) return nullptr;
            return &op_move_to_sr<true, B>;
          }
          if (!ea_data_alt(m, r)) return nullptr;
          return unary_op<U_NOT, B>(sz);
        case 4:
          if (sz == 0) {
            if (!ea_data_alt(m, r)) return nullptr;
            return &op_nbcd<B>;
          }
          if (sz == 1) {
            // SWAP occupies the data register slot of PEA. Mode 1 fails ea_control and so decodes
            // to illegal.
            if (m == 0) return &op_swap<B>;
            if (!ea_control(m, r)) return nullptr;
            return &op_pea<B>;
          }
          // The data register slots of MOVEM to memory are EXT: size 2 extends to word, size 3 to
          // long.
          if (m == 0) return sz == 2 ? &op_ext<2, B> : &op_ext<4, B>;
          // Storing registers allows predecrement and the control modes that can be written.
          // ea_control lets PC-relative through, hence the ea_alterable test inside.
          if (m == 4 || ea_control(m, r)) {
            if (!(m == 4 || ea_alterable(m, r))) return nullptr;
            return sz == 2 ? &op_movem<2, false, B> : &op_movem<4, false, B>;
          }
          return nullptr;
        case 5:
          // This opcode lies in the TAS group with an immediate operand, which TAS would refuse.
          // Naming it leads to the same handler that op_decode_first uses for a null result.
          if (op == 0x4AFC) return &op_illegal<B>;
          if (sz == 3) {
            if (!ea_data_alt(m, r)) return nullptr;
            return &op_tas<B>;
          }
          if (!ea_valid(m, r)) return nullptr;
          if (m == 1 || (m == 7 && r >= 2)) return nullptr;  // 68000 TST: data alterable
          if (sz == 0) return tst_handler<1, B>(ea_kind(m, r), Kinds12{});
          if (sz == 1) return tst_handler<2, B>(ea_kind(m, r), Kinds12{});
          return tst_handler<4, B>(ea_kind(m, r), Kinds12{});
        case 6:
          // Loading registers only reads memory, so PC-relative is allowed here, and postincrement
          // takes the place of predecrement. Sizes 0 and 1 have no instruction in this group.
          if (sz >= 2 && (m == 3 || ea_control(m, r)))
            return sz == 2 ? &op_movem<2, true, B> : &op_movem<4, true, B>;
          return nullptr;
        case 7:
          if (sz == 1) {
            // The mode field acts as a sub-opcode here. TRAP takes two values because its vector
            // number fills the low four bits, and MOVE USP takes two for its two directions. Each
            // path of this switch returns, so size 1 never reaches the JSR and JMP tests.
            switch ((op >> 3) & 7) {
              case 0:
              case 1: return &op_trap<B>;
              case 2: return &op_link<B>;
              case 3: return &op_unlk<B>;
              case 4:
              case 5: return &op_move_usp<B>;
              default:
                switch (op) {
                  case 0x4E70: return &op_reset<B>;
                  case 0x4E71: return &op_nop<B>;
                  case 0x4E72: return &op_stop<B>;
                  case 0x4E73: return &op_rte<B>;
                  case 0x4E74: return &op_rtd_checked<B>;
                  case 0x4E75: return &op_rts<B>;
                  case 0x4E76: return &op_trapv<B>;
                  case 0x4E77: return &op_rtr<B>;
                  case 0x4E7A:
                  case 0x4E7B: return &op_movec_checked<B>;
                  default: return nullptr;
                }
            }
          }
          if (sz == 2 && ea_control(m, r)) return &op_jsr<B>;
          if (sz == 3 && ea_control(m, r)) return &op_jmp<B>;
          return nullptr;
      }
      return nullptr;
    }
    case 0x5: {
      // Size 3 leaves the ADDQ/SUBQ group: mode 1 is DBcc, the other data alterable modes are Scc.
      // Bits 8-11 hold the condition, which picks one of 16 instantiations.
      if (sz == 3) {
        if (m == 1) return cc_handler<DbccOp, B>((op >> 8) & 15, Cc16{});
        if (!ea_data_alt(m, r)) return nullptr;
        return cc_handler<SccOp, B>((op >> 8) & 15, Cc16{});
      }
      // Address registers are valid targets for word and long, not for byte. This test also keeps
      // k within the 9 entries of the addq_handler tables.
      if (!ea_alterable(m, r)) return nullptr;
      if (m == 1 && sz == 0) return nullptr;
      bool sub = op & 0x100;
      unsigned k = ea_kind(m, r);
      switch (sz) {
        case 0: return sub ? addq_handler<1, true, B>(k, Kinds9{}) : addq_handler<1, false, B>(k, Kinds9{});
        case 1: return sub ? addq_handler<2, true, B>(k, Kinds9{}) : addq_handler<2, false, B>(k, Kinds9{});
        default: return sub ? addq_handler<4, true, B>(k, Kinds9{}) : addq_handler<4, false, B>(k, Kinds9{});
      }
    }
    // Conditions 0 and 1 encode BRA and BSR in this line, so those two op_bcc instantiations
    // receive them.
    case 0x6: return cc_handler<BccOp, B>((op >> 8) & 15, Cc16{});
    case 0x7:
      if (op & 0x100) return nullptr;
      return &op_moveq<B>;
    case 0x8:
      // Opmodes 3 and 7 are DIVU and DIVS in this line, and pattern 0x100 under mask 0x1F0 is SBCD
      // with mode 0 or 1. All are picked out first because decode_arith returns null for them
      // under OP_OR.
      if ((op & 0x1C0) == 0x0C0) return ea_data(m, r) ? &op_div<false, B> : nullptr;
      if ((op & 0x1C0) == 0x1C0) return ea_data(m, r) ? &op_div<true, B> : nullptr;
      if ((op & 0x1F0) == 0x100) return &op_bcd<true, B>;
      return decode_arith<OP_OR, B>(op);
    case 0x9: return decode_arith<OP_SUB, B>(op);
    case 0xA:
    case 0xF: return &op_line<B>;
    case 0xB: return decode_arith<OP_CMP, B>(op);
    case 0xC:
      if ((op & 0x1C0) == 0x0C0) return ea_data(m, r) ? &op_mul<false, B> : nullptr;
      if ((op & 0x1C0) == 0x1C0) return ea_data(m, r) ? &op_mul<true, B> : nullptr;
      if ((op & 0x1F0) == 0x100) return &op_bcd<false, B>;
      // EXG has three patterns: two data registers (0x140), two address registers (0x148), and one
      // of each (0x188). They sit in register modes that AND to memory cannot use, so decode_arith
      // would return null for them.
      if ((op & 0x1F8) == 0x140 || (op & 0x1F8) == 0x148 || (op & 0x1F8) == 0x188) return &op_exg<B>;
      return decode_arith<OP_AND, B>(op);
    case 0xD: return decode_arith<OP_ADD, B>(op);
    case 0xE: {
      // Size 3 is the memory form, without a size of its own. Bits 9 and 10 choose the kind of
      // shift, so bit 11 must be clear. The register forms below have no effective address to
      // check.
      if (sz == 3) {
        if (op & 0x800) return nullptr;
        if (!ea_mem_alt(m, r)) return nullptr;
        return &op_shift_mem<B>;
      }
      if (sz == 0) return &op_shift_reg<1, B>;
      if (sz == 1) return &op_shift_reg<2, B>;
      return &op_shift_reg<4, B>;
    }
  }
  return nullptr;
}

// The entry every opcode starts with: it decodes the opcode the first time
// it runs, puts its handler in the table and runs it. A program uses a few
// hundred of the 65536 opcodes, so the table costs a fill at start-up rather
// than a decode of every opcode; each opcode still runs the handler decode
// gives it (op_illegal for what decodes to none).
template <class B>
void op_decode_first(Cpu<B>& c, uint16_t op) {
  // The result depends on the opcode alone, not on the CPU's model or state, so whichever CPU of
  // this Bus type meets an opcode first can fill the shared entry for all of them. Null is
  // replaced before the store, so the dispatch can call an entry without a test.
  H<B> h = decode<B>(op);
  if (!h) h = &op_illegal<B>;
  Cpu<B>::table[op] = h;
  h(c, op);
}

// The array must have room for 65536 entries and be filled before the first dispatch, as a static
// table starts out with null pointers. Filling it again only makes each opcode decode once more.
template <class B>
void build_table(typename Cpu<B>::Handler* table) {
  std::fill(table, table + 65536, &op_decode_first<B>);
}

}  // namespace detail
}  // namespace m68k
