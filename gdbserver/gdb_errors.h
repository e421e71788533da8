// The "Enn" reply for an error the debugger's own layers formatted (target
// access, the run engine, the stub table, the event hooks): nn is the error
// code without its sign, -40 (target fault) when none is pending.
#pragma once
#include <string>

void pending_error_reply(std::string& reply);
