/*
 * Supplies the shell's saved PATH to the platform file search.
 */
#include "shell/file_search.h"

#include "platform/files.h"
#include "shell/state.h"

FILE* search_file(const char* name, const char* mode, std::string* found) {
  return search_host_file(name, mode, shell.saved_path, found);
}
