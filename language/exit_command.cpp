// EXIT: accepted in batch files, macros and at the keyboard, and without
// effect.
#include "language/language_commands.h"

int16_t exit_host_command(const char*) { return 1; }
