// Hand-written programs for what the single-step data cannot show: reset,
// interrupts, STOP, trace, bus errors and double bus faults, the RESET line,
// the 68010 additions, and the run interface the board relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/cpu/cpu.h"

extern "C" uint32_t workload_native_main(void);

namespace {

using namespace m68k;

struct Cycle {
  bool write;
  unsigned fc;
  uint32_t addr;
  unsigned access;
};

// 1 MB of RAM with a bus-error window, an interrupt acknowledge answer, a
// stub detector and a watch address that requests a stop.
struct TestBus {
  std::vector<uint16_t> mem = std::vector<uint16_t>(1 << 19, 0);
  std::vector<Cycle> log;
  uint32_t berr_lo = 0xFFFFFFFF, berr_hi = 0;
  unsigned iack_answer = IACK_AUTOVECTOR;
  std::vector<unsigned> iack_levels;
  int resets = 0;
  bool stub_mode = false;
  uint32_t watch = 0xFFFFFFFF;
  uint32_t slow = 0xFFFFFFFF;   // cycles at this word get 3 wait clocks
  uint32_t stuck = 0xFFFFFFFF;  // a cycle at this word never ends

  uint16_t& word(uint32_t a) { return mem[(a >> 1) & 0x7FFFF]; }
  void put(uint32_t a, std::initializer_list<uint16_t> ws) {
    for (uint16_t w : ws) {
      word(a) = w;
      a += 2;
    }
  }
  void put_long(uint32_t a, uint32_t v) { put(a, {uint16_t(v >> 16), uint16_t(v)}); }
  uint32_t get_long(uint32_t a) { return uint32_t(word(a)) << 16 | word(a + 2); }

