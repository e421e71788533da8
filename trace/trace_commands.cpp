/*
 * Plugs the HISTORY handler and the trace start-up and clear functions into shared hook tables;
 * the reset resets the buffer and nulls the event hooks.
 */
#include "trace/trace_commands.h"

#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "trace/trace_buffer.h"
#include "trace/trace_hooks.h"

void install_trace_commands() {
  install_target_handler(ICE_HISTORY, history_command);
  unit_init_hooks.trace = trace_init;
  run_engine_hooks.clear_trace = trace_clear;
}

void reset_trace_commands() {
  reset_trace_buffer();
  trace_event_hooks = TraceEventHooks{};
}
