// The command journal and the transaction log. The Journal and LOG commands
// open them; everything shown is copied to the log, every typed line to the
// journal. Both are closed by their NO... commands and at quit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LogFiles {
  FILE* journal = nullptr;
  FILE* log = nullptr;
};
extern LogFiles log_files;

inline bool journal_open() { return log_files.journal != nullptr; }
inline bool log_open() { return log_files.log != nullptr; }

// Appends text to the journal / the log. False when the write failed; the
// file is then closed (journal_open() / log_open() become false), so the
// caller's report of the failure is the only one.
bool write_journal(const char* text);
bool write_log(const char* text);
bool write_log(const char* text, size_t length);

// Closes the journal (log) and says so: "Command journalling stopped." or,
// when none is open, "Command journalling not executing." (likewise for the
// transaction log). A failing close prints the File close host error.
// Returns 0 when the close failed.
int16_t close_journal();
int16_t close_log();
