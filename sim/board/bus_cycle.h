// The per-cycle path: every bus cycle the emulation CPU makes for the user
// program comes through BoardBus.  It routes the cycle by the map RAM (RO and
// RW to emulation memory, US to the target, NO to nothing), applies write
// protection, guarded access, the bus timeout and the wait states, and hands
// the cycle to the analysis units.  Straight code and table lookups only.
//
// The common cycle is a plain memory access on the page the cycle's kind
// (instruction stream, data read, data write) used last, where no event
// channel can hit: the kept route gives the host address of the memory
// behind it, and the analysis units store the frame and the coverage bits,
// all inlined into the CPU's instruction handlers. On the kept page where a
// channel may hit, the channel lookup is inline as well; a cycle a channel
// may accept, or one on another page, goes out of line to the channels' full
// path or the page's precomputed route (SimBoard::route). Everything
// else (RO writes, NO pages, missing memory, BERR, auto-wait, the reset
// vector fetch) takes the full routing, kept out of line too.
#pragma once

#include <cassert>

#include "sim/board/memory_system.h"
#include "sim/cpu/cpu.h"

// A route kept by the bus (see BoardBus::kept_fetch).
struct KeptRoute {
  uint32_t key = ~0u;  // function code << 12 | page; ~0: none kept
  // The host address of the page less its first bus address: a byte offset
  // on the page is the bus address itself (see word_at).
  uintptr_t base = 0;
  const PageMasks* masks = nullptr;  // the analysis units' entry of its 64 KB page
  uint8_t coverage = 0;              // the coverage units its cycles of this kind feed
};

struct BoardBus {
  // False while the CPU's cycles are not the user program's (the reset
  // vector fetch after a CPU reset): they are routed like the monitor's and
  // not shown to the analysis units. The fast routes are taken away for that
  // time, so the inline path need not look at it.
  // (The board has one CPU: its bus state is static, so that the per-cycle
  // path has no use for the bus object and never loads its address.)
  static inline bool user = true;
  // Simulated time of the CPU's clock 0: now = time_base + cpu.clocks.
  static inline uint64_t time_base = 0;
  // The route of the last page each kind of plain cycle went to (the
  // instruction stream, data reads, data writes), kept with its key and the
  // analysis units' page-mask entry of its 64 KB page, so that a cycle on the
  // same page as the one before of its kind, most of them, skips both table
  // lookups. While the analysis units hold the page as that kind's quiet one
  // (AnalysisUnits::quiet) its cycles skip the channel lookup as well.
  // forget_routes() drops them whenever a route changes (memory_system.cpp).
  static inline KeptRoute kept_fetch, kept_read, kept_write;
  static void forget_routes() {
    kept_fetch = kept_read = kept_write = KeptRoute{};
    analysis_void_quiet(g_analysis);
  }

  // A cycle on the quiet page of its kind and function code: its address
  // within 4 KB of the one AnalysisUnits::quiet keeps.
  BOARD_CYCLE_INLINE static bool on_quiet_page(uint32_t address, unsigned fc, unsigned kind) {
    return ((address ^ g_analysis.quiet[kind][fc]) >> 12) == 0;
  }

  static void report(m68k::CpuState& cpu, uint32_t address, uint16_t data, unsigned fc, uint8_t kind,
                     unsigned access) {
    BoardCycle c{
        address, data, uint8_t(fc), kind, uint8_t(access & 3), uint8_t((access & m68k::ACC_FETCH) ? 1 : 0)};
    if (analysis_cycle(c, time_base + cpu.clocks)) cpu.request_stop();
  }

  // A page mapped NO: with fault break on the access is latched and the
  // program stops after the instruction; without it the cycle gets BERR.
  static void guarded(m68k::CpuState& cpu) {
    SimBoard& b = g_sim_board;
    if (b.emuctl & EMU_FLTBRK) {
      b.brkstat |= BRK_GUARDED;
      cpu.request_stop();
    } else {
      cpu.bus_error();
    }
  }

  // A target cycle with no memory behind it.
  static void missing(m68k::CpuState& cpu) {
    SimBoard& b = g_sim_board;
    if (b.sysctl & SYS_TOEN) {
      b.toflag = true;
      cpu.add_wait(control_timeout_clocks());
      cpu.bus_error();
    } else {
      b.cpu_hung = true;
      cpu.hang();
    }
  }