  uint16_t read(CpuState& cpu, uint32_t a, unsigned fc, unsigned acc) {
    log.push_back({false, fc, a, acc});
    if (a >= berr_lo && a < berr_hi) cpu.bus_error();
    if ((a & ~1u) == slow) cpu.add_wait(3);
    if ((a & ~1u) == stuck) cpu.hang();
    return word(a);
  }
  void write(CpuState& cpu, uint32_t a, unsigned fc, unsigned acc, uint16_t v) {
    log.push_back({true, fc, a, acc});
    if (a >= berr_lo && a < berr_hi) cpu.bus_error();
    uint16_t& w = word(a);
    if ((acc & ACC_WORD) == ACC_WORD)
      w = v;
    else if (acc & ACC_UDS)
      w = uint16_t((w & 0xFF) | (v & 0xFF00));
    else
      w = uint16_t((w & 0xFF00) | (v & 0xFF));
    if ((a & ~1u) == watch) cpu.request_stop();
  }
  unsigned acknowledge(CpuState&, unsigned level) {
    iack_levels.push_back(level);
    return iack_answer;
  }
  bool instruction(CpuState&, uint32_t, uint16_t opcode) { return !(stub_mode && opcode == 0x4848); }
  void reset_out(CpuState&) { resets++; }
};

// The test programs, assembled once and kept as words. Offsets from 0x1000.
const std::vector<uint16_t> program_words = {
    0x5280, 0x60FC,  // 00 loop:    addq.l #1,d0 / bra.s loop
    0x5281, 0x4E73,  // 04 handler: addq.l #1,d1 / rte
    0x4E72, 0x2000,  // 08 stopper: stop #$2000
    0x5282, 0x60F8,  // 0C          addq.l #1,d2 / bra.s stopper
    0x7605, 0x5283,  // 10 traced:  moveq #5,d3 / addq.l #1,d3
    0x4E71, 0x60F8,  // 14          nop / bra.s traced
    0x3010, 0x4E71,  // 18 oddacc:  move.w (a0),d0 / nop
    0x4E70, 0x4E71,  // 1C rst:     reset / nop
    0x4E7B, 0x0801,  // 20 m010:    movec d0,vbr
    0x4E7A, 0x1801,  // 24          movec vbr,d1
    0x7405,          // 28          moveq #5,d2
    0x4E7B, 0x2000,  // 2A          movec d2,sfc
    0x4E7B, 0x2001,  // 2E          movec d2,dfc
    0x0E50, 0x3000,  // 32          moves.w (a0),d3
    0x0E51, 0x3800,  // 36          moves.w d3,(a1)
    0x42C4,          // 3A          move.w ccr,d4
    0x4E41, 0x4E71,  // 3C          trap #1 / nop
    0x4E74, 0x0008,  // 40 rtdsub:  rtd #8
    0x4848, 0x4E71,  // 44 stub:    (stub opcode) / nop
    0x40C5, 0x4E71,  // 48 usr:     move.w sr,d5 / nop
    0x3C12, 0x4E71,  // 4C berr:    move.w (a2),d6 / nop
};
constexpr uint32_t PROGRAM_BASE = 0x1000;
constexpr uint32_t LABEL_LOOP = PROGRAM_BASE, LABEL_HANDLER = PROGRAM_BASE + 4,
                   LABEL_STOPPER = PROGRAM_BASE + 8, LABEL_TRACED = PROGRAM_BASE + 0x10,
                   LABEL_ODD_ACCESS = PROGRAM_BASE + 0x18, LABEL_RESET = PROGRAM_BASE + 0x1C,
                   LABEL_68010 = PROGRAM_BASE + 0x20, LABEL_RTD = PROGRAM_BASE + 0x40,
                   LABEL_STUB = PROGRAM_BASE + 0x44, LABEL_USER = PROGRAM_BASE + 0x48,
                   LABEL_BUS_ERROR = PROGRAM_BASE + 0x4C;
constexpr uint32_t STACK_TOP = 0x8000;

struct Rig {
  TestBus bus;
  Cpu<TestBus> cpu;
  explicit Rig(Model m = Model::MC68000) : cpu(bus, m) {
    bus.put_long(0, STACK_TOP);
    bus.put_long(4, LABEL_LOOP);
    for (unsigned v = 2; v < 256; v++) bus.put_long(v * 4, LABEL_HANDLER);
    for (size_t i = 0; i < program_words.size(); i++)
      bus.word(PROGRAM_BASE + 2 * uint32_t(i)) = program_words[i];
    cpu.reset();
  }
  // Continue at `pc` with `sr`.
  void start(uint32_t pc, uint16_t sr = 0x2700) {
    cpu.set_sr(sr);
    cpu.set_pc(pc);
  }
  void steps(int n) {
    for (int i = 0; i < n; i++) cpu.step();
  }
};

TEST(CpuReset, TakesStackAndPcFromVectorsInSupervisorProgramSpace) {
  Rig r;
  EXPECT_EQ(r.cpu.a[7], STACK_TOP);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_LOOP);
  EXPECT_EQ(r.cpu.get_sr(), 0x2700);
  ASSERT_GE(r.bus.log.size(), 6u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r.bus.log[i].addr, uint32_t(2 * i));
    EXPECT_EQ(r.bus.log[i].fc, FC_SUPERVISOR_PROGRAM);
  }
  // Then the queue is filled at the start address.
  EXPECT_EQ(r.bus.log[4].addr, LABEL_LOOP);
  EXPECT_TRUE(r.bus.log[4].access & ACC_FETCH);
  EXPECT_EQ(r.bus.log[5].addr, LABEL_LOOP + 2);
}

TEST(CpuRegisters, StackPointersFollowTheSBitAndEveryRegisterIsReachable) {
  Rig r;
  r.cpu.set_usp(0x1111);
  r.cpu.set_ssp(0x2222);
  EXPECT_EQ(r.cpu.a[7], 0x2222u);
  r.cpu.set_sr(0x0000);
  EXPECT_EQ(r.cpu.a[7], 0x1111u);
  EXPECT_EQ(r.cpu.get_ssp(), 0x2222u);
  EXPECT_EQ(r.cpu.get_reg(REG_SSP), 0x2222u);
  r.cpu.set_reg(REG_SSP, 0x3333);
  r.cpu.set_sr(0x2000);
  EXPECT_EQ(r.cpu.a[7], 0x3333u);
  EXPECT_EQ(r.cpu.get_usp(), 0x1111u);
  // SR keeps only implemented bits.
  r.cpu.set_reg(REG_SR, 0xFFFF);
  EXPECT_EQ(r.cpu.get_sr(), 0xA71F);
  r.cpu.set_reg(REG_SFC, 0xFF);
  EXPECT_EQ(r.cpu.get_reg(REG_SFC), 7u);
  r.cpu.set_reg(REG_PC, 0x1234);
  EXPECT_EQ(r.cpu.get_pc(), 0x1234u);
  for (int i = 0; i < 8; i++) {
    r.cpu.set_reg(Reg(REG_D0 + i), 0x100 + i);
    r.cpu.set_reg(Reg(REG_A0 + i), 0x200 + i);
    EXPECT_EQ(r.cpu.d[i], 0x100u + i);
    EXPECT_EQ(r.cpu.get_reg(Reg(REG_A0 + i)), 0x200u + i);
  }
}

