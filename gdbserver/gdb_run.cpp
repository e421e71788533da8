#include "gdbserver/gdb_run.h"

#include "commands/control/stub_table.h"
#include "gdbserver/gdb_breaks.h"
#include "gdbserver/gdb_errors.h"
#include "gdbserver/gdb_registers.h"
#include "gdbserver/packets.h"
#include "shell/errors.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "target/target_access.h"

GdbRunState gdb_run;

namespace {

// The signal of each group of break causes, the first group that the
// status word shows deciding.
struct CauseSignal {
  uint16_t causes;
  uint8_t signal;
};
const CauseSignal cause_signals[] = {
    {BREAK_DOUBLE_FAULT | BREAK_TIMEOUT, GDB_SIGBUS},
    {BREAK_GUARDED | BREAK_WRITE_PROTECT, GDB_SIGSEGV},
    {BREAK_STUB | BREAK_EVENT | BREAK_CHANNELS | BREAK_HISTORY, GDB_SIGTRAP},
    {0, 0},
};

bool install_stubs() { return !run_engine_hooks.install_stubs || run_engine_hooks.install_stubs(); }

void restore_stubs() {
  if (run_engine_hooks.restore_stubs) run_engine_hooks.restore_stubs();
}

// A run that could not start: its error as the reply and, for the client's
// console, as text.
GdbRunOutcome refuse(GdbRunAnswer& answer) {
  answer.notice = "EMU : ";
  answer.notice += error_text();
  pending_error_reply(answer.reply);
  return GDB_RUN_STOPPED;
}

const char* watch_reason(GdbBreakKind kind) {
  switch (kind) {
    case GDB_WATCH_READ: return "rwatch";
    case GDB_WATCH_ACCESS: return "awatch";
    default: return "watch";
  }
}

// Why a SIGTRAP stop happened, for the client: its software breakpoint, its
// hardware breakpoint or one of its watchpoints.
void append_reason(uint16_t status, uint32_t pc, std::string& reply) {
  if ((status & BREAK_STUB) && gdb_break_at(pc)) {
    if (gdb_run.swbreak) reply += "swbreak:;";
    return;
  }
  GdbEventBreak hit;
  if (!(status & BREAK_EVENT) || !gdb_event_break_hit(event_address(), pc, hit)) return;
  if (hit.kind == GDB_BREAK_HARDWARE) {
    reply += "hwbreak:;";
    return;
  }
  reply += watch_reason(hit.kind);
  reply += ':';
  hex_append_number(reply, hit.address);
  reply += ';';
}

GdbRunOutcome stopped(uint16_t status, GdbRunAnswer& answer) {
  uint8_t signal = gdb_signal_for(status, gdb_run.stepping);
  std::string& reply = answer.reply;
  reply = "T";
  hex_append_byte(reply, signal);
  uint32_t pc = 0;
  if (signal == GDB_SIGTRAP && read_register(REG_PC, pc)) append_reason(status, pc, reply);
  gdb_append_expedited_registers(reply);
  gdb_run.running = false;
  gdb_run.stepping = false;
  gdb_run.interrupted = false;
  gdb_run.last_stop = reply;
  return GDB_RUN_STOPPED;
}

// A single step: the one instruction runs within the run command's settle
// time; a board that still runs after POLL_LIMIT looks is stopped.
bool step_once() {
  set_step_mode(true);
  bool started = start_run();
  if (started) {
    for (int i = 0; i < POLL_LIMIT && is_running(); ++i) {}
    if (is_running()) stop_run();
  }
  set_step_mode(false);
  return started;
}

}  // namespace

uint8_t gdb_signal_for(uint16_t status, bool stepped) {
  for (const CauseSignal* c = cause_signals; c->causes != 0; ++c) {
    if (status & c->causes) return c->signal;
  }
  return stepped ? GDB_SIGTRAP : GDB_SIGINT;
}

GdbRunOutcome gdb_resume(bool step, bool has_address, uint32_t address, GdbRunAnswer& answer) {
  answer = GdbRunAnswer{};
  if (is_running()) {
    format_error(ERR_RUNNING);
    return refuse(answer);
  }
  // The PC is always written: the simulated board's CPU keeps its prefetch
  // queue across the monitor's memory writes, so after a stop at a gdb
  // breakpoint it would still hold the stub opcode the monitor has taken
  // out; a PC write makes it fetch the user's word (on the real board the
  // monitor's return does the same).
  if (!has_address && !read_register(REG_PC, address)) return refuse(answer);
  if (!write_register(REG_PC, address & 0xFFFFFF)) return refuse(answer);
  if (!install_stubs()) {
    restore_stubs();
    return refuse(answer);
  }
  gdb_run.interrupted = false;
  gdb_run.stepping = step;
  bool started = step ? step_once() : start_run();
  if (!started) {
    restore_stubs();
    return refuse(answer);
  }
  gdb_run.running = true;
  if (!step) return GDB_RUN_GOING;
  if (step_done()) {
    restore_stubs();
    return stopped(0, answer);
  }
  return gdb_poll_run(answer);  // something else than the step stopped it
}

void gdb_interrupt() {
  if (!gdb_run.running || !is_running()) return;
  gdb_run.interrupted = true;
  stop_run();
}

GdbRunOutcome gdb_poll_run(GdbRunAnswer& answer) {
  answer = GdbRunAnswer{};
  if (!gdb_run.running) return GDB_RUN_STOPPED;
  if (is_running()) return GDB_RUN_GOING;
  std::string report;
  if (poll_break(answer.command, report) && !answer.command.empty()) return GDB_RUN_COMMAND;
  answer.command.clear();
  return stopped(known_break_status(), answer);
}

GdbRunOutcome gdb_after_command(GdbRunAnswer& answer) {
  answer.reply.clear();
  answer.command.clear();
  if (run_is_pending() || is_running()) return GDB_RUN_GOING;  // the command started the program again
  return stopped(known_break_status(), answer);
}

void gdb_stop_query(std::string& reply) {
  if (!gdb_run.last_stop.empty()) {
    reply = gdb_run.last_stop;
    return;
  }
  reply = "T";
  hex_append_byte(reply, GDB_SIGTRAP);
  gdb_append_expedited_registers(reply);
}

void gdb_run_end() {
  if (is_running()) stop_run();
  if (run_is_pending()) {
    std::string command;
    std::string report;
    poll_break(command, report);  // stubs out, temporary breaks deleted; the command is not run
  }
  set_step_mode(false);
  restore_stubs();
  gdb_run.running = false;
  gdb_run.stepping = false;
  gdb_run.interrupted = false;
}

void gdb_run_reset() { gdb_run = GdbRunState{}; }
