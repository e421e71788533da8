// The emulation CPU of the simulated board: a 68000 / 68010 interpreter that
// makes every bus cycle the real chip makes, in the same order, prefetch
// included, and counts clocks the way the chip takes them.
//
// The core knows nothing of the board. The board (or a test rig) supplies a
// Bus type; the core is a template on it, so every bus cycle is a direct,
// inlinable member call: no virtual call, no allocation, no exception thrown
// on the normal path.
//
// ---------------------------------------------------------------------------
// The Bus a core is instantiated with must provide these members (they are
// called with the core's state so a callback can answer a cycle):
//
//   uint16_t read(m68k::CpuState& cpu, uint32_t address, unsigned fc,
//                 unsigned access);
//   void     write(m68k::CpuState& cpu, uint32_t address, unsigned fc,
//                  unsigned access, uint16_t data);
//       One bus cycle on the 16-bit data bus.
//       address  24-bit byte address. For a word cycle it is even; for a byte
//                cycle it is the byte's own address (odd = lower strobe).
//       fc       function code 1 user data, 2 user program, 5 supervisor data,
//                6 supervisor program (7, CPU space, only for acknowledge).
//       access   ACC_UDS / ACC_LDS (the byte lanes strobed: both for a word),
//                ACC_FETCH when the word is taken into the prefetch queue
//                (program space; opcode or extension word), ACC_RMW on both
//                halves of TAS's indivisible read-modify-write cycle.
//       data     the value on the data bus: a byte on the upper strobe is in
//                bits 8-15, on the lower strobe in bits 0-7. A read answers the
//                same way (the unstrobed half is ignored).
//     A cycle normally costs 4 clocks; the core has already added them to
//     cpu.clocks when the callback runs (cpu.clocks is then the clock at the
//     end of the cycle without waits). To answer:
//       cpu.add_wait(n)     insert n wait clocks into this cycle;
//       cpu.bus_error()     terminate the cycle with BERR (the core aborts the
//                           instruction and takes the bus error exception; a
//                           second one during that exception halts the CPU);
//       cpu.request_stop()  make run() return at the end of the instruction
//                           in progress (the current cycle still completes);
//       cpu.hang()          the cycle never ends: the core abandons the
//                           instruction and stays in RUN_HUNG until reset() or
//                           clear_hang().
//
//   unsigned acknowledge(m68k::CpuState& cpu, unsigned level);
//       The interrupt-acknowledge cycle (function code 7) for `level` 1..7.
//       Return a vector number 0..255, IACK_AUTOVECTOR (vector 24 + level),
//       or IACK_BUS_ERROR (spurious interrupt, vector 24). add_wait() works.
//
//   bool instruction(m68k::CpuState& cpu, uint32_t pc, uint16_t opcode);
//       Called at every instruction boundary, just before the word `opcode`
//       at address `pc` is executed as an instruction (not when it is merely
//       prefetched). Return false to stop before executing it: run()/step()
//       return with the CPU at that boundary (pc() == pc). This is how the
//       board recognises a stub opcode or an execution breakpoint.
//
//   void reset_out(m68k::CpuState& cpu);
//       The RESET instruction is asserting the reset line (124 clocks).
//
// A bus that does not care about some of these just implements them inline
// as one-liners; the compiler removes them.
// ---------------------------------------------------------------------------
#pragma once

#include <cstdint>