  static void emulation_cycle(m68k::CpuState& cpu) {
    const SimBoard& b = g_sim_board;
    if (b.emsel & EMSEL_I_AUTOWAIT) cpu.add_wait(b.waitctl & 7);
    if ((b.emsel & EMSEL_F_BERR) && control_target_berr()) cpu.bus_error();
  }

  static void monitor_answer(m68k::CpuState& cpu, BusResult r) {
    if (r == BUS_ERROR || r == BUS_TIMEOUT || r == BUS_HANG) cpu.bus_error();
  }

  // The route of a user cycle: the host address of its page when the cycle
  // is a plain memory access (see SimBoard::route), else null. The core's
  // function codes are 0-7 and its addresses 24 bits.
  BOARD_CYCLE_INLINE static const PageRoute& route_of(uint32_t address, unsigned fc) {
    assert(fc < 8 && address < (1u << 24));
    return g_sim_board.route[std::size_t{fc} * MAP_PAGES + (address >> 12)];
  }

  // The analysis units' view of the cycle.  The CPU core hands over the
  // address as the analysis units want it: 24 bits, even for a word, the
  // byte's own address for a byte (odd exactly when the lower strobe alone
  // is driven).
  BOARD_CYCLE_INLINE static uint8_t observe(m68k::CpuState& cpu, uint32_t address, uint16_t data, unsigned fc,
                                            uint8_t kind, unsigned access) {
    const unsigned lanes = access & 3;
    return analysis_bus_cycle(address, data, fc, kind, lanes, (access & m68k::ACC_FETCH) ? 1 : 0,
                              [&cpu] { return time_base + cpu.clocks; });
  }

  // The kept route of a plain cycle's kind (`kind`, `read` its direction):
  // false when the page has no fast route (the full routing takes the
  // cycle). A page kept anew voids the kind's quiet page, which belonged to
  // the route kept before.
  static bool keep(KeptRoute& k, uint32_t address, unsigned fc, unsigned kind, unsigned read) {
    const uint32_t key = fc << 12 | address >> 12;
    if (key == k.key) return true;
    g_analysis.quiet[kind].fill(QUIET_NONE);
    const PageRoute& r = route_of(address, fc);
    StoredWord* page = read ? r.read : r.write;
    if (!page) return false;
    k = KeptRoute{key, reinterpret_cast<uintptr_t>(page) - (address & 0xFFF000u),
                  &analysis_page_masks(address, fc), 0};
    return true;
  }

  // After a cycle through the kept route `k` of `kind`: the page becomes the
  // kind's quiet one (for the cycle's function code only) when the analysis
  // units take the straight line for every cycle of its direction there
  // (analysis_page_quiet). On a page where a channel may hit, this is one
  // test per cycle and no store.
  [[gnu::noinline]] static void learn_quiet(KeptRoute& k, uint32_t address, unsigned fc, unsigned kind,
                                            unsigned read) {
    if (!analysis_page_quiet(*k.masks, address, read)) return;
    std::array<uint32_t, 8>& quiet = g_analysis.quiet[kind];
    quiet.fill(QUIET_NONE);
    quiet[fc] = address & 0xFFF000u;
    k.coverage = k.masks->coverage[read];
  }

  // The word at `address` of the kept page `k`: its stored word is at the
  // page's base plus the even address (a word cycle's address is even).
  BOARD_CYCLE_INLINE static StoredWord& word_at(const KeptRoute& k, uint32_t address, unsigned lanes) {
    const uint32_t even = lanes == LANE_WORD ? address : address & ~1u;
    return *reinterpret_cast<StoredWord*>(k.base + even);
  }

