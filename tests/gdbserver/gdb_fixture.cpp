/*
 * Runs a GDB server session in-process for the tests, with bytes passed in directly and its output
 * decoded into packets and console text. Setup starts the port backend, resets the global state
 * that tests share and loads a small program before the session begins. A request is framed, fed
 * to the session and, if it sets the target running, followed by polling until there is output or
 * the run ends. The register and memory helpers bypass the session, so a test can compare its
 * replies with the target's own state.
 */
#include "tests/gdbserver/gdb_fixture.h"

#include <unistd.h>

#include "commands/control/stub_commands.h"
#include "gdbserver/gdb_breaks.h"
#include "gdbserver/gdb_registers.h"
#include "gdbserver/gdb_run.h"
#include "gdbserver/packets.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/hooks.h"
#include "shell/startup.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

namespace {

// Polls of a running session before a test gives up on its stop.
constexpr int STOP_POLLS = 200000;

}  // namespace

void GdbTest::SetUp() {
  PortBackendConfig config;
  std::string message;
  ASSERT_TRUE(start_port_backend(config, message)) << message;
  ASSERT_EQ(initialise_board_and_units(), 1);
  reset_shell_state();
  console_reset();
  clear_symbol_table();
  reset_run_engine();
  // The hook tables are emptied before the command handlers are installed; the other way round,
  // any hook set by the installation would be lost.
  run_engine_hooks = RunEngineHooks{};
  target_access_hooks = TargetAccessHooks{};
  gdb_event_hooks = GdbEventHooks{};
  hook_install_command_handlers();
  reset_stub_commands();
  force_setting = false;
  gdb_forget_target_description();

  put_words(COUNT_LOOP, {0x7000, 0x7201, 0x5280, 0xD081, 0x4E71, 0x60F8});
  set_reg(REG_SSP, 0x8000);
  set_reg(REG_USP, 0x9000);
  set_reg(REG_PC, COUNT_LOOP);
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, GUARD_PAGE, GUARD_PAGE + 0xFFF, ATTR_NO, failed));
  screen.clear();
  terminal_capture_output(&screen);
  // A pipe takes the keyboard's place: what is written to keys_in[1] is read as keys.
  ASSERT_EQ(pipe(keys_in), 0);
  keyboard_use_descriptor(keys_in[0], false);
  gdb_session_begin(session);
}

void GdbTest::TearDown() {
  gdb_session_finish(session);
  terminal_capture_output(nullptr);
  // A test may close the write end early, provided it then sets keys_in[1] to a negative value.
  if (keys_in[1] >= 0) close(keys_in[1]);
  close(keys_in[0]);
  keyboard_use_descriptor(STDIN_FILENO, false);
}

Exchange GdbTest::feed(const std::string& bytes) {
  gdb_session_take(session, bytes.data(), bytes.size());
  Exchange e;
  // The swap leaves session.output empty, so each Exchange holds only output not yet returned.
  e.raw.swap(session.output);
  static PacketReader reader;
  // The reader is static, so without this reset an unfinished packet from an earlier call would
  // run into this one.
  packet_reader_reset(reader);
  for (char c : e.raw) {
    if (packet_read_byte(reader, static_cast<uint8_t>(c)) != PACKET_READY) continue;
    std::string data(packet_data(reader));
    // Console text comes as 'O' and two hex digits per byte: "O4869" has five characters and gives
    // the two bytes "Hi". The reply "OK" also starts with 'O' and is left out. Console packets
    // stay in e.packets as well.
    if (data.size() > 1 && data[0] == 'O' && data != "OK") {
      std::string text((data.size() - 1) / 2, '\0');
      if (hex_to_bytes(std::string_view(data).substr(1), reinterpret_cast<uint8_t*>(text.data()),
                       text.size())) {
        e.console += text;
      }
    }
    e.packets.push_back(data);
  }
  return e;
}

Exchange GdbTest::ask(const std::string& payload) {
  std::string bytes;
  packet_frame(payload, bytes);
  Exchange e = feed(bytes);
  // A request that leaves the target stopped is already fully answered; otherwise the later output
  // is appended in order of arrival.
  if (!gdb_run.running) return e;
  Exchange stop = wait_stop();
  e.raw += stop.raw;
  e.console += stop.console;
  e.packets.insert(e.packets.end(), stop.packets.begin(), stop.packets.end());
  return e;
}

Exchange GdbTest::wait_stop() {
  // Any output ends the wait, console text included, so the target may still be running
  // afterwards. Running out of polls reports no failure here.
  for (int i = 0; i < STOP_POLLS && gdb_run.running && session.output.empty(); ++i) {
    port_idle(0);
    gdb_session_poll(session);
  }
  return feed("");
}

void GdbTest::put_words(uint32_t address, std::initializer_list<uint16_t> words) {
  std::vector<uint16_t> w(words);
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
  // failure.
  ASSERT_EQ(write_memory(SPACE_SP, address, static_cast<uint32_t>(w.size()), 2, w.data(), true, false),
            w.size());
}

uint32_t GdbTest::reg(uint8_t id) {
  // EXPECT is used because ASSERT needs a void function; the preset value makes a failed read easy
  // to spot.
  uint32_t value = 0xDEADBEEF;
  EXPECT_TRUE(read_register(id, value)) << int(id);
  return value;
}

void GdbTest::set_reg(uint8_t id, uint32_t value) { ASSERT_TRUE(write_register(id, value)) << int(id); }

uint16_t GdbTest::word_at(uint32_t address) {
  uint16_t w = 0;
  EXPECT_EQ(read_memory(SPACE_SP, address, 1, 2, &w, false), 1u);
  return w;
}

std::string GdbTest::monitor(const std::string& line) {
  // GDB sends monitor commands as hex: "reg" becomes "qRcmd,726567". The result is unframed, ready
  // for ask().
  std::string packet = "qRcmd,";
  hex_append_bytes(packet, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  return packet;
}
