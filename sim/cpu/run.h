// The run loop of Cpu<Bus>: reset, one instruction, and running against a
// clock budget.
#pragma once

#include <cstdint>

namespace m68k {

template <class Bus>
typename Cpu<Bus>::Handler Cpu<Bus>::table[65536];
template <class Bus>
bool Cpu<Bus>::table_built = false;

template <class Bus>
Cpu<Bus>::Cpu(Bus& b, Model m) : bus(&b) {
  model = m;
  if (!table_built) {
    detail::build_table<Bus>(table);
    table_built = true;
  }
}

template <class Bus>
void Cpu<Bus>::reset() {
  state = RUN_NORMAL;
  in_group0 = false;
  in_exception = true;
  trace_pending = false;
  stop_request = false;
  cycle_end = 0;
  attention = 1;
  nmi_pending = false;
  vbr = 0;
  set_sr(0x2700);
  try {
    // Reset is recognised after the RESET instruction's 124 clocks or the
    // board's reset pulse; the chip then spends some internal cycles before
    // reading the two vectors.
    clocks += 40;
    uint32_t hi = detail::cycle_read(*this, 0, FC_SUPERVISOR_PROGRAM, ACC_WORD);
    a[7] = (hi << 16) | detail::cycle_read(*this, 2, FC_SUPERVISOR_PROGRAM, ACC_WORD);
    hi = detail::cycle_read(*this, 4, FC_SUPERVISOR_PROGRAM, ACC_WORD);
    uint32_t start = (hi << 16) | detail::cycle_read(*this, 6, FC_SUPERVISOR_PROGRAM, ACC_WORD);
    in_exception = false;
    detail::jump(*this, start);
    refill = false;
  } catch (detail::Abort&) {
    // A fault while reading the reset vectors is a double bus fault.
    in_exception = false;
    state = (cycle_end & CYCLE_HUNG) ? RUN_HUNG : RUN_HALTED;
    cycle_end = 0;
  }
}

namespace detail {

// Something other than the next instruction needs doing at this boundary.
template <class B>
M68K_INLINE bool needs_attention(const Cpu<B>& c) {
  return (c.trace_pending | c.nmi_pending | c.refill | (c.state != RUN_NORMAL)) ||
         c.ipl > ((c.sr_hi >> 8) & 7);
}

// Interrupt exception processing for the pending level.
template <class B>
void take_interrupt(Cpu<B>& c) {
  unsigned level = c.nmi_pending ? 7 : c.ipl;
  c.nmi_pending = false;
  c.state = RUN_NORMAL;
  uint32_t ret = c.get_pc();
  c.in_exception = true;
  uint16_t old = enter_exception(c);
  c.sr_hi = uint16_t((c.sr_hi & ~SR_MASK) | (level << 8));
  idle(c, 6);
  // The chip stacks the PC low word, runs the acknowledge cycle, then
  // stacks the rest of the frame.
  uint32_t sp = c.a[7];
  if (c.is_68010()) sp -= 2;
  write_fc<2>(c, sp - 2, FC_SUPERVISOR_DATA, ret & 0xFFFF);
  c.clocks += 4;
  unsigned answer;
  if constexpr (HasAcknowledge<B>)
    answer = c.bus->acknowledge(c, level);
  else
    answer = IACK_AUTOVECTOR;
  unsigned vec;
  if (answer & IACK_BUS_ERROR)
    vec = VEC_SPURIOUS;
  else if (answer & IACK_AUTOVECTOR)
    vec = VEC_AUTOVECTOR_BASE + level;
  else
    vec = answer & 0xFF;
  idle(c, 4);
  if (c.is_68010()) write_fc<2>(c, sp, FC_SUPERVISOR_DATA, uint16_t(vec * 4));
  write_fc<2>(c, sp - 6, FC_SUPERVISOR_DATA, old);
  write_fc<2>(c, sp - 4, FC_SUPERVISOR_DATA, ret >> 16);
  c.a[7] = sp - 6;
  vector_to(c, vec);
  c.refill = false;
}

// Work at a boundary before the next instruction: a trace exception left by
// the previous instruction, an interrupt, the STOP state, an empty queue.
// Returns false when the CPU stays in STOP.
template <class B>
bool boundary_work(Cpu<B>& c) {
  c.fault_insn_pc = c.get_pc();
  if (c.trace_pending) {
    c.trace_pending = false;
    c.state = RUN_NORMAL;
    idle(c, 4);
    exception(c, VEC_TRACE, c.get_pc());
    c.refill = false;
  }
  if (c.nmi_pending || c.ipl > ((c.sr_hi >> 8) & 7)) take_interrupt(c);
  if (c.state == RUN_STOPPED) {
    c.clocks += 4;
    return false;
  }
  if (c.refill) {
    uint32_t t = c.pc;
    c.refill = false;
    jump(c, t);
  }
  return true;
}

// After Abort: a hung cycle stops the CPU, anything else is a group 0
// exception (or a double bus fault).
template <class B>
void after_abort(Cpu<B>& c) {
  const bool hung = (c.cycle_end & CYCLE_HUNG) != 0;
  c.cycle_end = 0;
  c.attention = 1;
  if (hung) {
    c.state = RUN_HUNG;
    c.in_exception = false;
    c.in_group0 = false;
    c.set_pc(c.fault_insn_pc);
    return;
  }
  try {
    group0(c);
  } catch (Abort&) {
    // A fault while stacking a group 0 frame or fetching its handler.
    c.in_group0 = false;
    c.in_exception = false;
    c.state = (c.cycle_end & CYCLE_HUNG) ? RUN_HUNG : RUN_HALTED;
    c.cycle_end = 0;
  }
}

// One instruction at a boundary with a full queue.
template <class B>
M68K_INLINE bool execute(Cpu<B>& c) {
  if constexpr (HasInstructionHook<B>) {
    if (!c.bus->instruction(c, c.pc - 4, c.ir)) return false;
  }
  if (c.sr_hi & SR_T) [[unlikely]] {
    c.trace_pending = true;
    c.attention = 1;
  }
  c.fault_pc_bias = 2;
  c.fault_insn_pc = c.pc - 4;
  c.instructions++;
  uint16_t op = c.ir;
  Cpu<B>::table[op](c, op);
  return true;
}

inline RunResult result_of(RunState s) {
  switch (s) {
    case RUN_STOPPED: return RESULT_STOPPED;
    case RUN_HALTED: return RESULT_HALTED;
    case RUN_HUNG: return RESULT_HUNG;
    default: return RESULT_BUDGET;
  }
}

}  // namespace detail

template <class Bus>
RunResult Cpu<Bus>::step() {
  if (state == RUN_HALTED || state == RUN_HUNG) return detail::result_of(state);
  try {
    if (detail::needs_attention(*this) && !detail::boundary_work(*this)) return RESULT_STOPPED;
    if (!detail::execute(*this)) return RESULT_STOP_REQUEST;
  } catch (detail::Abort&) {
    detail::after_abort(*this);
  }
  return detail::result_of(state == RUN_STOPPED ? RUN_NORMAL : state);
}

template <class Bus>
RunResult Cpu<Bus>::run(uint64_t budget) {
  if (state == RUN_HALTED || state == RUN_HUNG) return detail::result_of(state);
  // Whatever the caller changed since the last run is looked at once.
  attention = 1;
  run_end = stop_request ? 0 : clocks + budget;
  const uint64_t end = clocks + budget;
  for (;;) {
    try {
      for (;;) {
        if (attention) [[unlikely]] {
          attention = 0;
          // In STOP with nothing to take, return at once: the caller
          // decides how much time passes before the next interrupt.
          if (detail::needs_attention(*this) && !detail::boundary_work(*this)) {
            attention = 1;
            return RESULT_STOPPED;
          }
        }
        if (!detail::execute(*this)) [[unlikely]] {
          attention = 1;
          return RESULT_STOP_REQUEST;
        }
        if (clocks >= run_end) [[unlikely]]
          break;
      }
    } catch (detail::Abort&) {
      detail::after_abort(*this);
      if (state == RUN_HALTED || state == RUN_HUNG) return detail::result_of(state);
    }
    if (stop_request) {
      stop_request = false;
      return RESULT_STOP_REQUEST;
    }
    if (clocks >= end) return RESULT_BUDGET;
    run_end = end;
  }
}

}  // namespace m68k
