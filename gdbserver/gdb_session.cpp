/*
 * Turns the bytes received from the client into handler calls and gathers everything to be sent in
 * the session's output, which the caller sends and clears. The packet reader yields whole packets,
 * find_packet picks the handler from a table, and the handler either fills a reply or returns
 * NO_REPLY. A resumption may leave the client without an answer; gdb_session_poll then sends the
 * stop reply once the program has stopped, with the global gdb_run telling that one is owed. A
 * session runs from gdb_session_begin through repeated take and poll calls to gdb_session_finish.
 * Detach and kill only set the end mark, which the caller looks at after sending the output.
 */
#include "gdbserver/gdb_session.h"

#include <cstring>

#include "gdbserver/gdb_breaks.h"
#include "gdbserver/gdb_memory.h"
#include "gdbserver/gdb_registers.h"
#include "gdbserver/gdb_run.h"
#include "shell/console.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "target/board.h"
#include "target/run_engine.h"

namespace {

// What a handler asks the dispatcher to do with its reply.
enum HandlerResult : int16_t {
  SEND_REPLY = 0,  // send the reply (an empty one too)
  NO_REPLY,        // nothing now: the program runs, or the client does not wait for one
};

using PacketHandler = HandlerResult (*)(GdbSession& s, std::string_view args, std::string& reply);

// A packet name of one character matches every packet that begins with it;
// a name ending in ",", ":" or ";" matches as a prefix; any other name
// matches the whole packet or its part before ":" (qSupported:...).
struct PacketEntry {
  const char* name;
  PacketHandler handler;
};

constexpr const char* TARGET_XML_ANNEX = "target.xml";

// ---- Sending ----

void send_packet(GdbSession& s, std::string_view payload) {
  // The framed packet is kept so that a NAK can have it repeated unchanged; only the newest one is
  // held. The payload must not point into last_packet, which is cleared first.
  s.last_packet.clear();
  packet_frame(payload, s.last_packet);
  s.output += s.last_packet;
}

// ---- Running command lines for the client ----

// Runs a command line with its console output captured.
std::string run_captured(const std::string& line) {
  std::string output;
  // The capture in force before is put back afterwards, so captures can nest and none is left
  // pointing at the local string.
  std::string* outer = console_capture(&output);
  run_command_line(line);
  console_capture(outer);
  return output;
}

void send_run_answer(GdbSession& s, GdbRunOutcome outcome, GdbRunAnswer& answer) {
  // A stub's or ONBREAK entry's command: run, then see whether it started
  // the program again (a stub command GO).
  if (outcome == GDB_RUN_COMMAND) {
    // The line has to run before gdb_after_command, which clears answer.command and then looks at
    // whether the program is running again.
    gdb_send_console(s, run_captured(answer.command));
    outcome = gdb_after_command(answer);
  }
  // Nothing is sent while the program runs: gdb_run.running is still set, so gdb_session_poll
  // comes back here with the outcome of the stop.
  if (outcome == GDB_RUN_GOING) return;
  if (!answer.notice.empty()) gdb_send_console(s, answer.notice);
  send_packet(s, answer.reply);
}

// ---- Queries ----

HandlerResult query_supported(GdbSession&, std::string_view args, std::string& reply) {
  // Each qSupported sets this anew; without "swbreak+" from the client, a stop at its software
  // breakpoint is reported with no reason.
  gdb_run.swbreak = args.find("swbreak+") != std::string_view::npos;
  reply = "PacketSize=";
  hex_append_number(reply, static_cast<uint32_t>(GDB_PACKET_MAX));
  reply += ";qXfer:features:read+;swbreak+;hwbreak+";
  return SEND_REPLY;
}

HandlerResult query_attached(GdbSession&, std::string_view, std::string& reply) {
  reply = "1";  // an existing program: the client detaches rather than kills at its end
  return SEND_REPLY;
}

// qXfer:features:read:ANNEX:OFFSET,LENGTH.
HandlerResult query_features(GdbSession&, std::string_view args, std::string& reply) {
  size_t colon = args.find(':');
  uint32_t offset = 0;
  uint32_t length = 0;
  if (colon == std::string_view::npos) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  std::string_view annex = args.substr(0, colon);
  std::string_view range = args.substr(colon + 1);
  // The range must be used up completely; anything behind the length makes the request malformed.
  if (!take_address_length(range, offset, length) || !range.empty()) {
    error_reply(reply, GDB_E_REQUEST);
  } else if (annex != TARGET_XML_ANNEX) {
    error_reply(reply, GDB_E_STATE);
  } else {
    const std::string& xml = gdb_target_description();
    if (length > GDB_PACKET_MAX / 2) length = GDB_PACKET_MAX / 2;
    // substr throws when the offset lies beyond the end, hence the test; such an offset gets an
    // empty last piece. "m" says that more follows, "l" that this was the last: of 1000
    // characters, 200 from offset 0 go out with "m", the 100 left from offset 900 with "l".
    std::string_view piece = offset < xml.size() ? std::string_view(xml).substr(offset, length) : "";
    reply = offset + piece.size() < xml.size() ? "m" : "l";
    reply += piece;
  }
  return SEND_REPLY;
}

// qRcmd,HEX: "monitor" with one command line of the debugger.
HandlerResult query_monitor(GdbSession& s, std::string_view args, std::string& reply) {
  std::string line(args.size() / 2, '\0');
  // The order matters: an odd digit count and an overlong line are ruled out before anything is
  // decoded into the buffer. "676F" becomes the two characters "go".
  if (args.size() % 2 != 0 || line.size() > COMMAND_LINE_MAX ||
      !hex_to_bytes(args, reinterpret_cast<uint8_t*>(line.data()), line.size()) ||
      line.find('\0') != std::string::npos) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  std::string output = run_captured(line);
  // A run started by a monitor command does not set gdb_run.running, so gdb_session_poll would
  // never handle its stop; it is handled here, also when the program has already stopped by itself
  // and only the handling is pending.
  if (run_is_pending() || is_running()) {
    // The client believes the program stopped: so it is, again.
    if (is_running()) stop_run();
    // A stub's command handed back by poll_break is dropped, not run; only the break report
    // reaches the client, behind the command's own output.
    std::string command;
    std::string report;
    if (poll_break(command, report) && !report.empty()) output += "\n" + report;
  }
  // The text must go out before the "OK", which completes the monitor request for the client.
  gdb_send_console(s, output);
  reply = "OK";
  return SEND_REPLY;
}

// ---- Registers and memory ----

HandlerResult stop_query(GdbSession&, std::string_view, std::string& reply) {
  gdb_stop_query(reply);
  return SEND_REPLY;
}

HandlerResult read_registers(GdbSession&, std::string_view, std::string& reply) {
  gdb_read_registers(reply);
  return SEND_REPLY;
}

HandlerResult write_registers(GdbSession&, std::string_view args, std::string& reply) {
  gdb_write_registers(args, reply);
  return SEND_REPLY;
}

HandlerResult read_one_register(GdbSession&, std::string_view args, std::string& reply) {
  gdb_read_register(args, reply);
  return SEND_REPLY;
}

HandlerResult write_one_register(GdbSession&, std::string_view args, std::string& reply) {
  gdb_write_register(args, reply);
  return SEND_REPLY;
}

HandlerResult read_memory_packet(GdbSession&, std::string_view args, std::string& reply) {
  gdb_read_memory(args, reply);
  return SEND_REPLY;
}

HandlerResult write_memory_packet(GdbSession&, std::string_view args, std::string& reply) {
  gdb_write_memory_hex(args, reply);
  return SEND_REPLY;
}

HandlerResult write_binary_packet(GdbSession&, std::string_view args, std::string& reply) {
  gdb_write_memory_binary(args, reply);
  return SEND_REPLY;
}

// ---- Run control ----

HandlerResult resume(GdbSession& s, bool step, bool has_address, uint32_t address) {
  GdbRunAnswer answer;
  GdbRunOutcome outcome = gdb_resume(step, has_address, address, answer);
  send_run_answer(s, outcome, answer);
  // The answer, if there is one yet, was already queued by send_run_answer; SEND_REPLY would add a
  // second, empty packet.
  return NO_REPLY;
}

// "c [ADDRESS]" and "s [ADDRESS]".
HandlerResult resume_plain(GdbSession& s, std::string_view args, std::string& reply, bool step) {
  // The address is hex: "c1000" continues at 0x1000, while a bare "c" goes on from the current PC.
  uint32_t address = 0;
  if (args.empty()) return resume(s, step, false, 0);
  if (!hex_take_number(args, address) || !args.empty()) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  return resume(s, step, true, address);
}

// "C SIG[;ADDRESS]" and "S SIG[;ADDRESS]": the signal is not delivered (the
// board has none to give the program).
HandlerResult resume_signal(GdbSession& s, std::string_view args, std::string& reply, bool step) {
  // The signal number must be present and readable but is then ignored: "C05;1000" simply
  // continues at 0x1000.
  uint32_t signal = 0;
  uint32_t address = 0;
  if (!hex_take_number(args, signal)) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  if (args.empty()) return resume(s, step, false, 0);
  if (!take_char(args, ';') || !hex_take_number(args, address) || !args.empty()) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  return resume(s, step, true, address);
}

HandlerResult continue_packet(GdbSession& s, std::string_view a, std::string& r) {
  return resume_plain(s, a, r, false);
}
HandlerResult step_packet(GdbSession& s, std::string_view a, std::string& r) {
  return resume_plain(s, a, r, true);
}
HandlerResult continue_signal(GdbSession& s, std::string_view a, std::string& r) {
  return resume_signal(s, a, r, false);
}
HandlerResult step_signal(GdbSession& s, std::string_view a, std::string& r) {
  return resume_signal(s, a, r, true);
}

// The list must name just the actions that vcont takes, since the client chooses from it.
HandlerResult vcont_query(GdbSession&, std::string_view, std::string& reply) {
  reply = "vCont;c;C;s;S";
  return SEND_REPLY;
}

// vCont;ACTION[:THREAD][;ACTION...]: there is one thread, so the first
// action decides.
HandlerResult vcont(GdbSession& s, std::string_view args, std::string& reply) {
  if (args.empty()) {
    error_reply(reply, GDB_E_REQUEST);
    return SEND_REPLY;
  }
  // For "vCont;s:1;c" the arguments are "s:1;c": one step is made, and the thread and the second
  // action are never read. "C" and "S" need a hex signal behind them, or the packet is refused.
  char action = args.front();
  if (action == 'c' || action == 's') return resume(s, action == 's', false, 0);
  uint32_t signal = 0;
  args.remove_prefix(1);
  if ((action == 'C' || action == 'S') && hex_take_number(args, signal))
    return resume(s, action == 'S', false, 0);
  error_reply(reply, GDB_E_REQUEST);
  return SEND_REPLY;
}

// ---- Breakpoints ----

HandlerResult insert_break(GdbSession&, std::string_view args, std::string& reply) {
  gdb_insert_break(args, reply);
  return SEND_REPLY;
}

HandlerResult remove_break(GdbSession&, std::string_view args, std::string& reply) {
  gdb_remove_break(args, reply);
  return SEND_REPLY;
}

// ---- The end, threads ----

HandlerResult detach(GdbSession& s, std::string_view, std::string& reply) {
  // The "OK" still reaches the client, because dispatch queues it after this handler and the
  // server sends the output before it acts on the end mark.
  s.end = GDB_SESSION_DETACHED;
  reply = "OK";
  return SEND_REPLY;
}

HandlerResult kill_packet(GdbSession& s, std::string_view, std::string&) {
  s.end = GDB_SESSION_KILLED;
  return NO_REPLY;  // the client does not wait for an answer
}

// Ends the session like "k", but this request is answered.
HandlerResult vkill(GdbSession& s, std::string_view, std::string& reply) {
  s.end = GDB_SESSION_KILLED;
  reply = "OK";
  return SEND_REPLY;
}

// Hg, Hc and T: there is one thread, whatever its number.
HandlerResult thread_ok(GdbSession&, std::string_view, std::string& reply) {
  reply = "OK";
  return SEND_REPLY;
}

// The first match wins, so a longer name beginning with a listed single letter has to stand before
// that letter. The null name ends the search.
const PacketEntry gdb_packets[] = {
    {"qSupported", query_supported},
    {"qAttached", query_attached},
    {"qXfer:features:read:", query_features},
    {"qRcmd,", query_monitor},
    {"vCont?", vcont_query},
    {"vCont;", vcont},
    {"vKill;", vkill},
    {"?", stop_query},
    {"g", read_registers},
    {"G", write_registers},
    {"p", read_one_register},
    {"P", write_one_register},
    {"m", read_memory_packet},
    {"M", write_memory_packet},
    {"X", write_binary_packet},
    {"c", continue_packet},
    {"s", step_packet},
    {"C", continue_signal},
    {"S", step_signal},
    {"Z", insert_break},
    {"z", remove_break},
    {"D", detach},
    {"k", kill_packet},
    {"H", thread_ok},
    {"T", thread_ok},
    {nullptr, nullptr},
};

// The entry of the packet and the arguments behind its name, or null.
const PacketEntry* find_packet(std::string_view packet, std::string_view& args) {
  for (const PacketEntry* e = gdb_packets; e->name; ++e) {
    const size_t n = std::strlen(e->name);
    // substr shortens itself to what the packet holds, so a packet shorter than the name, even an
    // empty one, just fails to match.
    if (packet.substr(0, n) != e->name) continue;
    const char last = e->name[n - 1];
    const bool prefix = n == 1 || last == ',' || last == ':' || last == ';';
    if (!prefix && packet.size() > n && packet[n] != ':') continue;
    args = packet.substr(n);
    // "qSupported:swbreak+" leaves "swbreak+" as the arguments; for names that match as a prefix,
    // nothing more is cut off.
    if (!prefix && !args.empty()) args.remove_prefix(1);  // the ":" after a whole name
    return e;
  }
  return nullptr;
}

void dispatch(GdbSession& s, std::string_view packet) {
  // Unknown packets are counted too.
  ++s.packets;
  std::string reply;
  std::string_view args;
  const PacketEntry* e = find_packet(packet, args);
  if (!e) {
    send_packet(s, "");  // unknown: the empty reply
    return;
  }
  if (e->handler(s, args, reply) == SEND_REPLY) send_packet(s, reply);
}

// For a packet that is too long or malformed: it is acknowledged and answered with an error,
// because a NAK would only make the client send the same packet again.
void refuse(GdbSession& s) {
  ++s.refused;
  s.output += static_cast<char>(PACKET_ACK_BYTE);
  std::string reply;
  error_reply(reply, GDB_E_REQUEST);
  send_packet(s, reply);
}

void take_byte(GdbSession& s, uint8_t byte) {
  switch (packet_read_byte(s.reader, byte)) {
    case PACKET_READY:
      // The acknowledgement is queued before the handler runs, so it precedes the reply and any
      // console text.
      s.output += static_cast<char>(PACKET_ACK_BYTE);
      dispatch(s, packet_data(s.reader));
      break;
    case PACKET_BAD_CHECKSUM:
    case PACKET_CUT_SHORT:
      ++s.refused;
      // Nothing is dispatched for a damaged packet; the NAK asks the client to repeat it.
      s.output += static_cast<char>(PACKET_NAK_BYTE);
      break;
    case PACKET_OVERSIZED:
    case PACKET_MALFORMED: refuse(s); break;
    // Empty until a first packet has been sent, and then nothing is repeated.
    case PACKET_NAK: s.output += s.last_packet; break;
    // This only stops the program; the stop reply follows from gdb_session_poll. With no run under
    // way, the byte has no effect.
    case PACKET_INTERRUPT: gdb_interrupt(); break;
    case PACKET_ACK:
    case PACKET_PENDING: break;
  }
}

}  // namespace

