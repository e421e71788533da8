// Console output: the message path of the shell's own messages, the paged
// text path of command output, characters, colour and clearing the screen.
//
// Everything shown is also copied into the transaction log when one is
// open, as the echo mode decides:
//   ON, OFF  shown and logged (they differ only in the echo of batch lines)
//   KILL     neither shown nor logged
//   LOG      logged only
// Command output may be paused with SPACE and stopped with ESC or Ctrl-T
// while it is written; a listing must stop when console_io returns 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t MESSAGE_BUFFER_SIZE = 512;
constexpr size_t PAGE_BUFFER_SIZE = 512;
constexpr size_t INPUT_LINE_MAX = 128;  // read_input_line answers

// Operation codes of console_io.
enum ConsoleOperation : int16_t {
  CONSOLE_PUT_TEXT = 1,
  CONSOLE_READ_LINE = 2,  // buffer of at least INPUT_LINE_MAX + 1 bytes
  CONSOLE_PUT_CHAR = 3,
  CONSOLE_GET_CHAR = 4,  // buffer of at least 2 bytes
};

// The service of all command handlers. Returns 1 to go on, 0 when the user
// aborted (ESC, Ctrl-T) or a log write failed. Unknown operations return 0.
int16_t console_io(int16_t operation, char* text);
int16_t console_io(int16_t operation, const char* text);  // operations 1 and 3

// Command output: logged, collected in the page buffer and written out, then
// one waiting key is looked at (SPACE pauses, ESC and Ctrl-T stop).
int16_t put_text(const char* text);
// The same with the length known (a text without NUL characters).
int16_t put_text(const char* text, size_t length);
// printf-style put_text.
int16_t put_textf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One character (the first of text).
int16_t put_char(const char* text);

// The message buffer of the shell's own messages.
extern std::string message_buffer;
// Shows the message buffer (and empties it). Returns 0 when the abort flag
// is set afterwards, else 1.
int16_t show_message();
// Formats into the message buffer and shows it.
int16_t show_messagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a prompt: logged and shown as a message is, but without looking at
// the keyboard afterwards, so keys typed ahead of the prompt are kept.
void show_prompt(const char* text);
// Shows the message buffer with "\n" and "\b" (backslash letters) turned into
// a line feed and a bell first.
int16_t show_message_escaped();

// Writes the page buffer to the screen when flag is 1 and the echo mode shows
// output; empties it in any case.
void flush_output(int flag);
// Appends to the page buffer without writing it out.
void append_output(const char* text);
// The text still waiting in the page buffer.
const std::string& pending_output();
// A new line on the screen and in the log.
void new_line();
// Raw screen output, below the echo mode and the log. Tabs are expanded to
// the next multiple of 8 columns.
void put_console_text(const char* text);
void put_console_text(const char* text, size_t length);  // no NUL characters
void put_console_char(char c);
// CLS.
void clear_screen();
// "\x1b[%dm" when the echo mode shows output.
void set_colour(int attribute);

// While set, what the console would write to the screen (put_text,
// messages, put_char, new lines, clearing, colours) is appended to `capture`
// instead, after the echo mode and the log have had their say: the gdb
// server collects a command's output this way. Null: the screen again.
// Returns the capture it replaces, so captures nest.
std::string* console_capture(std::string* capture);

// Resets the buffers (start-up, tests).
void console_reset();