TEST(CpuInterrupts, AutovectorTakenOnlyAboveTheMask) {
  Rig r;
  r.start(LABEL_LOOP, 0x2300);
  r.cpu.set_ipl(3);
  r.steps(10);
  EXPECT_EQ(r.cpu.d[1], 0u);
  EXPECT_TRUE(r.bus.iack_levels.empty());

  r.cpu.set_ipl(4);
  uint32_t sp = r.cpu.a[7];
  r.cpu.step();  // the interrupt, then the handler's first instruction
  ASSERT_EQ(r.bus.iack_levels.size(), 1u);
  EXPECT_EQ(r.bus.iack_levels[0], 4u);
  EXPECT_EQ(r.cpu.d[1], 1u);
  EXPECT_EQ((r.cpu.get_sr() >> 8) & 7, 4);
  EXPECT_EQ(r.cpu.a[7], sp - 6);
  EXPECT_EQ(r.bus.word(sp - 6), 0x2300);
  uint32_t ret = r.bus.get_long(sp - 4);
  EXPECT_TRUE(ret == LABEL_LOOP || ret == LABEL_LOOP + 2);
  // The vector came from the autovector entry for level 4.
  bool read_vector = false;
  for (auto& c : r.bus.log) read_vector |= !c.write && c.addr == (24 + 4) * 4;
  EXPECT_TRUE(read_vector);
  r.cpu.set_ipl(0);
  r.cpu.step();  // rte
  EXPECT_EQ(r.cpu.get_sr(), 0x2300);
  EXPECT_EQ(r.cpu.get_pc(), ret);
}

TEST(CpuInterrupts, VectoredAndSpuriousAnswers) {
  struct Case {
    unsigned answer;
    unsigned vector;
  } cases[] = {{0x40, 0x40}, {IACK_BUS_ERROR, VEC_SPURIOUS}, {IACK_AUTOVECTOR, 24 + 2}};
  for (auto& k : cases) {
    Rig r;
    for (unsigned v = 2; v < 256; v++) r.bus.put_long(v * 4, LABEL_LOOP);
    r.bus.put_long(k.vector * 4, LABEL_HANDLER);
    r.bus.iack_answer = k.answer;
    r.start(LABEL_LOOP, 0x2000);
    r.cpu.set_ipl(2);
    r.cpu.step();
    EXPECT_EQ(r.cpu.d[1], 1u) << "answer " << k.answer;
  }
}

TEST(CpuInterrupts, LevelSevenIsEdgeTriggeredThroughMaskSeven) {
  Rig r;
  r.start(LABEL_LOOP, 0x2700);
  r.cpu.set_ipl(7);
  r.cpu.step();
  EXPECT_EQ(r.cpu.d[1], 1u);
  r.cpu.step();  // rte back to mask 7, level still 7: no new interrupt
  r.steps(6);
  EXPECT_EQ(r.cpu.d[1], 1u);
  r.cpu.set_ipl(0);
  r.cpu.step();
  r.cpu.set_ipl(7);
  r.cpu.step();
  EXPECT_EQ(r.cpu.d[1], 2u);
}

