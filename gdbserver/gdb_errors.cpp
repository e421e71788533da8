/*
 * Negates the pending error code for error_reply: -30 becomes E30.
 */
#include "gdbserver/gdb_errors.h"

#include "gdbserver/packets.h"
#include "shell/errors.h"

void pending_error_reply(std::string& reply) {
  int16_t code = pending_error_code();
  error_reply(reply, code < 0 ? -code : -ERR_TARGET_FAULT);
}
