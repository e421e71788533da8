#include "objfiles/load_hooks.h"

// The event file loader replaces this body.
int16_t hook_load_event_line(const char*) { return 1; }
