// The board state: one record holding every register, latch and memory of
// the control unit, the emulation control unit, the mailbox and its monitor,
// the memory map and the emulation memory, plus simulated time.  The analysis
// units keep their own record (sim/board/analysis).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/analysis/analysis.h"
#include "sim/board/board.h"
#include "sim/board/target_model.h"

// ---------------------------------------------------------------------------
// Ports of the units the core decodes.
constexpr uint16_t PORT_SYSCTL = 0x100;    // W SYSCTL, R SYSSTAT
constexpr uint16_t PORT_PINEN = 0x101;     // W PINEN,  R IPLSTAT
constexpr uint16_t PORT_IRQDIS = 0x102;    // W IRQDIS, R PINSTAT
constexpr uint16_t PORT_EMSEL = 0x103;     // W
constexpr uint16_t PORT_WAITCTL = 0x104;   // W
constexpr uint16_t PORT_STUBCTL = 0x111;   // W STUBCTL, R bus address bits 8-15
constexpr uint16_t PORT_CLRHIST = 0x11F;   // W
constexpr uint16_t PORT_CLRFAULT = 0x120;  // W
constexpr uint16_t PORT_MBDATA = 0x130;    // R/W
constexpr uint16_t PORT_MBSTAT = 0x131;    // R MBSTAT, W MBCTL
constexpr uint16_t PORT_MAPCTL = 0x140;
constexpr uint16_t PORT_MAPPGL = 0x141;
constexpr uint16_t PORT_MAPPGH = 0x142;
constexpr uint16_t PORT_MAPBLK = 0x143;
constexpr uint16_t PORT_MAPATTR = 0x144;
// EMUCTL, the bus address, EMUSTAT and BRKSTAT are named in
// analysis/analysis.h (the port seam), EVLATCH in analysis/analysis_units.h.

// SYSCTL / SYSSTAT bits.
constexpr uint8_t SYS_TPWR = 0x01;
constexpr uint8_t SYS_TOEN = 0x02;
constexpr uint8_t SYS_ICERST = 0x04;
constexpr uint8_t SYS_CPURST = 0x08;
constexpr uint8_t SYS_CLKSEL_SHIFT = 6;
constexpr uint8_t STAT_TOFLAG = 0x01;
constexpr uint8_t STAT_TPWRON = 0x02;

// EMUCTL bits.
constexpr uint8_t EMU_EVPROG = 0x01;
constexpr uint8_t EMU_ADRLATCH = 0x02;
constexpr uint8_t EMU_STOPREQ = 0x04;
constexpr uint8_t EMU_NMIEN = 0x08;
constexpr uint8_t EMU_FLTBRK = 0x40;
constexpr uint8_t EMU_HISTBRK = 0x80;

// EMUSTAT bits of the core.
constexpr uint8_t EST_RUNACK = 0x40;
constexpr uint8_t EST_RUNNING = 0x80;

// BRKSTAT bits.
constexpr uint8_t BRK_WRITE_PROTECT = 0x01;
constexpr uint8_t BRK_GUARDED = 0x02;
constexpr uint8_t BRK_STUB = 0x04;
constexpr uint8_t BRK_DOUBLE_FAULT = 0x08;
constexpr uint8_t BRK_HISTORY = 0x40;

// EMSEL option bits the board acts on.
constexpr uint8_t EMSEL_F_BERR = 0x20;      // sample target BERR* in emulation-memory cycles
constexpr uint8_t EMSEL_I_AUTOWAIT = 0x80;  // auto-wait on emulation-memory cycles

// MBSTAT bits.
constexpr uint8_t MB_TXRDY = 0x01;
constexpr uint8_t MB_CMDMARK = 0x02;
constexpr uint8_t MB_RXRDY = 0x04;

// Page attributes.
constexpr uint8_t ATTR_RO = 0;
constexpr uint8_t ATTR_NO = 1;
constexpr uint8_t ATTR_RW = 2;
constexpr uint8_t ATTR_US = 3;

constexpr uint32_t MAP_PAGES = 4096;
constexpr uint32_t BLOCK_BYTES = 4096;
constexpr uint32_t MAX_BLOCKS = 128;

// ---------------------------------------------------------------------------
// Monitor transaction codes.
constexpr uint8_t MON_RUN = 0x01;
constexpr uint8_t MON_IDENT = 0x02;
constexpr uint8_t MON_READ_B = 0x20;
constexpr uint8_t MON_WRITE_B = 0x21;
constexpr uint8_t MON_READ_W = 0x22;
constexpr uint8_t MON_WRITE_W = 0x23;
constexpr uint8_t MON_READ_L = 0x24;
constexpr uint8_t MON_WRITE_L = 0x25;
constexpr uint8_t MON_GET_REG = 0x40;
constexpr uint8_t MON_SET_REG = 0x41;
constexpr uint8_t MON_RECOVER = 0x50;

