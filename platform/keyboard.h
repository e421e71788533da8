// Keyboard input in the form the console expects: an ordinary key is one
// byte, an extended key (cursor and function keys) is the byte 0 followed by
// its PC scan code.
//
// On a terminal the escape sequences of xterm and the Linux console are
// decoded into those scan codes; a lone ESC is recognised after a short
// pause; DEL reads as backspace; a NUL byte (Ctrl-@) is no key. When standard input is not a terminal the
// bytes are taken as they come (a scripted session): LF is Enter, a CR LF pair
// is one Enter, and a 0 byte takes the next byte as a scan code, so scripts
// can press cursor and function keys too. End of input is reported, never
// waited for. A script is read in blocks; the bytes read ahead are given
// back to a seekable input before a child process shares it
// (keyboard_give_back_input).
#pragma once
#include <cstdint>

// PC scan codes of the extended keys the line editor knows.
enum ScanCode : uint8_t {
  SCAN_F1 = 0x3B,
  SCAN_F10 = 0x44,
  SCAN_HOME = 0x47,
  SCAN_UP = 0x48,
  SCAN_LEFT = 0x4B,
  SCAN_RIGHT = 0x4D,
  SCAN_END = 0x4F,
  SCAN_DOWN = 0x50,
  SCAN_INSERT = 0x52,
  SCAN_DELETE = 0x53,
};

// Called while the program waits for a key, with the real time in
// microseconds that the wait took; the simulated board uses it to let its
// time run on. Null means nothing to do.
using IdleHook = void (*)(uint32_t elapsed_us);
void set_idle_hook(IdleHook hook);

// True when a key can be read at once. Never blocks.
bool keyboard_key_waiting();
// Waits up to timeout_ms for a key (select(), not a spin), calling the idle
// hook with the time that passed. Returns early on a key, on end of input or
// on a signal. True when a key is waiting afterwards.
bool keyboard_wait(int timeout_ms);
// Sleeps up to timeout_ms in select() without looking at the input (for a
// wait that leaves waiting keys to the line readers), then calls the idle
// hook with the time that passed. Returns early on a signal.
void keyboard_idle(int timeout_ms);
// Waits up to timeout_ms until one of the `count` descriptors `fds` can be
// read, or, when watch_keys is set, a key arrives (poll(), not a spin);
// then calls the idle hook with the time that passed. Returns early on a
// signal. For the gdb server, which waits on its sockets and the keyboard.
void keyboard_wait_watching(const int* fds, int count, bool watch_keys, int timeout_ms);
// Reads one key into out (1 byte, or 0 and a scan code). Returns the number
// of bytes (1 or 2), or 0 when no key is waiting.
int keyboard_read(uint8_t out[2]);
// True when keys come from a person at a terminal rather than a script.
bool keyboard_is_interactive();
// True once standard input has reached its end (or the terminal hung up).
bool keyboard_input_ended();

// Puts the script bytes read ahead and not yet taken back into standard
// input when it can seek (a file), so that a child process started now reads
// on where the keys end. From a pipe they cannot be given back: the child
// reads on after them, and they stay the debugger's keys.
void keyboard_give_back_input();

// Decodes the bytes after an ESC of a terminal escape sequence into a scan
// code; 0 for a sequence the editor has no use for. Exposed for tests.
uint8_t decode_escape_sequence(const char* sequence);

// For tests: replace standard input by another descriptor (a pipe) and say
// whether it is to be treated as a terminal. Resets the decoder state.
void keyboard_use_descriptor(int fd, bool interactive);