namespace m68k {

enum class Model : uint8_t { MC68000 = 0, MC68010 = 1 };

// Function codes.
constexpr unsigned FC_USER_DATA = 1;
constexpr unsigned FC_USER_PROGRAM = 2;
constexpr unsigned FC_SUPERVISOR_DATA = 5;
constexpr unsigned FC_SUPERVISOR_PROGRAM = 6;
constexpr unsigned FC_CPU_SPACE = 7;

// `access` bits of a bus cycle.
constexpr unsigned ACC_LDS = 0x01;    // lower data strobe (odd byte, D0-D7)
constexpr unsigned ACC_UDS = 0x02;    // upper data strobe (even byte, D8-D15)
constexpr unsigned ACC_WORD = 0x03;   // both strobes
constexpr unsigned ACC_FETCH = 0x04;  // instruction-stream (prefetch) fetch
constexpr unsigned ACC_RMW = 0x08;    // half of an indivisible TAS cycle

// Answers of acknowledge() beside a plain vector number.
constexpr unsigned IACK_AUTOVECTOR = 0x100;
constexpr unsigned IACK_BUS_ERROR = 0x200;

// CpuState::cycle_end bits.
constexpr uint8_t CYCLE_BERR = 0x01;
constexpr uint8_t CYCLE_HUNG = 0x02;

// Register selectors for get_reg/set_reg. A7 is the stack pointer of the
// current mode; USP and SSP name one of them whatever the S bit.
enum Reg : uint8_t {
  REG_D0 = 0,
  REG_D1,
  REG_D2,
  REG_D3,
  REG_D4,
  REG_D5,
  REG_D6,
  REG_D7,
  REG_A0,
  REG_A1,
  REG_A2,
  REG_A3,
  REG_A4,
  REG_A5,
  REG_A6,
  REG_A7,
  REG_USP,
  REG_SSP,
  REG_PC,
  REG_SR,
  REG_VBR,
  REG_SFC,
  REG_DFC,
  REG_COUNT
};

// Processor state besides normal execution.
enum RunState : uint8_t {
  RUN_NORMAL = 0,
  RUN_STOPPED = 1,  // executed STOP; leaves it on an interrupt or trace
  RUN_HALTED = 2,   // double bus fault: only reset() leaves it
  RUN_HUNG = 3,     // a bus cycle never terminated (see hang())
};

// Why run() returned.
enum RunResult : uint8_t {
  RESULT_BUDGET = 0,        // the clock budget was used up
  RESULT_STOP_REQUEST = 1,  // request_stop(), or instruction() returned false
  RESULT_STOPPED = 2,       // the CPU sits in STOP with no interrupt to take
  RESULT_HALTED = 3,        // double bus fault
  RESULT_HUNG = 4,          // a hung bus cycle
};

// Exception vector numbers.
enum Vector : uint8_t {
  VEC_RESET_SSP = 0,
  VEC_RESET_PC = 1,
  VEC_BUS_ERROR = 2,
  VEC_ADDRESS_ERROR = 3,
  VEC_ILLEGAL = 4,
  VEC_ZERO_DIVIDE = 5,
  VEC_CHK = 6,
  VEC_TRAPV = 7,
  VEC_PRIVILEGE = 8,
  VEC_TRACE = 9,
  VEC_LINE_A = 10,
  VEC_LINE_F = 11,
  VEC_FORMAT_ERROR = 14,
  VEC_UNINITIALIZED = 15,
  VEC_SPURIOUS = 24,
  VEC_AUTOVECTOR_BASE = 24,
  VEC_TRAP_BASE = 32,
};

// Status register bits.
constexpr uint16_t SR_T = 0x8000;
constexpr uint16_t SR_S = 0x2000;
constexpr uint16_t SR_MASK = 0x0700;
constexpr uint16_t SR_X = 0x10, SR_N = 0x08, SR_Z = 0x04, SR_V = 0x02, SR_C = 0x01;

// Everything of the processor that is not the bus: registers, prefetch
// queue, clock counter and the control flags bus callbacks answer through.
// Read and change registers with the accessors; the raw fields are public
// for the core and for tools that load exact internal states.
struct CpuState {
  // --- registers -----------------------------------------------------------
  uint32_t d[8] = {};
  uint32_t a[8] = {};     // a[7] is the stack pointer of the current mode
  uint32_t other_sp = 0;  // the other one: USP in supervisor mode, SSP in user
  // The internal program counter: the address the next prefetch reads from.
  // With a full queue at an instruction boundary it is the instruction's
  // address + 4; ir holds the opcode, irc the word after it.
  uint32_t pc = 0;
  uint16_t ir = 0;
  uint16_t irc = 0;
  bool refill = true;  // queue empty: fetch ir/irc from `pc` first
  // Condition codes kept apart for speed (each 0 or 1), the rest of SR in sr_hi.
  // (32-bit, not bytes: byte stores would alias everything in the hot path.)
  uint32_t flag_x = 0, flag_n = 0, flag_z = 0, flag_v = 0, flag_c = 0;
  uint16_t sr_hi = 0x2700;  // T, S and the interrupt mask (bits 8-15)
  // 4 in supervisor state, 0 in user state: the function code bit every bus
  // cycle needs, kept in step with S by set_sr so a cycle does not derive it.
  uint32_t fc_space = 4;
  uint32_t vbr = 0;          // 68010
  uint8_t sfc = 0, dfc = 0;  // 68010

  Model model = Model::MC68000;
  RunState state = RUN_NORMAL;

  // --- time ------------------------------------------------------------------
  uint64_t clocks = 0;        // total clocks since construction
  uint64_t instructions = 0;  // instructions executed

  // --- interrupt input -------------------------------------------------------
  uint8_t ipl = 0;           // level on the IPL pins (0..7)
  bool nmi_pending = false;  // a 0..6 -> 7 edge not yet taken

  // --- answers from bus callbacks -------------------------------------------
  // How the cycle in progress ended, if not normally: CYCLE_BERR and/or
  // CYCLE_HUNG. One byte, so the check after every cycle is a single test.
  uint8_t cycle_end = 0;
  bool stop_request = false;  // request_stop() pending
  // Something may need doing at the next instruction boundary (trace, an
  // interrupt, STOP, an empty queue). Set by every change that can cause it,
  // cleared by the run loop once it has looked; a spurious 1 costs one full
  // check, a missing one would lose an interrupt, so setters err towards 1.
  uint8_t attention = 1;
  // run() stops at the first boundary with clocks >= run_end; request_stop()
  // pulls it to 0 so the loop needs one compare for both.
  uint64_t run_end = 0;

