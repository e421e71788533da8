// Running the host's command interpreter for the shell escape and for
// commands passed to it. The interpreter is COMSPEC if set, else SHELL, else
// /bin/sh; a command is passed with "-c". The terminal leaves raw mode while
// the interpreter runs.
#pragma once
#include <string>

// The interpreter that run_command_interpreter starts.
std::string command_interpreter_path();
// Runs `command` through the interpreter, or the interpreter itself for an
// interactive session when command is null. Returns the exit status, or -1
// when the interpreter could not be started (`reason` then says why).
int run_command_interpreter(const char* command, std::string* reason = nullptr);