  // One bus cycle.  The common one, a user cycle on the quiet page of its
  // kind, is a load from the kept route and the analysis units' frame and
  // coverage stores; on the kept page where a channel may hit, the channel
  // lookup comes first and, when no channel's tables accept the cycle, the
  // same two stores follow. Anything else (a channel that may accept it, the
  // full path, a page to learn as quiet, another page) takes read_kept out of
  // line, one copy for each kind of access so that its constants fold there
  // too; the one call site keeps the handlers' register use down.
  BOARD_CYCLE_INLINE static uint16_t read(m68k::CpuState& cpu, uint32_t address, unsigned fc,
                                          unsigned access) {
    if (access & m68k::ACC_RMW) return read_rmw(cpu, address, fc, access);
    const bool fetch = (access & m68k::ACC_FETCH) != 0;
    const KeptRoute& k = fetch ? kept_fetch : kept_read;
    if (on_quiet_page(address, fc, fetch ? QUIET_FETCH : QUIET_READ)) [[likely]] {
      const uint16_t data = bus_word(word_at(k, address, access & 3).v);
      analysis_quiet_cycle(k.coverage, address, data, fc, CYCLE_READ, access & 3);
      return data;
    }
    if ((fc << 12 | address >> 12) == k.key && analysis_cycle_straight(*k.masks, address, 1, access & 3)) {
      const uint16_t data = bus_word(word_at(k, address, access & 3).v);
      analysis_quiet_cycle(k.masks->coverage[1], address, data, fc, CYCLE_READ, access & 3);
      return data;
    }
    switch (access) {
      case m68k::ACC_FETCH | m68k::ACC_WORD:
        return read_kept<m68k::ACC_FETCH | m68k::ACC_WORD>(cpu, address, fc);
      case m68k::ACC_WORD: return read_kept<m68k::ACC_WORD>(cpu, address, fc);
      case m68k::ACC_UDS: return read_kept<m68k::ACC_UDS>(cpu, address, fc);
      default: assert(access == m68k::ACC_LDS); return read_kept<m68k::ACC_LDS>(cpu, address, fc);
    }
  }

  BOARD_CYCLE_INLINE static void write(m68k::CpuState& cpu, uint32_t address, unsigned fc, unsigned access,
                                       uint16_t data) {
    if (access & m68k::ACC_RMW) return write_rmw(cpu, address, fc, access, data);
    if (on_quiet_page(address, fc, QUIET_WRITE)) [[likely]] {
      store_lanes(word_at(kept_write, address, access & 3), access & 3, data);
      analysis_quiet_cycle(kept_write.coverage, address, data, fc, CYCLE_WRITE, access & 3);
      return;
    }
    if ((fc << 12 | address >> 12) == kept_write.key &&
        analysis_cycle_straight(*kept_write.masks, address, 0, access & 3)) {
      store_lanes(word_at(kept_write, address, access & 3), access & 3, data);
      analysis_quiet_cycle(kept_write.masks->coverage[0], address, data, fc, CYCLE_WRITE, access & 3);
      return;
    }
    switch (access) {
      case m68k::ACC_WORD: return write_kept<m68k::ACC_WORD>(cpu, address, fc, data);
      case m68k::ACC_UDS: return write_kept<m68k::ACC_UDS>(cpu, address, fc, data);
      default: assert(access == m68k::ACC_LDS); return write_kept<m68k::ACC_LDS>(cpu, address, fc, data);
    }
  }

  // A plain cycle off the quiet page of its kind: through the kept route
  // (learnt first when the page is another one), with the analysis units
  // looking at its address and data; then the page may become quiet.
  template <unsigned access>
  [[gnu::noinline]] static uint16_t read_kept(m68k::CpuState& cpu, uint32_t address, unsigned fc) {
    const bool fetch = (access & m68k::ACC_FETCH) != 0;
    KeptRoute& k = fetch ? kept_fetch : kept_read;
    if (!keep(k, address, fc, fetch ? QUIET_FETCH : QUIET_READ, 1))
      return read_routed(cpu, address, fc, access);
    const uint16_t data = bus_word(word_at(k, address, access & 3).v);
    if (analysis_bus_cycle_on(*k.masks, address, data, fc, CYCLE_READ, access & 3, fetch ? 1 : 0,
                              [&cpu] { return time_base + cpu.clocks; }))
      cpu.request_stop();
    if (analysis_page_quiet(*k.masks, address, 1))
      learn_quiet(k, address, fc, fetch ? QUIET_FETCH : QUIET_READ, 1);
    return data;
  }

  template <unsigned access>
  [[gnu::noinline]] static void write_kept(m68k::CpuState& cpu, uint32_t address, unsigned fc,
                                           uint16_t data) {
    KeptRoute& k = kept_write;
    if (!keep(k, address, fc, QUIET_WRITE, 0)) return write_routed(cpu, address, fc, access, data);
    store_lanes(word_at(k, address, access & 3), access & 3, data);
    if (analysis_bus_cycle_on(*k.masks, address, data, fc, CYCLE_WRITE, access & 3, 0,
                              [&cpu] { return time_base + cpu.clocks; }))
      cpu.request_stop();
    if (analysis_page_quiet(*k.masks, address, 0)) learn_quiet(k, address, fc, QUIET_WRITE, 0);
  }

