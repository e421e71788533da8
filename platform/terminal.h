// The host terminal: raw keyboard mode, screen output and the signals that
// must never leave the terminal in raw mode.
//
// The debugger reads keys one at a time without echo, so while it runs the
// terminal is in raw mode (no canonical editing, no echo, Ctrl-Z and Ctrl-Y
// delivered as bytes). Ctrl-C stays a signal: it raises the abort question.
// Every way out of the program (normal return, exit(), SIGTERM, SIGHUP and
// the fatal signals) puts the saved terminal settings back.
#pragma once
#include <cstddef>
#include <string>

// Puts standard input into raw mode when it is a terminal and installs the
// signal handlers. Safe to call more than once.
void terminal_init();
// Restores the terminal settings saved by terminal_init (idempotent, also
// safe from a signal handler).
void terminal_restore();
// Re-enters raw mode after terminal_restore (used around a child shell).
void terminal_resume();
// True when standard input is an interactive terminal.
bool terminal_is_interactive();

// Writes bytes to the screen (standard output). On a terminal they are
// written at once. When standard output is a file or a pipe they are
// collected in a buffer of TERMINAL_BUFFER_SIZE bytes and written when it is
// full, or by terminal_flush, which runs before the program waits for a key,
// before anything goes to the standard error stream, before a child process
// starts and at exit, so that a transcript keeps the order things were said.
constexpr size_t TERMINAL_BUFFER_SIZE = 64 * 1024;
void terminal_write(const char* text, size_t length);
void terminal_write(const char* text);
// Writes out what the buffer holds (nothing to do on a terminal).
void terminal_flush();

// The width of the terminal in columns (80 when it cannot be told).
size_t terminal_columns();

// For tests: collect screen output in `capture` instead of writing it
// (null: write to standard output again).
void terminal_capture_output(std::string* capture);

// Ctrl-C: set by the SIGINT handler, taken (and cleared) by the console.
bool terminal_take_interrupt();
// For tests: pretend Ctrl-C was pressed.
void terminal_raise_interrupt();