TEST(CpuStop, WaitsForAnInterruptThenResumesAfterTheStop) {
  Rig r;
  r.start(LABEL_STOPPER, 0x2700);
  EXPECT_EQ(r.cpu.run(1000), RESULT_STOPPED);
  EXPECT_EQ(r.cpu.state, RUN_STOPPED);
  EXPECT_EQ(r.cpu.get_sr(), 0x2000);
  uint64_t t = r.cpu.clocks;
  EXPECT_EQ(r.cpu.step(), RESULT_STOPPED);
  EXPECT_GT(r.cpu.clocks, t);  // time passes in STOP
  EXPECT_EQ(r.cpu.d[2], 0u);
  r.cpu.set_ipl(1);
  uint32_t sp = r.cpu.a[7];
  r.cpu.step();  // interrupt and the handler's addq
  EXPECT_EQ(r.cpu.state, RUN_NORMAL);
  EXPECT_EQ(r.bus.get_long(sp - 4), LABEL_STOPPER + 4);  // returns after STOP #imm
  r.cpu.set_ipl(0);
  r.steps(2);  // rte, addq.l #1,d2
  EXPECT_EQ(r.cpu.d[2], 1u);
}

TEST(CpuStop, IsPrivileged) {
  Rig r;
  r.start(LABEL_STOPPER, 0x0000);
  r.steps(2);  // privilege violation, then the handler's addq
  EXPECT_EQ(r.cpu.state, RUN_NORMAL);
  EXPECT_EQ(r.cpu.d[1], 1u);
}

TEST(CpuTrace, EveryTracedInstructionIsFollowedByATraceException) {
  Rig r;
  r.start(LABEL_TRACED, 0xA700);
  uint32_t sp = r.cpu.a[7];
  r.cpu.step();  // moveq #5,d3 (traced)
  EXPECT_EQ(r.cpu.d[3], 5u);
  EXPECT_EQ(r.cpu.d[1], 0u);
  r.cpu.step();  // trace exception, then the handler's addq with T clear
  EXPECT_EQ(r.cpu.d[1], 1u);
  EXPECT_EQ(r.cpu.get_sr() & SR_T, 0);
  EXPECT_EQ(r.bus.get_long(sp - 4), LABEL_TRACED + 2);
  EXPECT_EQ(r.bus.word(sp - 6), 0xA700);
  r.cpu.step();  // rte (not traced: T was clear when it started)
  r.cpu.step();  // addq.l #1,d3 (traced)
  r.cpu.step();  // trace, handler
  r.cpu.step();  // rte
  EXPECT_EQ(r.cpu.d[1], 2u);
  EXPECT_EQ(r.cpu.d[3], 6u);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_TRACED + 4);
}

TEST(CpuFaults, AddressErrorWithAnOddStackIsADoubleBusFault) {
  Rig r;
  r.start(LABEL_ODD_ACCESS, 0x2700);
  r.cpu.a[0] = 0x3001;
  r.cpu.a[7] = 0x7001;
  EXPECT_EQ(r.cpu.run(1000), RESULT_HALTED);
  EXPECT_EQ(r.cpu.state, RUN_HALTED);
  EXPECT_EQ(r.cpu.step(), RESULT_HALTED);
  r.cpu.reset();
  EXPECT_EQ(r.cpu.state, RUN_NORMAL);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_LOOP);
}

TEST(CpuFaults, BusErrorStacksTheGroupZeroFrame) {
  Rig r;
  r.bus.berr_lo = 0x40000;
  r.bus.berr_hi = 0x40002;
  r.start(LABEL_BUS_ERROR, 0x2704);
  r.cpu.a[2] = 0x40000;
  uint32_t sp = r.cpu.a[7];
  r.steps(2);  // the fault and its exception, then the handler's addq
  EXPECT_EQ(r.cpu.d[1], 1u);
  ASSERT_EQ(r.cpu.a[7], sp - 14);
  uint32_t f = sp - 14;
  EXPECT_EQ(r.bus.word(f) & 0x1F, 0x10 | FC_SUPERVISOR_DATA);  // read, instruction, fc
  EXPECT_EQ(r.bus.get_long(f + 2), 0x40000u);
  EXPECT_EQ(r.bus.word(f + 6), 0x3C12);  // the instruction register
  EXPECT_EQ(r.bus.word(f + 8), 0x2704);
  uint32_t pc = r.bus.get_long(f + 10);
  EXPECT_TRUE(pc >= LABEL_BUS_ERROR && pc <= LABEL_BUS_ERROR + 4) << std::hex << pc;
}

