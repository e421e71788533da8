// The host commands that belong to the shell itself: Quit, ECho, PRompt,
// $$PROMPT, BEEP, CLS, the function keys (Key, FNkey) and the shell escape
// (SHEll, EXECute, and Ctrl-Y).
#pragma once
#include <cstdint>

#include "shell/dispatch.h"

int16_t quit_command(const char* text);
int16_t echo_command(const char* text);
int16_t prompt_command(const char* text);
int16_t show_prompt_command(const char* text);
int16_t beep_command(const char* text);
int16_t cls_command(const char* text);
int16_t shell_command(const char* text);
int16_t execute_command(const char* text);
// Key n = text: defines function key n; Key alone lists the keys.
int16_t key_command(const char* text);
// FNkey n: runs the text of key n as the next command line.
int16_t fnkey_command(const char* text);

// SHEll and Ctrl-Y: an interactive command interpreter until it exits.
void run_dos_shell();

// Puts the handlers above into a host handler table indexed by id.
void install_shell_host_commands(HostCommandHandler* table);