// Monitor status codes in a memory reply.
constexpr uint8_t MST_DONE = 0;
constexpr uint8_t MST_TIMEOUT = 1;
constexpr uint8_t MST_VERIFY = 2;
constexpr uint8_t MST_BUS_ERROR = 3;

// The longest transfer one transaction may ask for (the count is kept below
// 65536 by the host).
constexpr uint32_t MON_MAX_COUNT = 0xFFFF;

enum MonitorPhase : uint8_t {
  MP_IDLE = 0,    // waiting for a command byte
  MP_REQUEST,     // collecting request fields
  MP_WRITE_DATA,  // collecting the data of a write
  MP_HUNG,        // a bus cycle waits for the target (timeout generator off)
};

struct MonitorState {
  MonitorPhase phase = MP_IDLE;
  uint8_t code = 0;
  std::array<uint8_t, 11> request{};
  uint8_t request_len = 0;
  uint8_t request_need = 0;
  // Memory transfer in progress.
  uint8_t space = 0;
  uint8_t unit = 1;    // 1, 2 or 4 bytes
  uint32_t start = 0;  // first address
  uint32_t count = 0;  // bytes asked for
  uint32_t moved = 0;  // bytes handled so far (sent, or received from the host)
  uint32_t cur = 0;    // address of the next unit
  bool verify = false;
  bool failed = false;  // a unit failed: the rest is skipped
  uint8_t status = MST_DONE;
  std::array<uint8_t, 4> unit_buf{};
  uint8_t unit_fill = 0;
};

struct MailboxState {
  bool next_is_command = false;  // MBCTL bit 1: the next MBDATA byte is a command
  std::vector<uint16_t> out;     // monitor -> host bytes; bit 8 = CMDMARK
  size_t out_pos = 0;
  uint8_t data_latch = 0xFF;  // what MBDATA reads when nothing is waiting
};

// Result of routing one bus cycle.
enum BusResult : uint8_t {
  BUS_OK = 0,
  BUS_ERROR,    // terminated with BERR
  BUS_TIMEOUT,  // the timeout generator ended it (BERR, TOFLAG set)
  BUS_HANG,     // nobody answers and the timeout generator is off
  BUS_DROPPED,  // write not stored (RO page, target ROM, missing memory)
};

// The page's first stored word (see WordMemory).
struct PageRoute {
  StoredWord* read = nullptr;   // reads: a load from here
  StoredWord* write = nullptr;  // writes: a store here (null for RO pages, ROM)
};

struct SimBoard {
  // Configuration.
  bool initialised = false;
  bool is_68010 = false;
  uint32_t emulation_blocks = 0;  // installed 4 KB blocks
  BoardPace pace = PACE_FAST;
  TargetModel target;

  // Control unit.
  uint8_t sysctl = 0;
  uint8_t pinen = 0;
  uint8_t irqdis = 0;
  uint8_t emsel = 0;
  uint8_t waitctl = 0;
  bool toflag = false;

  // Emulation control unit.
  uint8_t emuctl = 0;
  uint8_t stubctl = 0;
  uint8_t brkstat = 0;
  bool run_ack = false;
  bool running = false;
  bool step_run = false;     // this run executes one instruction
  bool cpu_hung = false;     // a user cycle waits for the target
  uint32_t bus_address = 0;  // address and function code of the last user cycle
  uint8_t bus_fc = 0;
  uint32_t latched_address = 0;
  uint8_t latched_fc = 0;

  // Mailbox and monitor.
  MailboxState mailbox;
  MonitorState monitor;

  // Memory map and emulation memory.
  uint8_t mapctl = 0, mappgl = 0, mappgh = 0, mapblk = 0;
  std::array<uint16_t, 4 * MAP_PAGES> map{};  // [space * 4096 + page] = attr | block << 2
  WordMemory emem;                            // installed emulation memory

  // The fast routes of user-program cycles, one per function code and 4 KB
  // page ([fc * 4096 + page]): the host address of the page's first word
  // when a cycle there is a plain memory access with nothing else to do
  // (emulation memory without auto-wait or BERR sampling, a page lying
  // wholly in one target memory region with BERR* not asserted), else null
  // for the full routing.  Derived from the map RAM, the installed emulation
  // memory, EMSEL, WAITCTL, PINEN and the target's power, pins and memory;
  // memory_route_all / memory_route_space_page recompute them whenever one
  // of those changes.
  std::array<PageRoute, 8 * MAP_PAGES> route{};
  // Set when something the routes are derived from changed since they were
  // last computed (memory_routes_changed); memory_routes_ready recomputes
  // them before anything uses them.
  bool routes_stale = false;

  // Time.
  uint64_t now = 0;  // CPU clocks since power-up
  uint32_t clock_hz = 10000000;
  uint64_t us_remainder = 0;  // fractions of a clock carried between conversions
  // clock_hz split for board_advance_one_us: whole clocks per microsecond
  // and the millionths of a clock left over (set with clock_hz).
  uint32_t clock_us_whole = 10;
  uint32_t clock_us_fraction = 0;
};

