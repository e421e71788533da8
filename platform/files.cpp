/*
 * Finds host files under DOS-style names and replaces files by way of a temporary one. Lookups try
 * the name as written first and read directories for a case-insensitive match after that fails. A
 * replacement runs from open_replacement, through writes to its stream, to either
 * commit_replacement or discard_replacement; the FileReplacement carries the stream and both names
 * between them. The hooks in `file_hooks` are consulted at each open and rename of that path.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

FileHooks file_hooks;

// A null name gives an empty path.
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
    // The first match in directory order wins when several names differ only in case.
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
      // Each component is tried as written before its directory is read. For "docs/readme.txt" on
      // a disk holding "Docs/README.TXT", `resolved` grows from "Docs/" to "Docs/README.TXT".
      // Empty components, as in "a//b", are skipped.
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
  // Only modes starting with 'r' fall back to another spelling; a write mode that failed must not
  // end up on a differently spelled file.
  if (f || mode[0] != 'r') return f;
  std::string other = resolve_case(path);
  // An unchanged name means the file was there and failed to open for another reason, so a second
  // try is pointless.
  if (other.empty() || other == path) return nullptr;
  return std::fopen(other.c_str(), mode);
}

std::string find_host_path(const char* name) {
  if (!name || !*name) return {};
  std::string path = host_path(name);
  return exists(path) ? path : resolve_case(path);
}

FILE* search_host_file(const char* name, const char* mode, const std::string& path_list, std::string* found) {
  if (FILE* f = open_host_file(name, mode)) {
    if (found) *found = host_path(name);
    return f;
  }
  // A directory met again under another name (/bin and /usr/bin behind a
  // symbolic link) would give the same answer: it is searched once, which
  // spares a second case-insensitive read of a large directory.
  std::vector<std::pair<dev_t, ino_t>> searched;
  size_t pos = 0;
  while (pos < path_list.size()) {
    size_t end = path_list.find_first_of(";:", pos);
    if (end == std::string::npos) end = path_list.size();
    if (end == pos) break;  // an empty element ends the search
    std::string candidate = host_path(path_list.substr(pos, end - pos).c_str());
    struct stat dir;
    // An element that stat cannot find is still tried below, since open_host_file may find the
    // directory under another case.
    if (stat(candidate.c_str(), &dir) == 0) {
      const std::pair<dev_t, ino_t> identity{dir.st_dev, dir.st_ino};
      if (std::find(searched.begin(), searched.end(), identity) != searched.end()) {
        pos = end + 1;
        continue;
      }
      searched.push_back(identity);
    }
    // `candidate` is not empty here, because an empty element has ended the loop, so back() is
    // valid.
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

namespace {

char random_name_char(std::mt19937_64& gen) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return alphabet[gen() % (sizeof(alphabet) - 1)];
}

std::mt19937_64& name_generator() {
  // Seeded once per process, with the process id and time mixed in. Uniqueness does not rest on
  // this: O_EXCL in create_unique_file settles it.
  static std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), static_cast<unsigned>(getpid()), static_cast<unsigned>(time(nullptr))};
    return std::mt19937_64(seq);
  }();
  return gen;
}

int open_file(const char* path, int flags, mode_t mode) {
  return file_hooks.open ? file_hooks.open(path, flags, mode) : open(path, flags, mode);
}

int rename_file(const char* from, const char* to) {
  return file_hooks.rename ? file_hooks.rename(from, to) : std::rename(from, to);
}

// The permission bits a newly created file gets.
mode_t new_file_mode() {
  // umask can be read only by setting it, so the second call puts the old value back. A mask of
  // 022 gives 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The real name of an existing file (symbolic links followed).
std::string real_name(const char* name) {
  // realpath allocates the result, which is freed after copying; if it fails, the name is used as
  // given.
  char* real = realpath(name, nullptr);
  if (!real) return name;
  std::string result(real);
  std::free(real);
  return result;
}

}  // namespace

int create_unique_file(const std::string& dir, const char* prefix, const char* suffix, std::string& name) {
  auto& gen = name_generator();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = dir.empty() || dir == "." ? std::string() : dir + "/";
    candidate += prefix;
    for (int i = 0; i < 6; ++i) candidate += random_name_char(gen);
    candidate += suffix;
    int fd = open_file(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      name = candidate;
      return fd;
    }
    // Only a name already taken is worth another draw; other errors would most likely repeat for
    // each candidate.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FILE* open_replacement(const char* name, const char* mode, FileReplacement& replacement) {
  // The old contents are dropped without closing or unlinking, so an earlier replacement must be
  // committed or discarded before its struct is reused.
  replacement = FileReplacement{};
  if (!name || !*name) return nullptr;
  struct stat st {};
  const bool exists = stat(name, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe cannot be replaced, only written.
    replacement.target = name;
    // `temporary` stays empty, which tells commit_replacement that there is nothing to rename.
    replacement.file = std::fopen(name, mode);
    return replacement.file;
  }
  replacement.target = exists ? real_name(name) : std::string(name);
  const int fd =
      create_unique_file(directory_of(replacement.target), "tempfile", ".tmp", replacement.temporary);
  if (fd < 0) {
    replacement = FileReplacement{};
    return nullptr;
  }
  if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only the owner and root may give a file away: it stays the writer's.
  }
  // This comes after fchown because a change of owner can clear the set-user-ID and set-group-ID
  // bits. The file was created with 0600, and fchmod ignores the umask, so new_file_mode has
  // applied it already.
  fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode());
  replacement.file = fdopen(fd, mode);
  if (!replacement.file) {
    // Without a stream nothing else owns the descriptor, so it is closed here before the temporary
    // file is removed.
    close(fd);
    discard_replacement(replacement);
  }
  return replacement.file;
}

uint16_t commit_replacement(FileReplacement& replacement) {
  bool ok = true;
  if (replacement.file) {
    ok = std::fflush(replacement.file) == 0 && !std::ferror(replacement.file);
    // fclose stands left of && so that the stream is closed even after a failed flush. ferror
    // above catches a write that failed earlier, though the last flush went well.
    ok = std::fclose(replacement.file) == 0 && ok;
    replacement.file = nullptr;
  }
  if (replacement.temporary.empty()) return ok ? 1 : 0;
  // rename swaps the name in one step: a reader opening the target gets either the old file or the
  // complete new one.
  if (ok && rename_file(replacement.temporary.c_str(), replacement.target.c_str()) == 0) {
    replacement.temporary.clear();
    return 1;
  }
  discard_replacement(replacement);
  return 0;
}

// Clearing both fields makes a second call do nothing, and lets commit_replacement call this after
// it has closed the stream.
void discard_replacement(FileReplacement& replacement) {
  if (replacement.file) std::fclose(replacement.file);
  replacement.file = nullptr;
  if (!replacement.temporary.empty()) unlink(replacement.temporary.c_str());
  replacement.temporary.clear();
}
