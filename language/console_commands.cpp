// PAuse and $$WREF
//
// PAuse shows "Strike a key when ready . . ." and waits for one key (an
// extended key is read whole), then starts a new line. The key is taken
// from the type-ahead ring first, so a key typed ahead ends the pause. At
// the end of a scripted input the wait ends too (the key readers then give
// ESC). Prompt and new line are messages, so the echo mode and the log
// apply to both. $$WREF has no effect.
#include "language/session_commands.h"
#include "shell/console.h"
#include "shell/keys.h"

int16_t pause_host_command(const char*) {
  show_messagef("Strike a key when ready . . .");
  flush_output(1);
  if (wait_next_key() == 0) wait_next_key();  // the scan code of an extended key
  show_messagef("\n");                        // shown and logged as the prompt was
  return 1;
}

int16_t wref_host_command(const char*) { return 1; }
