#include "shell/logfiles.h"

#include <cstdint>
#include <cstring>

#include "shell/console.h"
#include "shell/errors.h"

LogFiles log_files;

namespace {

// A file that could not be written is closed at once: the caller reports
// the failure, and the lines after it are not tried (and reported) again.
bool written(FILE*& file, bool ok) {
  if (ok) return true;
  std::fclose(file);  // its unwritten rest is lost either way
  file = nullptr;
  return false;
}

}  // namespace

bool write_journal(const char* text) {
  if (!log_files.journal) return true;
  FILE* f = log_files.journal;
  return written(log_files.journal, std::fputs(text, f) >= 0 && std::fflush(f) == 0);
}

bool write_log(const char* text, size_t length) {
  if (!log_files.log) return true;
  FILE* f = log_files.log;
  return written(log_files.log, std::fwrite(text, 1, length, f) == length && std::fflush(f) == 0);
}

bool write_log(const char* text) { return write_log(text, std::strlen(text)); }

namespace {

int16_t close_one(FILE*& file, const char* stopped, const char* not_running) {
  if (!file) {
    show_messagef("%s", not_running);
    return 1;
  }
  FILE* f = file;
  file = nullptr;  // closed from here on, whatever fclose says
  if (std::fclose(f) != 0) {
    host_error(HERR_TAG, HERR_FILE_CLOSE);
    return 0;
  }
  show_messagef("%s", stopped);
  return 1;
}

}  // namespace

int16_t close_journal() {
  return close_one(log_files.journal, "Command journalling stopped.\n",
                   "Command journalling not executing.\n");
}

int16_t close_log() {
  return close_one(log_files.log, "Transaction logging stopped.\n", "Transaction logging not executing.\n");
}
