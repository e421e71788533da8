/*
 * Moves text to the terminal along two paths that share the echo mode and the log. Command output
 * is logged, gathered in page_buffer and flushed to the screen; shell messages wait in
 * message_buffer and are cut into pieces, which are logged and shown one by one. Both paths end in
 * screen_write, which chooses between the terminal and a capture string. Tabs are expanded only on
 * the way to the screen, so the log keeps them. A failed log write is reported through the message
 * path itself, which is why logging is suspended during the report.
 */
#include "shell/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"
#include "shell/errors.h"
#include "shell/keys.h"
#include "shell/line_editor.h"
#include "shell/logfiles.h"
#include "shell/state.h"

std::string message_buffer;

namespace {

std::string page_buffer;
std::string* screen_capture = nullptr;

// The screen, or the capture while one is set.
void screen_write(const char* text, size_t length) {
  if (screen_capture) {
    screen_capture->append(text, length);
  } else {
    terminal_write(text, length);
  }
}
// Set while a failed log write is being reported, so that the report itself
// does not try the broken log again (and again).
bool reporting_log_failure = false;

bool shows_output() { return shell.echo_mode == ECHO_ON || shell.echo_mode == ECHO_OFF; }

// Formats twice: the first pass only measures, and it runs on a copy because a va_list that has
// been read cannot be read again. A formatting error and an empty result both give an empty
// string.
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  // The extra byte holds the NUL that vsnprintf writes; for "abc", n is 3, the string is 4 long
  // and is then cut back to 3.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

void report_log_failure() {
  if (reporting_log_failure) return;
  reporting_log_failure = true;
  host_error(HERR_TAG, HERR_FILE_WRITE);
  reporting_log_failure = false;
}

bool log_text(const char* text, size_t length) {
  // Having nothing to do counts as success, so callers stop only for a write that was tried and
  // failed.
  if (!log_open() || reporting_log_failure || length == 0) return true;
  if (write_log(text, length)) return true;
  report_log_failure();
  return false;
}

// Shows one piece of at most MESSAGE_BUFFER_SIZE - 1 characters.
int16_t show_piece(const std::string& piece, bool key_check) {
  if (shell.echo_mode == ECHO_KILL || piece.empty()) return 1;
  log_text(piece.data(), piece.size());  // a failure is reported; the message still shows
  if (shell.echo_mode == ECHO_LOG) return 1;
  put_console_text(piece.c_str());
  if (key_check) output_key_check(false);
  return shell.abort_flag ? 0 : 1;
}

}  // namespace

int16_t put_text(const char* text) { return put_text(text, std::strlen(text)); }

int16_t put_text(const char* text, size_t length) {
  if (shell.echo_mode != ECHO_KILL && length > 0 && log_open()) {
    if (!log_text(text, length)) return 0;
  }
  // A text longer than the page buffer is written out in buffer-sized pieces.
  while (length > 0) {
    // At most 511 characters are held. With an empty buffer, a text of 600 goes in as 511, is
    // flushed, and the other 89 follow.
    size_t room = PAGE_BUFFER_SIZE - 1 - page_buffer.size();
    if (room == 0) {
      // This empties the buffer even when the echo mode hides output, so the loop cannot get
      // stuck.
      flush_output(1);
      continue;
    }
    size_t n = length < room ? length : room;
    page_buffer.append(text, n);
    text += n;
    length -= n;
  }
  flush_output(1);
  return output_key_check(true);
}

int16_t put_textf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return put_text(text.c_str());
}

int16_t put_char(const char* text) {
  // Buffered text must go out first, or the character would overtake it on the screen.
  flush_output(1);
  if (shell.echo_mode == ECHO_KILL) return 1;
  char c = text ? text[0] : '\0';
  if (c != '\0' && !log_text(&c, 1)) return 0;
  if (shows_output()) put_console_char(c);
  return put_char_key_check();
}

int16_t show_message() {
  std::string text;
  // The text is moved to a local string because reporting a log failure inside show_piece refills
  // message_buffer while this loop is still running.
  text.swap(message_buffer);
  int16_t result = 1;
  for (size_t pos = 0; pos < text.size(); pos += MESSAGE_BUFFER_SIZE - 1) {
    result = show_piece(text.substr(pos, MESSAGE_BUFFER_SIZE - 1), true);
    if (!result) break;
  }
  return shell.abort_flag ? 0 : result;
}

