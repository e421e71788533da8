#include "commands/control/source_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files.h"

// One file kept open, or one name that was not found.
struct SourceFile {
  std::string path_name;  // as asked; empty: the slot is free
  bool found = false;
  bool folder_known = false;
  struct stat folder {};  // the folder when the name was looked up
  struct stat opened {};  // the file as last checked
  FILE* file = nullptr;
  std::vector<long> line_starts;  // [k]: where line k + 1 begins
  time_t checked = 0;             // when `folder` and `opened` were taken
  uint64_t last_use = 0;
};

namespace {

constexpr size_t KEPT_FILES = 4;
// Line offsets kept per file; a longer file is read on from the last one.
constexpr size_t INDEXED_LINES = 1u << 20;

std::array<SourceFile, KEPT_FILES> kept;
uint64_t use_counter = 0;

// A change in the same tick of the file system's clock as the check leaves
// the times as they were, so a check made less than this long after the
// last change proves nothing: the entry is looked up again.
constexpr time_t SETTLED_SECONDS = 2;

bool settled(const struct stat& st, time_t checked) { return checked - st.st_mtim.tv_sec >= SETTLED_SECONDS; }

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void release(SourceFile& f) {
  if (f.file) std::fclose(f.file);
  f = SourceFile{};
}

std::string folder_of(const std::string& path_name) {
  const size_t slash = path_name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path_name.substr(0, slash);
}

FILE* open_regular(const char* path_name, struct stat& st) {
  if (stat(path_name, &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  FILE* file = open_host_file(path_name, "rb");
  if (!file) return nullptr;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// A kept entry for the name that still holds: its folder is unchanged (no
// file created, removed or renamed there) and, when found, the file is the
// same.
SourceFile* kept_entry(const std::string& name, const struct stat* folder) {
  for (SourceFile& f : kept) {
    if (f.path_name.empty() || f.path_name != name) continue;
    if (!folder || !f.folder_known || !settled(f.folder, f.checked) || !same_file(*folder, f.folder)) {
      release(f);
      return nullptr;
    }
    if (f.found) {
      // A file changed in place is opened afresh (the stream's buffer
      // would still hold the old text).
      struct stat now;
      if (fstat(fileno(f.file), &now) != 0 || !settled(f.opened, f.checked) || !same_file(now, f.opened)) {
        release(f);
        return nullptr;
      }
    }
    return &f;
  }
  return nullptr;
}

SourceFile& free_slot() {
  SourceFile* oldest = &kept[0];
  for (SourceFile& f : kept) {
    if (f.path_name.empty()) return f;
    if (f.last_use < oldest->last_use) oldest = &f;
  }
  release(*oldest);
  return *oldest;
}

bool read_line(FILE* file, std::array<char, SOURCE_LINE_BUFFER>& line) {
  size_t length = 0;
  bool any = false;
  bool pending_cr = false;
  int c = 0;
  while ((c = std::getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (pending_cr && length < line.size() - 1) line[length++] = '.';
    pending_cr = false;
    if (c == '\r') {
      pending_cr = true;
      continue;
    }
    const bool control = (c < 0x20 && c != '\t') || c == 0x7F;
    if (length < line.size() - 1) line[length++] = control ? '.' : static_cast<char>(c);
  }
  line[length] = '\0';
  return any;
}

}  // namespace

SourceFile* source_file(const char* path_name) {
  const std::string name = path_name;
  struct stat folder;
  const bool folder_known = stat(folder_of(name).c_str(), &folder) == 0;
  SourceFile* f = kept_entry(name, folder_known ? &folder : nullptr);
  if (!f) {
    f = &free_slot();
    f->path_name = name;
    f->checked = std::time(nullptr);
    f->folder_known = folder_known;
    if (folder_known) f->folder = folder;
    f->file = open_regular(path_name, f->opened);
    f->found = f->file != nullptr;
    f->line_starts.assign(1, 0);
  }
  f->last_use = ++use_counter;
  return f->found ? f : nullptr;
}

bool source_file_line(SourceFile* f, uint32_t number, std::array<char, SOURCE_LINE_BUFFER>& text) {
  if (!f || !f->file || number == 0) return false;
  const size_t known = f->line_starts.size();  // lines whose start is known
  const size_t from = number <= known ? number : known;
  if (std::fseek(f->file, f->line_starts[from - 1], SEEK_SET) != 0) return false;
  for (size_t line = from;; ++line) {
    if (!read_line(f->file, text)) return false;
    if (line == number) break;
    if (line == f->line_starts.size() && f->line_starts.size() < INDEXED_LINES)
      f->line_starts.push_back(std::ftell(f->file));
  }
  if (number == f->line_starts.size() && f->line_starts.size() < INDEXED_LINES)
    f->line_starts.push_back(std::ftell(f->file));
  return true;
}

void forget_source_files() {
  for (SourceFile& f : kept) release(f);
}