void gdb_session_begin(GdbSession& s) {
  packet_reader_reset(s.reader);
  s.output.clear();
  s.last_packet.clear();
  s.end = GDB_SESSION_OPEN;
  s.packets = 0;
  s.refused = 0;
  // This clears the state, including the previous client's swbreak choice and last stop reply, but
  // stops nothing; the server therefore calls gdb_run_end before it begins a session.
  gdb_run_reset();
}

// A packet may be spread over several calls, since the reader keeps its state in the session.
// Bytes that follow a detach or kill are dropped.
void gdb_session_take(GdbSession& s, const char* bytes, size_t count) {
  for (size_t i = 0; i < count && s.end == GDB_SESSION_OPEN; ++i)
    take_byte(s, static_cast<uint8_t>(bytes[i]));
}

void gdb_session_poll(GdbSession& s) {
  // Without this test, gdb_poll_run would return GDB_RUN_STOPPED with an empty reply, and each
  // pass would send the client an empty packet it never asked for.
  if (!gdb_run.running) return;
  GdbRunAnswer answer;
  GdbRunOutcome outcome = gdb_poll_run(answer);
  send_run_answer(s, outcome, answer);
}

// The program is stopped and the stub opcodes are taken out before the client's breakpoints are
// removed. The server calls this even when no client ever connected.
void gdb_session_finish(GdbSession&) {
  gdb_run_end();
  gdb_remove_all_breaks();
}

void gdb_send_console(GdbSession& s, const std::string& text) {
  // Each packet carries "O" and two digits for each byte, so the payload has 1 + 2n characters;
  // the last piece may be shorter, and an empty text sends nothing.
  for (size_t at = 0; at < text.size(); at += GDB_CONSOLE_CHUNK) {
    std::string payload = "O";
    size_t n = text.size() - at < GDB_CONSOLE_CHUNK ? text.size() - at : GDB_CONSOLE_CHUNK;
    hex_append_bytes(payload, reinterpret_cast<const uint8_t*>(text.data() + at), n);
    send_packet(s, payload);
  }
}