TEST(CpuFaults, BusErrorOn68010StacksFormat8AndRteRunsTheInstructionAgain) {
  Rig r(Model::MC68010);
  r.bus.berr_lo = 0x40000;
  r.bus.berr_hi = 0x40002;
  r.bus.word(0x40000) = 0xBEEF;
  r.start(LABEL_BUS_ERROR, 0x2700);
  r.cpu.a[2] = 0x40000;
  uint32_t sp = r.cpu.a[7];
  r.cpu.step();
  ASSERT_EQ(r.cpu.a[7], sp - 58);
  EXPECT_EQ(r.bus.word(sp - 58 + 6), 0x8000 | (VEC_BUS_ERROR * 4));
  EXPECT_EQ(r.bus.get_long(sp - 58 + 10), 0x40000u);
  // The handler "fixes" the memory and returns: the move runs again.
  r.bus.berr_lo = 0xFFFFFFFF;
  r.steps(2);  // the handler's addq, rte
  EXPECT_EQ(r.cpu.a[7], sp);
  r.cpu.step();  // move.w (a2),d6
  EXPECT_EQ(r.cpu.d[6] & 0xFFFF, 0xBEEFu);
}

TEST(CpuFaults, RteWithAnUnknownFormatIsAFormatError) {
  Rig r(Model::MC68010);
  r.bus.put_long(VEC_FORMAT_ERROR * 4, LABEL_LOOP);
  r.start(LABEL_HANDLER + 2, 0x2700);  // the rte
  uint32_t sp = r.cpu.a[7];
  r.bus.put(sp, {0x2700, 0x0000, 0x2000, 0x3000});  // format 3
  r.cpu.step();
  EXPECT_EQ(r.cpu.get_pc(), LABEL_LOOP);
}

TEST(CpuReset, ResetInstructionAssertsTheLineAndIsPrivileged) {
  Rig r;
  r.start(LABEL_RESET - 2, 0x2700);  // the nop before it fills the queue
  r.cpu.step();
  uint64_t t = r.cpu.clocks;
  r.cpu.step();
  EXPECT_EQ(r.bus.resets, 1);
  EXPECT_EQ(r.cpu.clocks - t, 132u);
  r.start(LABEL_RESET, 0x0000);
  r.steps(2);
  EXPECT_EQ(r.bus.resets, 1);
  EXPECT_EQ(r.cpu.d[1], 1u);  // privilege violation handler
}

TEST(Cpu68010, MovecMovesAndVectorBase) {
  Rig r(Model::MC68010);
  const uint32_t vbr = 0x4000;
  for (unsigned v = 0; v < 256; v++) r.bus.put_long(vbr + v * 4, LABEL_LOOP);
  r.bus.put_long(vbr + 33 * 4, LABEL_HANDLER);
  r.start(LABEL_68010, 0x2700);
  r.cpu.d[0] = vbr;
  r.cpu.a[0] = 0x5000;
  r.cpu.a[1] = 0x5002;
  r.bus.word(0x5000) = 0x1234;
  r.cpu.set_ccr(0x15);
  r.steps(5);
  EXPECT_EQ(r.cpu.vbr, vbr);
  EXPECT_EQ(r.cpu.d[1], vbr);
  EXPECT_EQ(r.cpu.sfc, 5);
  EXPECT_EQ(r.cpu.dfc, 5);
  r.bus.log.clear();
  r.steps(2);  // the two MOVES
  EXPECT_EQ(r.cpu.d[3] & 0xFFFF, 0x1234u);
  EXPECT_EQ(r.bus.word(0x5002), 0x1234);
  unsigned fc5 = 0;
  for (auto& c : r.bus.log)
    if (c.addr == 0x5000 || c.addr == 0x5002) fc5 += c.fc == 5;
  EXPECT_EQ(fc5, 2u);
  r.cpu.step();  // move.w ccr,d4: X survives MOVEQ, the rest is cleared
  EXPECT_EQ(r.cpu.d[4] & 0xFFFF, 0x10u);
  uint32_t sp = r.cpu.a[7];
  r.steps(2);  // trap #1 through VBR, the handler's addq
  EXPECT_EQ(r.cpu.d[1], vbr + 1);
  EXPECT_EQ(r.cpu.a[7], sp - 8);
  EXPECT_EQ(r.bus.word(sp - 2), 33 * 4);  // format 0, vector offset
  EXPECT_EQ(r.bus.get_long(sp - 6), LABEL_68010 + 0x1E);
  r.cpu.step();  // rte of the format 0 frame
  EXPECT_EQ(r.cpu.a[7], sp);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_68010 + 0x1E);
}