  // --- internal bookkeeping of the core ---------------------------------------
  bool trace_pending = false;  // the last instruction ran with T set
  bool in_group0 = false;      // building a bus/address error frame
  bool in_exception = false;   // exception processing in progress (I/N bit)
  uint32_t fault_pc_bias = 2;  // stacked PC of a fault = pc - this
  uint32_t fault_insn_pc = 0;  // address of the instruction in progress
  uint32_t fault_address = 0;  // the faulting access, for the group 0 frame
  uint8_t fault_fc = 0;
  bool fault_read = true;
  bool fault_not_instruction = false;
  bool fault_address_error = false;
  uint32_t fault_pc = 0;  // PC value stacked for the fault
  uint16_t fault_ir = 0;  // instruction register value stacked

  void add_wait(unsigned n) { clocks += n; }
  void bus_error() { cycle_end |= CYCLE_BERR; }
  void request_stop() {
    stop_request = true;
    run_end = 0;
  }
  void hang() { cycle_end |= CYCLE_HUNG; }

  // --- register access (valid whatever the S bit) ----------------------------
  uint16_t get_sr() const;
  void set_sr(uint16_t v);  // switches stack pointers when S changes
  uint8_t get_ccr() const { return uint8_t(get_sr() & 0x1F); }
  void set_ccr(uint8_t v);
  bool supervisor() const { return (sr_hi & SR_S) != 0; }
  uint32_t get_usp() const { return supervisor() ? other_sp : a[7]; }
  uint32_t get_ssp() const { return supervisor() ? a[7] : other_sp; }
  void set_usp(uint32_t v) { (supervisor() ? other_sp : a[7]) = v; }
  void set_ssp(uint32_t v) { (supervisor() ? a[7] : other_sp) = v; }
  // Address of the next instruction to execute.
  uint32_t get_pc() const { return refill ? pc : pc - 4; }
  // Continue at `v`: empties the prefetch queue, refilled (two fetches) when
  // execution resumes, as after a jump.
  void set_pc(uint32_t v) {
    pc = v;
    refill = true;
    attention = 1;
  }
  uint32_t get_reg(Reg r) const;
  void set_reg(Reg r, uint32_t v);  // SFC/DFC keep 3 bits; VBR/SFC/DFC exist on both models

  // Interrupt input: the level the board drives on IPL0-2. A change from
  // below 7 to 7 latches a non-maskable interrupt.
  void set_ipl(unsigned level) {
    level &= 7;
    if (level == 7 && ipl != 7) nmi_pending = true;
    ipl = uint8_t(level);
    attention = 1;
  }
  // Leave RUN_HUNG without a reset. While hung, get_pc() is the address of
  // the abandoned instruction (or of the instruction an abandoned exception
  // interrupted); execution restarts there unless the caller sets the PC.
  void clear_hang() {
    if (state == RUN_HUNG) state = RUN_NORMAL;
  }

  bool is_68010() const { return model == Model::MC68010; }
};

// The core. `Bus` is described at the top of this file.
template <class Bus>
struct Cpu : CpuState {
  Bus* bus;

  explicit Cpu(Bus& b, Model m = Model::MC68000);

  // Hardware reset: supervisor mode, mask 7, trace off, VBR 0; reads the
  // initial SSP and PC from vectors 0 and 1 through the bus (supervisor
  // program space) and fills the prefetch queue. Leaves HALTED/STOPPED/HUNG.
  void reset();

  // Execute one instruction, with any exception it raises. A pending trace
  // exception from the previous instruction and a pending interrupt are
  // taken first (each of those is exception processing, not an instruction).
  // In STOP it only takes 4 idle clocks unless an interrupt ends the STOP.
  // Returns RESULT_BUDGET when an instruction ran (also when it was a STOP),
  // RESULT_STOP_REQUEST when instruction() refused the opcode, RESULT_STOPPED
  // when the CPU stayed in STOP, RESULT_HALTED / RESULT_HUNG.
  RunResult step();

  // Run until `budget` more clocks have passed (checked at instruction
  // boundaries), a stop is requested (request_stop() or instruction()
  // refusing an opcode), or the CPU halts or hangs. It also returns, with
  // RESULT_STOPPED, as soon as the CPU sits in STOP with no interrupt to
  // take: the caller decides how much time passes until one arrives.
  RunResult run(uint64_t budget);

  // Dispatch table, set up once per Bus type (each entry decoded the first
  // time its opcode runs, detail::op_decode_first).
  using Handler = void (*)(Cpu&, uint16_t);
  static Handler table[65536];
  static bool table_built;
};

}  // namespace m68k

// The operations come before the decoder that names them.
#include "sim/cpu/core.h"
#include "sim/cpu/ops.h"

#include "sim/cpu/decode.h"
#include "sim/cpu/run.h"
