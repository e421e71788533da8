#include "language/file_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "language/file_lines.h"
#include "platform/files.h"
#include "shell/console.h"
#include "shell/errors.h"

std::array<FileSlot, FILE_SLOT_COUNT> file_slots;

namespace {

const char* const file_error_texts[] = {
    "Argument number",
    "File number",
    "File open mode",
    "Reopen",
    "Not opened",
    "File open",
    "File close",
    "Put",
    "Get",
    "Number variable",
    "String variable",
};
constexpr int16_t FILE_ERROR_COUNT =
    static_cast<int16_t>(sizeof file_error_texts / sizeof file_error_texts[0]);
static_assert(FILE_ERROR_COUNT == FERR_STRING_VARIABLE + 1, "one text per code");

int open_descriptor(const std::string& path, int flags) {
  const mode_t mode = 0666;  // less the umask, as a file created by fopen
  return file_hooks.open ? file_hooks.open(path.c_str(), flags, mode) : ::open(path.c_str(), flags, mode);
}

// What a slot may hold: a regular file; for writing also a character
// device. Directories, pipes, sockets and block devices could make a GET or
// PUT wait for ever or mean nothing as text.
bool acceptable(int fd, char mode) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  return mode == 'w' && S_ISCHR(st.st_mode);
}

}  // namespace

int16_t file_error(int16_t code) {
  const char* text = code >= 0 && code < FILE_ERROR_COUNT ? file_error_texts[code] : "Argument number";
  flush_output(1);
  show_messagef("CTRL : %s error.\n", text);
  note_failure_shown();
  return 0;
}

int slot_number(const char* word) {
  if (!word || word[0] != '#' || word[1] < '1' || word[1] > '0' + FILE_SLOT_COUNT || word[2] != '\0')
    return 0;
  return word[1] - '0';
}

FileSlot& file_slot(int number) { return file_slots[static_cast<size_t>(number - 1)]; }

FILE* open_slot_file(const std::string& name, char mode) {
  std::string path = mode == 'r' ? find_host_path(name.c_str()) : host_path(name.c_str());
  if (path.empty()) return nullptr;
  // O_NONBLOCK: opening a pipe never waits for its other end.
  int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  flags |= mode == 'w' ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  int fd = open_descriptor(path, flags);
  if (fd < 0) return nullptr;
  if (!acceptable(fd, mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, mode == 'w' ? "w" : "r");
  if (!f) {
    close(fd);
    return nullptr;
  }
  // Unbuffered writes: a line reported written is in the file, and one
  // reported failed is not written later by a flush.
  if (mode == 'w') std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

bool write_file_text(FILE* file, const char* text, size_t length) {
  bool ok = std::fwrite(text, 1, length, file) == length && std::fflush(file) == 0;
  std::clearerr(file);
  return ok;
}

int16_t close_file_slot(int number, bool end_marks, int16_t& error) {
  FileSlot& slot = file_slot(number);
  if (end_marks && slot.mode == 'w') {
    const char marks[] = {'\n', static_cast<char>(TEXT_END_MARK)};
    if (!write_file_text(slot.file, marks, sizeof marks)) {
      error = FERR_PUT;
      return 0;
    }
  }
  const bool closed = std::fclose(slot.file) == 0;
  slot = FileSlot{};
  if (closed) return 1;
  error = FERR_FILE_CLOSE;
  return 0;
}

void close_all_file_slots() {
  for (int n = 1; n <= FILE_SLOT_COUNT; ++n) {
    int16_t error = 0;
    if (file_slot(n).file) close_file_slot(n, false, error);
  }
}
