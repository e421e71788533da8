#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

std::string host_path(const char* name) {
  std::string path(name ? name : "");
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Finds `entry` in directory `dir` without regard to case; empty if none.
std::string match_entry(const std::string& dir, const std::string& entry) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string result;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, entry.c_str()) == 0) {
      result = e->d_name;
      break;
    }
  }
  closedir(d);
  return result;
}

// Resolves every component of a path case-insensitively; empty if a
// component cannot be found.
std::string resolve_case(const std::string& path) {
  std::string resolved;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      std::string candidate = resolved + part;
      if (!exists(candidate)) {
        std::string dir = resolved.empty() ? "." : resolved;
        std::string match = match_entry(dir, part);
        if (match.empty()) return {};
        candidate = resolved + match;
      }
      resolved = candidate;
      if (slash != std::string::npos) resolved += "/";
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace

FILE* open_host_file(const char* name, const char* mode) {
  if (!name || !*name) return nullptr;
  std::string path = host_path(name);
  FILE* f = std::fopen(path.c_str(), mode);
  if (f || mode[0] != 'r') return f;
  std::string other = resolve_case(path);
  if (other.empty() || other == path) return nullptr;
  return std::fopen(other.c_str(), mode);
}

FILE* search_host_file(const char* name, const char* mode, const std::string& path_list, std::string* found) {
  if (FILE* f = open_host_file(name, mode)) {
    if (found) *found = host_path(name);
    return f;
  }
  size_t pos = 0;
  while (pos < path_list.size()) {
    size_t end = path_list.find_first_of(";:", pos);
    if (end == std::string::npos) end = path_list.size();
    if (end == pos) break;  // an empty element ends the search
    std::string candidate = host_path(path_list.substr(pos, end - pos).c_str());
    if (candidate.back() != '/') candidate += '/';
    candidate += host_path(name);
    if (FILE* f = open_host_file(candidate.c_str(), mode)) {
      if (found) *found = candidate;
      return f;
    }
    pos = end + 1;
  }
  return nullptr;
}

bool begin_replacement(const char* name, ReplacementFile& out) {
  out = ReplacementFile{};
  if (!name || !*name) return false;
  out.path = host_path(name);
  size_t slash = out.path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : out.path.substr(0, slash + 1);
  std::string pattern = dir + ".kevtmpXXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  struct stat st;
  mode_t mode = 0;
  if (stat(out.path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  out.file = fdopen(fd, "w");
  if (!out.file) {
    close(fd);
    unlink(pattern.c_str());
    return false;
  }
  out.temp_path = pattern;
  return true;
}

bool finish_replacement(ReplacementFile& r) {
  if (!r.file) return false;
  bool ok = std::fflush(r.file) == 0 && std::ferror(r.file) == 0 && fsync(fileno(r.file)) == 0;
  ok = std::fclose(r.file) == 0 && ok;
  r.file = nullptr;
  ok = ok && std::rename(r.temp_path.c_str(), r.path.c_str()) == 0;
  if (!ok) unlink(r.temp_path.c_str());
  r.temp_path.clear();
  return ok;
}

void abandon_replacement(ReplacementFile& r) {
  if (r.file) std::fclose(r.file);
  r.file = nullptr;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
  r.temp_path.clear();
}
