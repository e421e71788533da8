// libFuzzer target for key input: the bytes after the first come through a
// pipe as from a terminal (the first byte's low bit set) or from a script,
// and are read key by key with keyboard_read, the way the console reads
// them; the escape sequence decoder also gets the bytes as one sequence.
// Traps when
//   - a key is a 0 byte without a scan code behind it, or the reader hands
//     over more bytes than came in;
//   - from a terminal, a scan code is not one of the keys the editor knows
//     (every escape sequence the decoder does not know must give nothing),
//     or a DEL comes through (it is Backspace);
//   - from a terminal, bytes without an ESC do not come through unchanged,
//     DEL read as Backspace and NUL dropped;
//   - from a terminal, an ESC followed by anything but "[" or "O" is not
//     the ESC key followed by the keys of the rest read on their own;
//   - from a script, a line feed comes through as a key (it is Enter);
//   - the input is not ended once every key is read;
//   - decode_escape_sequence gives a scan code the editor does not know.
// Sources: platform/keyboard.cpp platform/terminal.cpp
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

bool known_scan_code(uint8_t scan) {
  switch (scan) {
    case SCAN_HOME:
    case SCAN_UP:
    case SCAN_LEFT:
    case SCAN_RIGHT:
    case SCAN_END:
    case SCAN_DOWN:
    case SCAN_INSERT:
    case SCAN_DELETE: return true;
    default: return scan >= SCAN_F1 && scan <= SCAN_F10;
  }
}

// All of `bytes` into a pipe whose writing end is then closed, so that the
// reader meets the end of input and never waits for more.
int pipe_holding(const uint8_t* bytes, size_t size) {
  int fds[2];
  if (pipe(fds) != 0) __builtin_trap();
  while (size > 0) {
    const ssize_t n = write(fds[1], bytes, size);
    if (n <= 0) __builtin_trap();
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  close(fds[1]);
  return fds[0];
}

// The keys the console reads from `bytes`, each checked on the way.
std::vector<uint8_t> read_keys(const uint8_t* bytes, size_t count, bool terminal) {
  const int fd = pipe_holding(bytes, count);
  keyboard_use_descriptor(fd, terminal);
  std::vector<uint8_t> keys;
  uint8_t key[2];
  for (int n; (n = keyboard_read(key)) > 0;) {
    if (n == 1) {
      if (key[0] == 0) __builtin_trap();
      if (terminal && key[0] == 0x7F) __builtin_trap();
      if (!terminal && key[0] == '\n') __builtin_trap();
      keys.push_back(key[0]);
    } else {
      if (n != 2 || key[0] != 0) __builtin_trap();
      if (terminal && !known_scan_code(key[1])) __builtin_trap();
      keys.push_back(0);
      keys.push_back(key[1]);
    }
    if (keys.size() > count) __builtin_trap();
  }
  if (!keyboard_input_ended()) __builtin_trap();
  keyboard_use_descriptor(STDIN_FILENO, false);
  close(fd);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A pipe holds 64 KB; longer inputs would block the writer.
  if (size == 0 || size > 4096) return 0;
  const bool terminal = data[0] & 1;
  const uint8_t* bytes = data + 1;
  const size_t count = size - 1;

  const std::string sequence(reinterpret_cast<const char*>(bytes), count);
  const uint8_t decoded = decode_escape_sequence(sequence.c_str());
  if (decoded != 0 && !known_scan_code(decoded)) __builtin_trap();

  const std::vector<uint8_t> keys = read_keys(bytes, count, terminal);
  if (!terminal) return 0;
  if (!std::memchr(bytes, 0x1B, count)) {
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < count; ++i)
      if (bytes[i] != 0) expected.push_back(bytes[i] == 0x7F ? 0x08 : bytes[i]);
    if (keys != expected) __builtin_trap();
  }
  if (count >= 2 && bytes[0] == 0x1B && bytes[1] != '[' && bytes[1] != 'O') {
    std::vector<uint8_t> expected = read_keys(bytes + 1, count - 1, true);
    expected.insert(expected.begin(), 0x1B);
    if (keys != expected) __builtin_trap();
  }
  return 0;
}
