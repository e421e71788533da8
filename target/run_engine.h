// The emulation engine: starting the user program, noticing that it has
// stopped, and working out why.
//
// The board gives no interrupt when the user program stops; the host learns
// of it only by polling. `start_run` sets `run_pending`; the first
// `poll_break` that finds the board stopped clears it, computes the break
// status word once for that run and turns the stop into either a report for
// the user or a command line to execute (a stub's or an ONBREAK entry's).
//
// Nothing here prints: failures are formatted with format_error and the
// callers report them.
#pragma once
#include <cstdint>
#include <string>

// Bits of the break status word.
constexpr uint16_t BREAK_STUB = 0x0001;           // BRKSTAT bit 2
constexpr uint16_t BREAK_WRITE_PROTECT = 0x0002;  // BRKSTAT bit 0
constexpr uint16_t BREAK_GUARDED = 0x0004;        // BRKSTAT bit 1
constexpr uint16_t BREAK_CHANNEL0 = 0x0008;       // bits 3-6: channels 0-3 (EMUSTAT bits 0-3)
constexpr uint16_t BREAK_CHANNELS = 0x0078;
constexpr uint16_t BREAK_TIMEOUT = 0x0080;       // SYSSTAT TOFLAG
constexpr uint16_t BREAK_DOUBLE_FAULT = 0x0100;  // BRKSTAT bit 3
constexpr uint16_t BREAK_HISTORY = 0x0200;       // BRKSTAT bit 6
constexpr uint16_t BREAK_EVENT = 0x0400;         // any channel bit

constexpr int MAX_TEMP_BREAKS = 2;
constexpr int EVENT_TRACE_FRAMES = 2048;

// The services of other subsystems the engine calls. Each is filled in by
// the subsystem that owns it; while one is null the engine does the neutral
// thing (no stubs, no ONBREAK entries, nothing to clear).
struct RunEngineHooks {
  // Stubs: write the stub opcodes into target memory before a run (false
  // with the error formatted), and put the original words back after it.
  bool (*install_stubs)() = nullptr;
  void (*restore_stubs)() = nullptr;
  // The command of a stub that is ON at `pc`; false when there is none.
  bool (*stub_command)(uint32_t pc, std::string& command) = nullptr;
  // The command of an ONBREAK entry that is ON and matches the event name
  // of the break; false when none matches.
  bool (*onbreak_command)(const std::string& event_name, std::string& command) = nullptr;
  // Temporary break events: create the event `name` on the address (space
  // given as parsed) and program it as a break on a channel; false with the
  // error formatted and nothing left behind. And delete one again,
  // releasing its channel.
  bool (*create_temp_break)(const std::string& name, uint32_t address, uint8_t space) = nullptr;
  void (*delete_temp_break)(const std::string& name) = nullptr;
  // Clear the trace buffer and the performance counters before a run.
  void (*clear_trace)() = nullptr;
  void (*clear_performance)() = nullptr;
};
extern RunEngineHooks run_engine_hooks;

// Starts the user program from its saved registers after checking the PC
// (mapped, even) and the stack pointers (even). False with -52/-53, -56,
// -55 or -40 formatted; the program then has not been started.
bool start_run();

// Handles a stop of the user program. Returns 0 while nothing is pending or
// the program still runs. Otherwise 1 with either a command to execute (a
// stub or an ONBREAK entry; the report is empty) or the break report (empty
// only when its register reads failed, the error then being pending).
int16_t poll_break(std::string& command, std::string& report);

// poll_break for the places that show its result: a report comes framed as
// "\n", report, "\n"; a report that could not be made is printed at once
// as its error. The shell's poll hook points here.
int16_t poll_break_for_main_loop(std::string& command, std::string& report);

// The break status word of the current stop, computed once per run.
uint16_t break_status();
// The word as far as it has been computed for this run: 0 before the stop
// was looked at (so a display between runs does not read the latches).
uint16_t known_break_status();

// After a single step: true when it ended without any break cause (the stop
// is then consumed), false when something else stopped it.
bool step_done();

// Stops the user program at the next instruction boundary. False with -40
// when the board does not stop.
bool stop_run();

// Temporary break events "$$." + address, at most two at a time.
bool add_temp_break(uint32_t address, uint8_t space);
void clear_temp_breaks();
int temp_break_count();
// True once the event subsystem can make temporary break events.
bool temp_breaks_supported();

// The name of the event that caused the last event break ("~" in front when
// the instruction there was fetched but not executed), else empty.
const std::string& event_name();
// The bus address of the cycle that set off the last event break.
uint32_t event_address();

// Whether a run is waiting to be handled by poll_break.
bool run_is_pending();

// FOrce restart: the run sequence without the checks' side effects on a
// stop that is still to be reported. Installed as target_access_hooks.restart_user_program.
bool restart_after_force();

// Back to the start-up state (tests).
void reset_run_engine();

// --- Exposed for tests ------------------------------------------------------

// Opcodes that change the flow of control, as the executed test of the
// event-cycle search knows them.
bool is_branch_opcode_for_event(uint16_t opcode);

// The event-cycle search over the event trace: the channel and the frame
// address that set off an event break, and whether the instruction there
// was executed. False when no marked frame shows a channel of `status`.
struct EventCycle {
  int channel = -1;
  uint32_t address = 0;
  bool executed = true;
};
bool find_event_cycle(uint16_t status, EventCycle& cycle);

// The event of channel `channel` that breaks on `address`: first among the
// entries at exactly that address, then among all entries whose range holds
// it. Its "%.32s.%.32s" name, or false when none.
bool find_break_event_name(uint32_t address, int channel, std::string& name);
