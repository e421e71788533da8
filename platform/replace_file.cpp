// Replacing a file through a temporary file beside it.
#include "platform/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace {

// The file a name stands for: a symbolic link is followed, so that the link
// stays and the file it points to gets the new contents.
std::string target_of(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return path;
  return resolved;
}

// The permission bits the new file gets: the old file's, or what a newly
// created file would get.
mode_t mode_for(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replacement_open(const char* name, FileReplacement& r) {
  r = FileReplacement{};
  r.final_path = target_of(host_path(name));
  if (r.final_path.empty()) return false;
  const size_t slash = r.final_path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : r.final_path.substr(0, slash + 1);
  std::string pattern = dir + ".kevtmpXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return false;
  r.temp_path = buffer.data();
  fchmod(fd, mode_for(r.final_path));
  r.file = fdopen(fd, "w");
  if (!r.file) {
    close(fd);
    unlink(r.temp_path.c_str());
    return false;
  }
  return true;
}

ReplacementResult replacement_commit(FileReplacement& r) {
  const bool written = std::fflush(r.file) == 0 && !std::ferror(r.file) && fsync(fileno(r.file)) == 0;
  const bool closed = std::fclose(r.file) == 0;
  r.file = nullptr;
  if (!written || !closed) {
    unlink(r.temp_path.c_str());
    return written ? REPLACEMENT_CLOSE_FAILED : REPLACEMENT_WRITE_FAILED;
  }
  if (std::rename(r.temp_path.c_str(), r.final_path.c_str()) != 0) {
    unlink(r.temp_path.c_str());
    return REPLACEMENT_RENAME_FAILED;
  }
  return REPLACEMENT_DONE;
}

void replacement_abandon(FileReplacement& r) {
  if (r.file) std::fclose(r.file);
  r.file = nullptr;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
}
