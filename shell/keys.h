// Key input: the key buffer of the last key read, the type-ahead ring that
// the main loop fills, the control keys it acts on, and the output key check
// that lets the user pause and stop output.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t TYPE_AHEAD_SIZE = 128;

// Control keys.
constexpr uint8_t KEY_CTRL_A = 0x01;
constexpr uint8_t KEY_CTRL_E = 0x05;
constexpr uint8_t KEY_BS = 0x08;
constexpr uint8_t KEY_CR = 0x0D;
constexpr uint8_t KEY_CTRL_T = 0x14;
constexpr uint8_t KEY_CTRL_X = 0x18;
constexpr uint8_t KEY_CTRL_Y = 0x19;
constexpr uint8_t KEY_CTRL_Z = 0x1A;
constexpr uint8_t KEY_ESC = 0x1B;
constexpr uint8_t KEY_SPACE = 0x20;

// True when a key byte can be read at once (never waits). A pending Ctrl-C
// is handled here: it asks whether to abort the program.
bool key_available();
// The next byte of the key buffer; waits for a key when there is none. An
// extended key gives 0 and then its scan code. At the end of a scripted
// input it gives ESC, so every reader gives up instead of waiting forever.
uint8_t read_key();

// The main-loop poll: reads one waiting key and acts on ESC, Ctrl-T, Ctrl-Z
// and Ctrl-Y; any other key goes into the type-ahead ring. A key is left
// waiting when the ring has no room for it.
void poll_keyboard();
// Polls once, then takes the next byte from the ring, or 0 when it is empty.
uint8_t next_queued_key();
bool type_ahead_empty();
// Takes the next byte from the ring (0 when empty).
uint8_t type_ahead_take();
// Queues a byte; false when the ring is full.
bool queue_key(uint8_t key);
// The next key byte for a line reader: from the ring first, else read_key.
uint8_t wait_next_key();

// After output: looks at one waiting key. SPACE pauses until CR or SPACE;
// ESC and Ctrl-T stop (Ctrl-T also aborts batch files and macros), and so
// does a Ctrl-C answered N while the check looks at the keyboard. For
// put_text a stop empties the page buffer; for messages it sets the abort
// flag. Returns 0 when stopped, else 1. Nothing is read from a scripted
// input, whose keys belong to the line readers.
int16_t output_key_check(bool for_put_text);
// The key check of put_char: ESC, Ctrl-T and a Ctrl-C answered N give 0,
// any other key is eaten.
int16_t put_char_key_check();

// Waits up to timeout_ms for a key, letting the simulated board's time run
// on meanwhile (select(), not a spin). True when a key is waiting. The run
// engine polls with this while the user program runs.
bool wait_for_key(int timeout_ms);

// One pass of a wait on the user program or the board (GO /WAIT, STEP, a
// stalled mailbox transfer). Returns 0 when the wait is to end: the output
// key check stopped (ESC, Ctrl-T, a Ctrl-C answered N), the input has run
// out while the keyboard is the current level (a batch file or macro goes
// on), or, with scripted input, the next key is ESC (it is taken; any other
// key stays for the line readers). Otherwise sleeps up to sleep_ms in
// select() (0: not at all), letting the simulated board's time run on even
// while keys wait, and returns 1.
int16_t wait_pass(int sleep_ms);

// One pass of the gdb server's wait, as wait_pass but also watching the
// `count` descriptors `fds` (its sockets): returns 0 when the serving is to
// end (ESC, Ctrl-T, a Ctrl-C answered N; with scripted input an ESC as the
// next key; at a terminal that hung up), else sleeps up to sleep_ms, woken
// early by a descriptor or by a key when none is waiting, and returns 1.
// The end of a scripted input does not end it: a server started from a
// script serves until its client goes.
int16_t wait_pass_watching(const int* fds, int count, int sleep_ms);

// What the keys need from the rest of the program.
struct KeyHooks {
  // Ends the program at once after a Ctrl-C answered Y (quit_program has
  // run), so that nothing the interrupted command still had to do is shown.
  // Null: only the quit flag is set and the main loop ends after its turn.
  void (*end_program)() = nullptr;
};
extern KeyHooks key_hooks;

// Ctrl-C: "Do you wish to abort KEV (Y/N) ? ".
void ask_abort_question();

// Aborts every batch file and macro and cancels a multi-command line.
void abort_command_sources();

// Empties the key buffer and the ring (start-up, tests).
void keys_reset();
