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