TEST(Cpu68010, NewInstructionsAreIllegalOnThe68000) {
  for (uint32_t pc : {LABEL_68010, LABEL_68010 + 0x1A, LABEL_RTD}) {
    Rig r(Model::MC68000);
    for (unsigned v = 2; v < 256; v++) r.bus.put_long(v * 4, LABEL_LOOP);
    r.bus.put_long(VEC_ILLEGAL * 4, LABEL_HANDLER);
    r.start(pc, 0x2700);
    r.steps(2);
    EXPECT_EQ(r.cpu.d[1], 1u) << std::hex << pc;
  }
}

TEST(Cpu68010, MoveFromSrIsPrivilegedOnlyOnThe68010) {
  for (Model m : {Model::MC68000, Model::MC68010}) {
    Rig r(m);
    for (unsigned v = 2; v < 256; v++) r.bus.put_long(v * 4, LABEL_LOOP);
    r.bus.put_long(VEC_PRIVILEGE * 4, LABEL_HANDLER);
    r.start(LABEL_USER, 0x0004);
    r.steps(2);
    if (m == Model::MC68000) {
      EXPECT_EQ(r.cpu.d[5] & 0xFFFF, 0x0004u);
      EXPECT_EQ(r.cpu.d[1], 0u);
    } else {
      EXPECT_EQ(r.cpu.d[1], 1u);
    }
  }
}

TEST(Cpu68010, RtdPopsTheReturnAddressAndReleasesArguments) {
  Rig r(Model::MC68010);
  r.start(LABEL_RTD, 0x2700);
  uint32_t sp = r.cpu.a[7];
  r.bus.put_long(sp, LABEL_LOOP);
  r.cpu.step();
  EXPECT_EQ(r.cpu.get_pc(), LABEL_LOOP);
  EXPECT_EQ(r.cpu.a[7], sp + 4 + 8);
}

TEST(CpuRun, StubOpcodeStopsBeforeItIsExecuted) {
  Rig r;
  r.bus.stub_mode = true;
  r.start(LABEL_STUB, 0x2700);
  EXPECT_EQ(r.cpu.run(1000), RESULT_STOP_REQUEST);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_STUB);
  EXPECT_EQ(r.cpu.d[1], 0u);
  // Fetched only as prefetch (the nop before it runs) it does not stop.
  r.bus.stub_mode = false;
  r.steps(2);  // illegal on the 68000, then the handler's addq
  EXPECT_EQ(r.cpu.d[1], 1u);
}

TEST(CpuRun, StopRequestedInABusCycleEndsTheInstruction) {
  Rig r;
  r.bus.watch = STACK_TOP - 4;                  // the last word the trap stacks
  r.bus.put(0x1100, {0x4E40, 0x7007, 0x60FE});  // trap #0, moveq #7,d0, bra.s *
  r.start(0x1100, 0x2700);
  r.cpu.a[7] = STACK_TOP;
  EXPECT_EQ(r.cpu.run(100000), RESULT_STOP_REQUEST);
  // Stopped right after the trap's exception processing, before the handler.
  EXPECT_EQ(r.cpu.get_pc(), LABEL_HANDLER);
  EXPECT_EQ(r.cpu.d[1], 0u);
  EXPECT_EQ(r.cpu.run(100), RESULT_BUDGET);
  EXPECT_GE(r.cpu.d[1], 1u);
}

