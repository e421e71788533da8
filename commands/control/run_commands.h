// The run commands of the ICE command table: GO, STEP, STOP, RESET and
// ICERESET. They are thin layers over the emulation engine: GO and STEP
// prepare the start and call start_run; the stop of a GO is noticed later
// by the command loop's poll, while STEP handles each of its steps itself.
#pragma once
#include <cstdint>

// Installs the handlers below with install_target_handler and points the
// FOrce restart of the target access layer at the engine's run sequence.
void install_run_commands();

int16_t go_command(int16_t count, char** words);
int16_t step_command(int16_t count, char** words);
int16_t stop_command(int16_t count, char** words);
int16_t reset_command(int16_t count, char** words);
int16_t icereset_command(int16_t count, char** words);

// Opcodes STEP /JUMP stops in front of: every branch, jump, call, return
// and trap form.
bool is_flow_change_for_step(uint16_t opcode);
