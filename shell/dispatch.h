// The handler tables of the two command tables: one handler pointer per
// command id. A subsystem makes its commands work by installing its
// handlers; a command whose handler is not installed says so and fails.
#pragma once
#include <cstdint>

// A target command: the word count and the command word list (the command
// word first). Returns non-zero on success, 0 after reporting a failure.
using TargetCommandHandler = int16_t (*)(int16_t count, char** words);
// A host command: most read the host word list (host_words); the commands
// that take text get the argument text (the rest of the line after the
// command word). Returns non-zero on success.
using HostCommandHandler = int16_t (*)(const char* argument_text);

void install_target_handler(int16_t id, TargetCommandHandler handler);
void install_host_handler(int16_t id, HostCommandHandler handler);
TargetCommandHandler target_handler(int16_t id);
HostCommandHandler host_handler(int16_t id);

// The host command id being dispatched (for handlers shared by several ids).
int16_t current_host_command();
void set_current_host_command(int16_t id);

// Puts the "not available yet" handlers back everywhere (tests) and installs
// the shell's own host commands.
void reset_command_handlers();