extern SimBoard g_sim_board;

// ---------------------------------------------------------------------------
// Between the files of the board core.

// Time (board_time.cpp).
void board_advance_us(uint64_t us);  // run the board for `us` microseconds
void board_advance_clocks(uint64_t clocks);
void board_clock_changed();  // CLKSEL or the target clock changed
uint64_t board_us_to_clocks(uint64_t us);

// Control unit (control_unit.cpp).
void control_write_sysctl(uint8_t value);
void control_update_irq();   // recompute the level the CPU sees
bool control_target_berr();  // target BERR* low and enabled
bool control_cpu_held();     // HALT*, BR* or RESET* low and enabled
uint32_t control_timeout_clocks();
uint8_t control_cpu_level();
uint8_t control_read_sysstat();
uint8_t control_read_iplstat();
uint8_t control_read_pinstat();

// Emulation control and run (run_control.cpp).
void run_write_emuctl(uint8_t value);
void run_start();  // monitor command 0x01
void run_stop();   // at an instruction boundary
void run_cpu_reset_asserted();
void run_cpu_reset_released();
void run_monitor_reset();
void run_advance(uint64_t clocks);   // let the user program run
bool run_source_due(uint64_t time);  // an interrupt source requests at or before `time`
void run_recover_double_fault();
void run_timeout_forced();  // TOEN rising edge
void run_init_cpu(bool is_68010);
void run_set_ipl(uint8_t level);
uint32_t run_get_register(uint8_t id, bool& ok);
bool run_set_register(uint8_t id, uint32_t value);

// Mailbox and monitor (mailbox.cpp, monitor.cpp).
uint8_t mailbox_status();
uint8_t mailbox_read_data();
void mailbox_write_data(uint8_t value);
void mailbox_write_control(uint8_t value);
void mailbox_reset();
void mailbox_put(uint8_t value, bool mark);
void monitor_byte(uint8_t value, bool is_command);
// A run of the host's polled data bytes into a write transaction (see
// board_out_polled), taken at once where nothing can happen between them:
// the CPU stopped, no interrupt source due, byte units into memory with a
// fast route; likewise the request fields of any command but the last one,
// which starts the command. Returns how many of the bytes it took (0: none, take the next
// pair of accesses one by one); `status` is what each MBSTAT read showed.
// Nothing is done unless the MBSTAT reads show a bit of `ready`.
uint32_t monitor_data_run(const uint8_t* bytes, uint32_t count, uint8_t ready, uint8_t& status);
// The same for reading: a run of reply bytes without the mark, taken when
// the MBSTAT reads show a bit of `ready` and none of `refuse`.
uint32_t mailbox_reply_run(uint8_t* bytes, uint32_t count, uint8_t ready, uint8_t refuse, uint8_t& status);
// Simulated time for `accesses` port accesses, as that many calls of
// board_advance_one_us would count it, when nothing runs and no source is
// due meanwhile; false (nothing done) otherwise.
bool board_pass_accesses(uint64_t accesses);
void monitor_reset();
void monitor_timeout_forced();
bool monitor_listening();

// board_advance_us(1), the time of every port access, without the divisions:
// a microsecond is clock_hz / 1e6 whole clocks and a fraction that carries
// into the next access; and without the run loop while nothing runs and no
// interrupt source is there to come due.
inline void board_advance_one_us() {
  SimBoard& b = g_sim_board;
  uint64_t clocks = b.clock_us_whole;
  uint64_t fraction = b.us_remainder + b.clock_us_fraction;
  if (fraction >= 1000000) {
    fraction -= 1000000;
    ++clocks;
  }
  b.us_remainder = fraction;
  if (!b.running && b.target.sources.empty())
    b.now += clocks;
  else
    run_advance(clocks);
}

// Memory (memory_system.cpp).
void memory_reset_map();
void memory_write_mapattr(uint8_t value);
// Recomputes every fast route (after a change of EMSEL, WAITCTL, PINEN, the
// target's power or memory), or the routes of one map entry.
void memory_route_all();
// The change of one of those, told without recomputing at once (several
// settings often change in a row, the program is not running).
inline void memory_routes_changed() { g_sim_board.routes_stale = true; }
// The routes up to date: called before the CPU runs and before the monitor
// looks at a route.
inline void memory_routes_ready() {
  if (g_sim_board.routes_stale) memory_route_all();
}
// Takes every fast route away (while the CPU's cycles are not the user
// program's); memory_route_all brings them back.
void memory_route_none();
void memory_route_space_page(uint32_t space, uint32_t page);
// One access of the monitor: `size` 1 or 2 bytes at `address` (even for 2).
BusResult memory_monitor_read(uint8_t fc, uint32_t address, uint8_t size, uint16_t& value);
BusResult memory_monitor_write(uint8_t fc, uint32_t address, uint8_t size, uint16_t value);
