/*
 * Keeps one array of handler pointers for target commands and one for host commands, both indexed
 * by command id. Target ids are negative and stored under -id, while host ids are positive; 0
 * belongs to neither. Lookups outside the range give a fallback that reports the command and
 * returns 0, so the result can be called without a null check.
 */
#include "shell/dispatch.h"

#include <array>
#include <cstddef>

#include "shell/errors.h"
#include "shell/host_commands.h"
#include "shell/keywords.h"

namespace {

int16_t host_command_being_run = 0;

int16_t target_not_available(int16_t, char** words) {
  const char* name = words ? ice_command_name(lookup_keyword(words[0], ice_command_table)) : nullptr;
  host_message(name ? name : "This command", "is not available yet.");
  return 0;
}

int16_t host_not_available(const char*) {
  // A host handler receives only the argument text, so the name comes from the id stored by
  // set_current_host_command, which must be set before the call.
  const char* name = host_command_name(host_command_being_run);
  host_message(name ? name : "This command", "is not available yet.");
  return 0;
}

std::array<TargetCommandHandler, ICE_ID_LIMIT> make_target_table() {
  std::array<TargetCommandHandler, ICE_ID_LIMIT> t{};
  t.fill(target_not_available);
  return t;
}

std::array<HostCommandHandler, HOST_ID_LIMIT> make_host_table() {
  std::array<HostCommandHandler, HOST_ID_LIMIT> t{};
  t.fill(host_not_available);
  // This must follow the fill, which would otherwise overwrite the shell's own handlers.
  install_shell_host_commands(t.data());
  return t;
}

std::array<TargetCommandHandler, ICE_ID_LIMIT> target_handlers = make_target_table();
std::array<HostCommandHandler, HOST_ID_LIMIT> host_handlers = make_host_table();

}  // namespace

void install_target_handler(int16_t id, TargetCommandHandler handler) {
  if (id < 0 && -id < ICE_ID_LIMIT) {
    // Passing null uninstalls a handler by putting the fallback back.
    target_handlers[static_cast<std::size_t>(-id)] = handler ? handler : target_not_available;
  }
}

void install_host_handler(int16_t id, HostCommandHandler handler) {
  if (id > 0 && id < HOST_ID_LIMIT) {
    host_handlers[static_cast<std::size_t>(id)] = handler ? handler : host_not_available;
  }
}

TargetCommandHandler target_handler(int16_t id) {
  if (id < 0 && -id < ICE_ID_LIMIT) return target_handlers[static_cast<std::size_t>(-id)];
  return target_not_available;
}

HostCommandHandler host_handler(int16_t id) {
  if (id > 0 && id < HOST_ID_LIMIT) return host_handlers[static_cast<std::size_t>(id)];
  return host_not_available;
}

int16_t current_host_command() { return host_command_being_run; }
void set_current_host_command(int16_t id) { host_command_being_run = id; }

void reset_command_handlers() {
  target_handlers = make_target_table();
  host_handlers = make_host_table();
}
