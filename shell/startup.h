// Start-up and shutdown of kev68k.
#pragma once
#include <string>

// The whole program: options, console, board, names, banner, start-up
// batch file, main loop. Returns the exit status.
int kev_main(int argc, char** argv, char** envp);

// The program name from argv[0]: the base name cut at its first ".", at most
// 8 characters; "KEV" when nothing is left.
std::string program_name_from(const char* argv0);
// The value of the last non-empty PATH entry of the environment (the name
// compared without regard to case).
std::string path_from_environment(char** envp);
// The command that runs the batch file named on the command line: "BAT %s\n",
// with the name in double quotes when it holds a blank or a comma.
std::string startup_batch_command(const std::string& file_name);
// The banner lines.
std::string banner_text();

// Resets all shell state to its start-up values (tests).
void reset_shell_state();