TEST(CpuBus, WaitClocksAndTheIndivisibleTasCycle) {
  Rig r;
  r.bus.put(0x1100, {0x4AD0, 0x4AD0, 0x3010, 0x4E71});  // tas (a0) twice / move.w (a0),d0
  r.start(0x1100, 0x2700);
  r.cpu.a[0] = 0x3000;
  r.bus.word(0x3000) = 0x0100;
  r.cpu.step();  // fills the queue and runs the TAS
  r.bus.log.clear();
  r.cpu.step();  // tas again on the now negative byte
  ASSERT_EQ(r.bus.log.size(), 3u);
  EXPECT_FALSE(r.bus.log[0].write);
  EXPECT_TRUE(r.bus.log[1].write);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(r.bus.log[i].addr, 0x3000u);
    EXPECT_EQ(r.bus.log[i].access, ACC_UDS | ACC_RMW);
  }
  EXPECT_EQ(r.bus.word(0x3000), 0x8100);
  EXPECT_EQ(r.cpu.get_ccr() & 0x0F, SR_N);
  // A slow word: the move takes its 8 clocks plus the waits.
  r.bus.slow = 0x3000;
  uint64_t t = r.cpu.clocks;
  r.cpu.step();
  EXPECT_EQ(r.cpu.clocks - t, 8u + 3u);
  EXPECT_EQ(r.cpu.d[0] & 0xFFFF, 0x8100u);
}

TEST(CpuBus, HungCycleStopsTheCpuAtTheAbandonedInstruction) {
  Rig r;
  r.start(LABEL_ODD_ACCESS, 0x2700);
  r.cpu.a[0] = 0x3000;
  r.bus.stuck = 0x3000;
  EXPECT_EQ(r.cpu.run(1000), RESULT_HUNG);
  EXPECT_EQ(r.cpu.state, RUN_HUNG);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_ODD_ACCESS);
  EXPECT_EQ(r.cpu.step(), RESULT_HUNG);
  // Released (the board's stop), the move runs again and completes.
  r.bus.stuck = 0xFFFFFFFF;
  r.bus.word(0x3000) = 0x4321;
  r.cpu.clear_hang();
  EXPECT_EQ(r.cpu.step(), RESULT_BUDGET);
  EXPECT_EQ(r.cpu.d[0] & 0xFFFF, 0x4321u);
  EXPECT_EQ(r.cpu.get_pc(), LABEL_ODD_ACCESS + 2);
}

TEST(CpuRun, ClockBudgetIsCheckedAtInstructionBoundaries) {
  Rig r;
  r.start(LABEL_LOOP, 0x2700);
  uint64_t t = r.cpu.clocks;
  EXPECT_EQ(r.cpu.run(100), RESULT_BUDGET);
  uint64_t used = r.cpu.clocks - t;
  EXPECT_GE(used, 100u);
  EXPECT_LT(used, 100u + 12u);  // at most one more instruction
  // addq.l #1,d0 (8) + bra.s (10): 18 clocks a turn.
  EXPECT_NEAR(double(r.cpu.d[0]), double(used) / 18.0, 1.0);
}

TEST(CpuRun, ACompiledProgramComputesWhatTheHostComputes) {
  std::string path = std::string(SIM_CPU_DATA_DIR) + "/workload_1pass.bin";
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path;
  std::vector<uint8_t> image(65536);
  size_t n = fread(image.data(), 1, image.size(), f);
  fclose(f);
  ASSERT_GT(n, 1024u);
  TestBus bus;
  for (size_t i = 0; i < n; i += 2) bus.word(uint32_t(i)) = uint16_t(image[i] << 8 | image[i + 1]);
  Cpu<TestBus> cpu(bus);
  cpu.reset();
  RunResult res = RESULT_BUDGET;
  for (int i = 0; i < 1000 && res == RESULT_BUDGET; i++) {
    bus.log.clear();
    res = cpu.run(1 << 20);
  }
  ASSERT_EQ(res, RESULT_STOPPED);
  EXPECT_EQ(cpu.d[0], workload_native_main());
  EXPECT_GT(cpu.instructions, 100000u);
}

}  // namespace
