// EXIT [status]
//
// EXIT alone is accepted anywhere and changes nothing. With an expression
// behind it (0 to 255) it ends the program at once, as Quit does, and the
// process exits with that status: a script run unattended says so whether
// it passed (see exit_status.h).
#include "language/exit_status.h"
#include "language/expression_report.h"
#include "language/language_commands.h"
#include "shell/errors.h"
#include "shell/main_loop.h"

RunOutcome run_outcome;

int16_t exit_host_command(const char* text) {
  if (!text || text[0] == '\0') return 1;
  int32_t value = 0;
  if (!evaluate_or_report(text, value)) return 0;
  if (value < 0 || value > EXIT_STATUS_MAX) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  run_outcome.exit_requested = true;
  run_outcome.exit_status = value;
  return quit_program();
}

int exit_status_of_run(bool unattended) {
  if (run_outcome.exit_requested) return run_outcome.exit_status;
  return unattended && failures_shown() > 0 ? 1 : 0;
}

void reset_run_outcome() { run_outcome = RunOutcome{}; }
