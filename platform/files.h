// Host files. Names may be written with "\" or "/" between directories; a
// file that the program names itself (macro file, help file, a name with a
// default extension added) is found regardless of case when the exact name
// does not exist, as DOS file names were.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The name with every "\" turned into "/".
std::string host_path(const char* name);
// Opens a file with stdio mode `mode`. For reading, a name that does not
// exist as written is looked up case-insensitively, directory by directory.
FILE* open_host_file(const char* name, const char* mode);
// The host path of an existing file: the name as written when it exists,
// else the first entry found regardless of case, directory by directory.
// Empty when there is neither.
std::string find_host_path(const char* name);
// The file search of start-up and BAtch: the name as given, then each
// element of `path_list` (separated by ";" or ":") followed by "/" and the
// name. The search ends at the end of the list or at its first empty element.
// On success `found` holds the name that was opened.
FILE* search_host_file(const char* name, const char* mode, const std::string& path_list,
                       std::string* found = nullptr);

// Test seam of the file layer: each member, when set, stands in for the
// system call of its name in create_unique_file, the file replacement below
// and the file slots' OPEN (a test makes a directory refuse new files, or a
// rename fail, where running as root would ignore permission bits).
// nullptr: the system call.
struct FileHooks {
  int (*open)(const char* path, int flags, mode_t mode) = nullptr;
  int (*rename)(const char* from, const char* to) = nullptr;
};
extern FileHooks file_hooks;

// Creates dir/<prefix><6 random characters><suffix> in one step with
// O_CREAT|O_EXCL, readable and writable by the owner only, so that no
// existing file is ever touched. Returns the open descriptor and sets
// `name`, or returns -1.
int create_unique_file(const std::string& dir, const char* prefix, const char* suffix, std::string& name);

// The directory part of a path ("." when it has none), for placing a new
// file beside the one it will replace.
std::string directory_of(const std::string& path);

// Writing a file so that a failure never destroys the file it replaces: the
// text goes into a new file beside the target ("tempfileXXXXXX.tmp" in the
// target's directory, so the rename stays within one file system), which
// takes the target's name only after it was written and closed. A target
// that is a symbolic link has the file it points to replaced (the link stays
// a link); the new file gets the permission bits (and, where allowed, the
// owner) of the file it replaces, or those of a newly created file. A target
// that exists but is no regular file (a device, a pipe) is written directly.
struct FileReplacement {
  std::string target;     // the name the new file takes
  std::string temporary;  // the file being written; empty when written directly
  FILE* file = nullptr;
};

// Opens the stream (stdio `mode`, "w" or "wb"). nullptr when the target is a
// directory or the new file cannot be created; nothing has changed then.
FILE* open_replacement(const char* name, const char* mode, FileReplacement& replacement);
// Closes the stream if it is still open (a failed flush or close fails the
// commit), then renames the new file over the target. Returns 1; 0 after a
// failure, with the new file removed and the target as it was.
uint16_t commit_replacement(FileReplacement& replacement);
// Closes the stream and removes the new file; the target stays as it was.
void discard_replacement(FileReplacement& replacement);
