// Host files. Names may be written with "\" or "/" between directories; a
// file that the program names itself (macro file, help file, a name with a
// default extension added) is found regardless of case when the exact name
// does not exist, as DOS file names were.
#pragma once
#include <cstdio>
#include <string>

// The name with every "\" turned into "/".
std::string host_path(const char* name);
// Opens a file with stdio mode `mode`. For reading, a name that does not
// exist as written is looked up case-insensitively, directory by directory.
FILE* open_host_file(const char* name, const char* mode);
// The file search of start-up and BAtch: the name as given, then each
// element of `path_list` (separated by ";" or ":") followed by "/" and the
// name. The search ends at the end of the list or at its first empty element.
// On success `found` holds the name that was opened.
FILE* search_host_file(const char* name, const char* mode, const std::string& path_list,
                       std::string* found = nullptr);

// Writing a file so that a failed write never destroys the file it
// replaces: the text goes to a new temporary file in the same directory,
// which takes the name only once it is complete and closed. A file that is
// replaced keeps its permissions; a new one gets the usual ones (0666 less
// the umask).
struct ReplacementFile {
  FILE* file = nullptr;   // write the new contents here
  std::string path;       // the file to replace (host form)
  std::string temp_path;  // the temporary file while it is written
};
// Creates the temporary file. False (nothing created) when it cannot be.
bool begin_replacement(const char* name, ReplacementFile& out);
// Closes the temporary file and puts it in place of the file. False when a
// write, the close or the rename failed: the temporary file is removed and
// the old file, if any, is left as it was.
bool finish_replacement(ReplacementFile& replacement);
// Drops the temporary file; the old file stays.
void abandon_replacement(ReplacementFile& replacement);
