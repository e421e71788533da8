// Installs the event subsystem.
#include "events/event_commands.h"

#include "events/coverage_unit.h"
#include "events/event_channels.h"
#include "events/event_file.h"
#include "events/event_program.h"
#include "events/gdb_event_breaks.h"
#include "events/history_events.h"
#include "events/performance_unit.h"
#include "events/temp_breaks.h"
#include "objfiles/load_hooks.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "symbols/symbol_load.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "trace/trace_hooks.h"

namespace {

// Fits the hook's signature without arguments. The 0 stands for an error whose text format_error
// has already prepared, as in the commands.
void report_pending_error() { report_error(0); }

}  // namespace

// Command handlers go into the dispatcher, while the hooks let the run engine, loading, tracing
// and start-up call the event code through pointers. Run this before the board is started, or the
// start-up resets plugged in here are not called.
void install_event_commands() {
  install_target_handler(ICE_EVENT, event_command);
  install_target_handler(ICE_EDELETE, edelete_command);
  install_target_handler(ICE_ESHOW, eshow_command);
  install_target_handler(ICE_ESAVE, esave_command);
  install_target_handler(ICE_BREAK, break_command);
  install_target_handler(ICE_TRIGGER, trigger_command);
  install_target_handler(ICE_SCOPE, scope_command);
  install_target_handler(ICE_PERFORMANCE, performance_command);
  install_target_handler(ICE_COVERAGE, coverage_command);
  run_engine_hooks.create_temp_break = create_temp_break;
  run_engine_hooks.delete_temp_break = delete_temp_break;
  run_engine_hooks.clear_performance = restart_performance_counters;
  load_hooks.event_line = enter_event_line;
  symbol_load_hooks.reset_event_units = reset_event_units_for_load;
  symbol_load_hooks.program_event = reprogram_event;
  symbol_load_hooks.report_failure = report_pending_error;
  unit_init_hooks.event_channels = reset_all_channels;
  trace_event_hooks.set_history_event = set_history_event;
  gdb_event_hooks.add_break = add_gdb_event_break;
  gdb_event_hooks.remove_break = remove_gdb_event_break;
  trace_event_hooks.show_history_events = show_history_events;
  unit_init_hooks.performance = reset_performance_unit;
  unit_init_hooks.coverage = reset_coverage;
  // These three are the hooks that reset_event_commands empties, so after such a reset coverage
  // units take part in event programming only once this function has run again.
  event_coverage_hooks.program_unit = program_coverage_unit;
  event_coverage_hooks.release_unit = release_coverage_unit;
  event_coverage_hooks.reset_units = reset_coverage_units;
}

// Replaces the host-side state without writing to the board, unlike reset_all_channels. The
// command handlers and the other hooks stay installed, and the channel slots held by existing
// events are not cleared.
void reset_event_commands() {
  g_channels = ChannelState{};
  g_coverage = CoverageState{};
  event_coverage_hooks = EventCoverageHooks{};
}