int16_t show_messagef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  message_buffer = vformat(format, args);
  va_end(args);
  return show_message();
}

void show_prompt(const char* text) { show_piece(text, false); }

int16_t show_message_escaped() {
  if (shell.echo_mode == ECHO_KILL || message_buffer.empty()) {
    message_buffer.clear();
    return 1;
  }
  std::string out;
  for (size_t i = 0; i < message_buffer.size(); ++i) {
    char c = message_buffer[i];
    // A backslash before any other letter, or at the very end, is kept as it is. The extra ++i in
    // the branches below skips the letter already used.
    if (c == '\\' && i + 1 < message_buffer.size()) {
      char n = message_buffer[i + 1];
      if (n == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (n == 'b') {
        out += '\a';
        ++i;
        continue;
      }
    }
    out += c;
  }
  message_buffer = out;
  return show_message();
}

// Any flag other than 1 discards the waiting text, and so do the echo modes that hide output.
void flush_output(int flag) {
  if (flag == 1 && shows_output() && !page_buffer.empty())
    put_console_text(page_buffer.data(), page_buffer.size());
  page_buffer.clear();
}

// A full buffer is flushed to make room, so only the tail of a long text is still waiting
// afterwards. Nothing is logged here.
void append_output(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    size_t room = PAGE_BUFFER_SIZE - 1 - page_buffer.size();
    if (room == 0) {
      flush_output(1);
      continue;
    }
    size_t n = length < room ? length : room;
    page_buffer.append(text, n);
    text += n;
    length -= n;
  }
}

const std::string& pending_output() { return page_buffer; }

void new_line() {
  screen_write("\n", 1);
  if (!reporting_log_failure) write_log("\n", 1);
}

void put_console_text(const char* text) { put_console_text(text, std::strlen(text)); }

void put_console_text(const char* text, size_t length) {
  // Without a tab the text goes out as it is.
  if (!std::memchr(text, '\t', length)) {
    screen_write(text, length);
    return;
  }
  std::string out;
  size_t column = 0;
  for (const char* p = text; p < text + length; ++p) {
    char c = *p;
    if (c == '\t') {
      // A tab moves to the next stop: at column 2 it adds 6 spaces, at column 8 a full 8.
      size_t spaces = 8 - column % 8;
      out.append(spaces, ' ');
      column += spaces;
    } else if (c == '\n' || c == '\r') {
      out += c;
      column = 0;  // tab stops count from the start of each line
    } else {
      out += c;
      // Control characters such as ESC take no column. The cast keeps bytes from 128 up from
      // looking negative where char is signed.
      if (static_cast<unsigned char>(c) >= 32) ++column;
    }
  }
  screen_write(out.data(), out.size());
}

void put_console_char(char c) { screen_write(&c, 1); }

void clear_screen() {
  static const char clear[] = "\x1b[H\x1b[2J";
  screen_write(clear, sizeof clear - 1);
}

void set_colour(int attribute) {
  if (!shows_output()) return;
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "\x1b[%dm", attribute);
  if (n > 0) screen_write(buf, static_cast<size_t>(n));
}

// The caller keeps ownership of the string, which must live until another call replaces it. Pass
// the returned pointer back to restore the outer capture.
std::string* console_capture(std::string* capture) {
  std::string* was = screen_capture;
  screen_capture = capture;
  return was;
}

int16_t console_io(int16_t operation, char* text) {
  switch (operation) {
    case CONSOLE_PUT_TEXT: return put_text(text ? text : "");
    case CONSOLE_READ_LINE: {
      std::string line;
      int16_t r = read_input_line(line);
      if (text) {
        std::memcpy(text, line.c_str(), line.size() + 1);  // at most INPUT_LINE_MAX characters
      }
      return r;
    }
    case CONSOLE_PUT_CHAR: return put_char(text ? text : "");
    case CONSOLE_GET_CHAR: return get_char(text);
    default: return 0;
  }
}

int16_t console_io(int16_t operation, const char* text) {
  if (operation == CONSOLE_PUT_TEXT) return put_text(text ? text : "");
  if (operation == CONSOLE_PUT_CHAR) return put_char(text ? text : "");
  return 0;
}

void console_reset() {
  message_buffer.clear();
  page_buffer.clear();
  screen_capture = nullptr;
}
