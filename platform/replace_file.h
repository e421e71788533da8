// Writing a file so that a failed write never destroys the file it
// replaces: the text goes to a new temporary file in the same directory,
// which takes the old file's place (rename) only after it was written and
// closed without error.
#pragma once
#include <cstdio>
#include <string>

struct FileReplacement {
  FILE* file = nullptr;    // write the new contents here
  std::string temp_path;   // the temporary file
  std::string final_path;  // the file it becomes (a symbolic link is followed)
};

// Creates the temporary file for `name` ("\" read as "/"). False when it
// cannot be made (the directory does not exist or cannot be written).
bool replacement_open(const char* name, FileReplacement& r);

enum ReplacementResult {
  REPLACEMENT_DONE,
  REPLACEMENT_WRITE_FAILED,   // the buffered text could not be written out
  REPLACEMENT_CLOSE_FAILED,   // the close itself failed
  REPLACEMENT_RENAME_FAILED,  // the temporary file could not take the old one's place
};

// Closes the temporary file and moves it over the old one. On any failure
// the temporary file is removed and the old file is left as it was.
ReplacementResult replacement_commit(FileReplacement& r);

// Closes and removes the temporary file; the old file stays as it was.
void replacement_abandon(FileReplacement& r);