  // The two halves of TAS's read-modify-write cycle, through the table.
  [[gnu::noinline]] static uint16_t read_rmw(m68k::CpuState& cpu, uint32_t address, unsigned fc,
                                             unsigned access) {
    const StoredWord* page = route_of(address, fc).read;
    if (!page) return read_routed(cpu, address, fc, access);
    const uint16_t data = bus_word(page[(address & 0xFFF) >> 1].v);
    if (observe(cpu, address, data, fc, CYCLE_RMW_READ, access)) cpu.request_stop();
    return data;
  }

  [[gnu::noinline]] static void write_rmw(m68k::CpuState& cpu, uint32_t address, unsigned fc, unsigned access,
                                          uint16_t data) {
    StoredWord* page = route_of(address, fc).write;
    if (!page) return write_routed(cpu, address, fc, access, data);
    store_lanes(page[(address & 0xFFF) >> 1], access & 3, data);
    if (observe(cpu, address, data, fc, CYCLE_RMW_WRITE, access)) cpu.request_stop();
  }

  // The full routing by the map RAM.
  [[gnu::noinline]] static uint16_t read_routed(m68k::CpuState& cpu, uint32_t address, unsigned fc,
                                                unsigned access) {
    uint16_t data = 0xFFFF;
    if (!user) [[unlikely]] {
      monitor_answer(cpu, memory_monitor_read(uint8_t(fc), address & ~1u, 2, data));
      return data;
    }
    uint16_t e = map_entry(fc, address);
    switch (e & 3) {
      case ATTR_RO:
      case ATTR_RW:
        data = emem_read(e, address);
        emulation_cycle(cpu);
        break;
      case ATTR_NO: guarded(cpu); break;
      default:
        if (control_target_berr())
          cpu.bus_error();
        else if (!target_read(address, access & 3, data))
          missing(cpu);
        break;
    }
    report(cpu, address, data, fc, (access & m68k::ACC_RMW) ? CYCLE_RMW_READ : CYCLE_READ, access);
    return data;
  }

  [[gnu::noinline]] static void write_routed(m68k::CpuState& cpu, uint32_t address, unsigned fc,
                                             unsigned access, uint16_t data) {
    if (!user) [[unlikely]] {
      monitor_answer(cpu, memory_monitor_write(uint8_t(fc), address & ~1u, 2, data));
      return;
    }
    uint16_t e = map_entry(fc, address);
    switch (e & 3) {
      case ATTR_RO:
        // Write protection: the write never reaches the memory.
        if (g_sim_board.emuctl & EMU_FLTBRK) {
          g_sim_board.brkstat |= BRK_WRITE_PROTECT;
          cpu.request_stop();
        }
        emulation_cycle(cpu);
        break;
      case ATTR_RW:
        emem_write(e, address, access & 3, data);
        emulation_cycle(cpu);
        break;
      case ATTR_NO: guarded(cpu); break;
      default: {
        bool stored;
        if (control_target_berr())
          cpu.bus_error();
        else if (!target_write(address, access & 3, data, stored))
          missing(cpu);
        break;
      }
    }
    report(cpu, address, data, fc, (access & m68k::ACC_RMW) ? CYCLE_RMW_WRITE : CYCLE_WRITE, access);
  }

  // Interrupt acknowledge: the target's sources answer with an autovector;
  // a periodic request is taken back by its acknowledge.
  unsigned acknowledge(m68k::CpuState& cpu, unsigned level) {
    unsigned answer = m68k::IACK_BUS_ERROR;
    for (InterruptSource& s : g_sim_board.target.sources) {
      if (s.pending && s.level == level) {
        if (s.period_us) s.pending = false;
        answer = m68k::IACK_AUTOVECTOR;
        break;
      }
    }
    control_update_irq();
    if (user) {
      uint16_t vector = uint16_t(answer == m68k::IACK_AUTOVECTOR ? 24 + level : 24);
      report(cpu, 0xFFFFF1u | (level << 1), vector, m68k::FC_CPU_SPACE, CYCLE_READ, m68k::ACC_LDS);
    }
    return answer;
  }

  // Every instruction boundary: recognises the stub opcode when it is about
  // to be executed, not when it is merely prefetched.
  bool instruction(m68k::CpuState&, uint32_t, uint16_t opcode) {
    SimBoard& b = g_sim_board;
    if (opcode == 0x4848 && (b.stubctl & 3)) [[unlikely]] {
      b.brkstat |= BRK_STUB;
      return false;
    }
    return true;
  }

  // The RESET instruction resets the target's devices: their requests drop.
  void reset_out(m68k::CpuState&) {
    for (InterruptSource& s : g_sim_board.target.sources)
      if (s.period_us) s.pending = false;
    control_update_irq();
  }
};
