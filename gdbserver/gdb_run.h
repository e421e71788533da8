// Run control for the client: "c", "s", "C", "S" and the vCont actions start
// the program through the run engine the way GO and STEP do (the stubs and
// gdb breakpoints installed, then start_run; a step in step mode), and the
// stop that ends the run becomes a stop reply "T" with the signal of its
// cause (gdb_signal_for) and, for a gdb breakpoint or an event break of the
// client, the reason ("swbreak", "hwbreak", "watch", "rwatch", "awatch").
//
// Every stop is handled by poll_break, as the main loop would: the
// temporary breaks are deleted and the stub opcodes taken out, and a stub's
// or ONBREAK entry's command comes back to the session to run
// (GDB_RUN_COMMAND); a stub command that starts the program again (GO) keeps
// the client waiting. The register display of the break report is not
// shown: the client reads the registers itself.
//
// Nothing here prints. A run that cannot start answers "Enn" with the
// error's text in `notice` (the session sends it to the client's console
// first).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The client's signal numbers.
constexpr uint8_t GDB_SIGINT = 2;
constexpr uint8_t GDB_SIGTRAP = 5;
constexpr uint8_t GDB_SIGBUS = 10;
constexpr uint8_t GDB_SIGSEGV = 11;

enum GdbRunOutcome : int16_t {
  GDB_RUN_STOPPED = 0,  // the reply is ready: a stop reply, or an error
  GDB_RUN_GOING,        // the program runs; gdb_poll_run gives the stop reply later
  GDB_RUN_COMMAND,      // a stub or ONBREAK command to run first, then gdb_after_command
};

struct GdbRunAnswer {
  std::string reply;    // the stop reply or "Enn"
  std::string notice;   // text for the client's console before the reply
  std::string command;  // GDB_RUN_COMMAND: the command line to run
};

struct GdbRunState {
  bool running = false;      // a resumption the client waits on
  bool stepping = false;     // it is a single step
  bool interrupted = false;  // the client sent the interrupt byte
  bool swbreak = false;      // the client takes "swbreak" stop reasons (qSupported)
  std::string last_stop;     // the last stop reply, for "?"
};
extern GdbRunState gdb_run;

// Resumes: a step or a continue, from `address` when has_address (written
// to the PC first).
GdbRunOutcome gdb_resume(bool step, bool has_address, uint32_t address, GdbRunAnswer& answer);
// The interrupt byte: stops a continue at the next instruction boundary.
void gdb_interrupt();
// While GDB_RUN_GOING: whether the program stopped.
GdbRunOutcome gdb_poll_run(GdbRunAnswer& answer);
// After the command of GDB_RUN_COMMAND has run.
GdbRunOutcome gdb_after_command(GdbRunAnswer& answer);
// "?": the last stop reply (a SIGTRAP stop before the first run).
void gdb_stop_query(std::string& reply);
// The end of a session: a program still running is stopped and its stop
// handled (stubs out, temporary breaks deleted), and step mode is off.
void gdb_run_end();

// The signal of a stop by the break status word: a bus timeout or double
// bus fault SIGBUS, a guarded access or write to a protected page SIGSEGV, a
// stub, event or history break SIGTRAP; no cause: SIGTRAP after a step,
// else SIGINT (the program was stopped).
uint8_t gdb_signal_for(uint16_t status, bool stepped);

void gdb_run_reset();
