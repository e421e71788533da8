// Temporary and partial files of the converter.
//
// Every file the converter creates on its own behalf gets a name that cannot
// collide with an existing file: the name is chosen and the file created in one
// step (O_CREAT|O_EXCL), so a second run in the same directory, or a file the
// user happened to leave there, is never overwritten. Each such file, and every
// output that is still incomplete, is tracked so that it can be removed on any
// exit path, including a terminating signal.
//
// The files are created with create_unique_file and placed with directory_of
// of the host-system layer (platform/files.h), which also writes the outputs
// through a new file that replaces the old one only when it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

// Remembers a file to delete if the run is cut short. 1 on success, 0 when the
// name is too long or too many files are tracked.
uint16_t track_file(const std::string& name);
// Forgets a file without deleting it (it became a finished output).
void untrack_file(const std::string& name);
// Deletes a tracked file and forgets it.
void remove_tracked_file(const std::string& name);
// Deletes every tracked file.
void remove_all_tracked_files();
// Number of files tracked at the moment (used by the tests).
int tracked_file_count();

// Deletes the tracked files when SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGXFSZ
// ends the program, then lets the signal take its default course.
void install_cleanup_on_signals();
