// The exit status of kev68k.
//
// An unattended run is a batch file named on the command line with
// standard input not a terminal (`kev68k test.cmd < /dev/null`): the file
// runs to its end, the program ends with its input, and the status says
// whether the script passed:
//   - the value of the EXIT n that ended the program, when one did;
//   - otherwise 1 when any error message was shown during the run (an
//     "EMU : " target error, a "KEV : ... error." or other "KEV : " host
//     message, a "CTRL : " control error, or a batch file or macro aborted);
//   - otherwise 0.
// An interactive run ends with 0 after Quit, or with the value of EXIT n.
#pragma once
#include <cstdint>

constexpr int EXIT_STATUS_MAX = 255;

struct RunOutcome {
  bool exit_requested = false;  // EXIT n ended the program
  int exit_status = 0;
};
extern RunOutcome run_outcome;

int exit_status_of_run(bool unattended);
void reset_run_outcome();  // tests
