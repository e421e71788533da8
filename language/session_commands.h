// The host commands that control the session's working state and help the
// user: the command journal and the transaction log (Journal, NOJournal,
// LOG, NOLog), PAuse, $$WREF, the calculator (Calculation) and HElp.
//
// Each handler reads the host word list or the argument text, prints its
// own messages, and fails with a host error ("KEV : Command parameter
// error.") that names nothing else; nothing is changed by a failure.
#pragma once
#include <cstdint>

// Journal file / LOG file: opens the command journal (".cmd" when the name
// has no extension) or the transaction log (".log").
int16_t journal_host_command(const char* text);
int16_t log_host_command(const char* text);
// NOJournal / NOLog: closes it and says so.
int16_t nojournal_host_command(const char* text);
int16_t nolog_host_command(const char* text);
// PAuse: "Strike a key when ready . . ." and one key.
int16_t pause_host_command(const char* text);
// $$WREF: no effect.
int16_t wref_host_command(const char* text);
// Calculation expression: the value in four radices (calculator.h).
int16_t calculation_host_command(const char* text);
// HElp [topic]: the general help text or one topic of the help file.
int16_t help_host_command(const char* text);

// Installs the handlers above in the shell's host handler table.
void install_session_commands();
