// The port-level stand-in of the board used by the target tests.
#include "tests/target/fake_board.h"

#include "platform/port_backend.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/target_access.h"

// Emulates the board behind one global object that the port functions and the tests share. A write
// to 0x131 with bit 1 set marks the next byte written to 0x130 as a command; bytes then collect in
// from_host until maybe_execute finds a whole request, runs it and queues the answer in to_host,
// which reads of 0x130 drain. Memory commands go byte by byte through byte_cycle, which follows
// the map entries loaded through ports 0x141 to 0x144. Call install_fake_board before a test
// touches a port or a knob, because it replaces the whole object.
FakeBoard fake;

namespace {

// Turns a space code into the first index of map_attr and map_block. Codes other than 1, 2 and 5
// share index 3.
int select_of(uint8_t space) {
  switch (space) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    default: return 3;
  }
}

void send(uint8_t byte, bool mark = false) { fake.to_host.emplace_back(byte, mark); }

void send_le(uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) send(static_cast<uint8_t>(value >> (8 * i)));
}

// Does no bounds check, so v must already hold at + bytes elements; maybe_execute checks the
// request length first.
uint32_t get_le(const std::vector<uint8_t>& v, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(v[at + i]) << (8 * i);
  return value;
}

// One byte of a bus cycle by the monitor. Returns the monitor status of the
// cycle (0 done, 1 timeout, 2 missing memory, 3 bus error).
int byte_cycle(uint8_t space, uint32_t address, bool write, uint8_t& data) {
  // Wraps to 24 bits, so 0x1000000 reaches address 0, and keeps the page index below 4096. The
  // default fail_address of 0xFFFFFFFF can't match a masked address, so no cycle is forced to fail
  // until a test sets one.
  address &= 0xFFFFFF;
  if (address == fake.fail_address) return fake.fail_status;
  int sel = select_of(space);
  int page = static_cast<int>(address >> 12);
  uint8_t attr = fake.map_attr[sel][page];
  if (attr == 1) return 3;  // guarded
  if (attr == 3) {
    // The target vector holds 1 MB, so 0x0FFFFF is the last address that answers and 0x100000
    // times out.
    if (!fake.powered || address >= fake.target.size()) return 1;
    if (write)
      fake.target[address] = data;
    else
      data = fake.target[address];
    return 0;
  }
  // Block 1 with address 0x80012 gives 0x1000 + 0x012 = 0x1012. Attributes 0 and 2 both come here,
  // and a write is stored under either.
  uint32_t offset = static_cast<uint32_t>(fake.map_block[sel][page]) * 0x1000 + (address & 0xFFF);
  // The limit is emulation_kb and not the vector's size, so a test can shrink the memory: with 128
  // the limit is 0x20000 and block 32 is the first that is missing.
  if (offset >= static_cast<uint32_t>(fake.emulation_kb) * 1024) {
    // No memory answers: the data bus floats high and a write is lost.
    if (!write) data = 0xFF;
    return write ? 2 : 0;
  }
  if (write)
    fake.emulation[offset] = data;
  else
    data = fake.emulation[offset];
  return 0;
}

// Counts the bytes after the command code, without any write data. A read has space (1), address
// (4) and count (4), which makes 9; a write has two more.
int request_length(uint8_t code) {
  switch (code) {
    case 0x20:
    case 0x22:
    case 0x24: return 9;
    case 0x21:
    case 0x23:
    case 0x25: return 11;
    case 0x40: return 1;
    case 0x41: return 5;
    default: return 0;
  }
}

uint32_t sr_field(uint8_t id, uint32_t sr) {
  switch (id) {
    case 20: return (sr >> 15) & 1;
    case 21: return (sr >> 13) & 1;
    case 22: return (sr >> 8) & 7;
    case 23: return (sr >> 4) & 1;
    case 24: return (sr >> 3) & 1;
    case 25: return (sr >> 2) & 1;
    case 26: return (sr >> 1) & 1;
    case 27: return sr & 1;
    default: return 0;
  }
}

void set_sr_field(uint8_t id, uint32_t value) {
  static const int shift[] = {15, 13, 8, 4, 3, 2, 1, 0};
  // The id must be 20 to 27 or the index leaves the table; the caller checks this. Id 22 is the
  // one field of three bits: with value 5 the mask is 0x700, so 0x2700 becomes 0x2500.
  int s = shift[id - 20];
  uint32_t mask = (id == 22 ? 7u : 1u) << s;
  fake.regs[31] = (fake.regs[31] & ~mask) | ((value << s) & mask);
}

// Runs the monitor once a whole request (and its data) has arrived.
void maybe_execute() {
  const std::vector<uint8_t>& in = fake.from_host;
  uint8_t code = in[0];
  size_t need = 1 + static_cast<size_t>(request_length(code));
  if (in.size() < need) return;
  bool is_write = code == 0x21 || code == 0x23 || code == 0x25;
  // The count sits after the code, the space and the address, and is in bytes whatever the unit
  // size. It is read only now that the fixed part is known to be complete.
  uint32_t count = need > 1 && code >= 0x20 && code <= 0x25 ? get_le(in, 6, 4) : 0;
  // A write also waits for its data: code 0x21 with a count of 4 runs when 12 + 4 = 16 bytes are
  // in.
  if (is_write && in.size() < need + count) return;

  fake.collecting = false;
  ++fake.transactions;
  fake.commands.push_back(code);
  switch (code) {
    case 0x01:
      send(0x01, true);
      // From here tx_ready reports false until a stop pulse, but the queued acknowledgement can
      // still be read.
      fake.running = true;
      fake.run_ack = true;
      ++fake.runs;
      break;
    case 0x02: {
      send(0x02, true);
      send(fake.cpu_type);
      // The text field is a fixed 49 bytes: a shorter string is padded with zeros and a longer one
      // is cut.
      for (int i = 0; i < 49; ++i) send(i < static_cast<int>(fake.firmware.size()) ? fake.firmware[i] : 0);
      break;
    }
    case 0x20:
    case 0x22:
    case 0x24:
    case 0x21:
    case 0x23:
    case 0x25: {
      uint8_t space = in[1];
      uint32_t address = get_le(in, 2, 4);
      int unit = code <= 0x21 ? 1 : code <= 0x23 ? 2 : 4;
      uint32_t next = address;
      int status = 0;
      std::vector<uint8_t> wire;
      // A write takes a full unit from the request on each pass, so its count has to be a multiple
      // of the unit.
      for (uint32_t i = 0; i < count; i += unit) {
        uint8_t bytes[4] = {};
        // Turns the unit into big-endian memory order: wire bytes 34 12 become 12 34, with 12
        // going to the lower address.
        if (is_write)
          for (int b = 0; b < unit; ++b) bytes[unit - 1 - b] = in[need + i + b];  // wire is LSB first
        int unit_status = 0;
        for (int b = 0; b < unit && unit_status == 0; ++b) {
          uint8_t data = bytes[b];
          unit_status = byte_cycle(space, next + b, is_write, data);
          if (!is_write) bytes[b] = data;
        }
        // The byte at index 10 of a write request asks for a read-back; a difference is reported
        // as status 2, like missing memory.
        if (is_write && unit_status == 0 && in[need - 2] == 1) {
          for (int b = 0; b < unit; ++b) {
            uint8_t back = 0;
            byte_cycle(space, next + b, false, back);
            if (back != bytes[b]) unit_status = 2;
          }
        }
        if (!is_write && unit_status == 2) unit_status = 0;
        if (unit_status != 0) {
          status = unit_status;
          break;
        }
        if (!is_write)
          for (int b = 0; b < unit; ++b) wire.push_back(bytes[unit - 1 - b]);
        // Reached only when the whole unit succeeded, so after a failure the answer carries the
        // start address of the failing unit.
        next += unit;
      }
      if (!is_write) {
        // The full count always travels; after a failure the rest is filler.
        wire.resize(count, 0);
        for (uint8_t b : wire) send(b, fake.mark_data);
      }
      send(code, true);
      send(static_cast<uint8_t>(status));
      send_le(next, 4);
      // Port 0x100 shows this flag in bit 0 until a write there takes bit 1 from 0 to 1.
      if (status == 1) fake.timeout_flag = true;
      break;
    }
    case 0x40: {
      uint8_t id = in[1];
      // The special ids must be tested before the plain index: regs has 33 entries, so 20 to 27
      // and 32 would pass the size check too. They are views of regs[31].
      uint32_t value = id >= 20 && id <= 27    ? sr_field(id, fake.regs[31])
                       : id == 32              ? fake.regs[31] & 0xFF
                       : id < fake.regs.size() ? fake.regs[id]
                                               : 0;
      send(0x40, true);
      send_le(value, 4);
      break;
    }
    case 0x41: {
      uint8_t id = in[1];
      uint32_t value = get_le(in, 2, 4);
      if (id >= 20 && id <= 27)
        set_sr_field(id, value);
      else if (id == 32)
        fake.regs[31] = (fake.regs[31] & 0xFF00) | (value & 0xFF);
      else if (id < fake.regs.size())
        fake.regs[id] = value;
      send(0x41, true);
      break;
    }
    default: send(code, true); break;
  }
}

bool tx_ready() {
  if (!fake.answering || fake.running) return false;
  // Counts down only on polls made while the board answers and is not running. With 2, two polls
  // show not ready and the third shows ready.
  if (fake.tx_stall_reads > 0) {
    --fake.tx_stall_reads;
    return false;
  }
  return true;
}

bool rx_visible() {
  if (fake.stall_rx_forever || fake.to_host.empty()) return false;
  // The default of -1 means no limit; at 0 the rest of the answer stays queued but hidden.
  return fake.answer_bytes_left != 0;
}

uint8_t fake_read(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port) {
    case 0x100: value = static_cast<uint8_t>((fake.timeout_flag ? 1 : 0) | (fake.powered ? 2 : 0)); break;
    case 0x101: value = fake.iplstat; break;
    case 0x102: value = fake.pinstat; break;
    case 0x114: value = static_cast<uint8_t>((fake.running ? 0x80 : 0) | (fake.run_ack ? 0x40 : 0)); break;
    case 0x115: value = fake.brkstat; break;
    case 0x131: {
      value = 0;
      if (tx_ready()) value |= 0x01;
      if (rx_visible()) {
        value |= 0x04;
        if (fake.to_host.front().second) value |= 0x02;
      }
      break;
    }
    case 0x130:
      // With nothing to hand out the read gives 0xFF. A limit of -1 is not decremented, so it
      // stays unlimited.
      if (!fake.to_host.empty() && fake.answer_bytes_left != 0) {
        value = fake.to_host.front().first;
        fake.to_host.pop_front();
        if (fake.answer_bytes_left > 0) --fake.answer_bytes_left;
      }
      break;
    default: break;
  }
  if (fake.logging) fake.log.push_back({false, port, value});
  return value;
}

void fake_write(uint16_t port, uint8_t value) {
  if (fake.logging) fake.log.push_back({true, port, value});
  // The table covers ports 0x100 to 0x1CF; the port must lie in that range.
  uint8_t before = fake.latched[port - 0x100];
  fake.latched[port - 0x100] = value;
  switch (port) {
    case 0x100:
      // Raising TOEN clears the timeout flag.
      if ((value & 2) && !(before & 2)) fake.timeout_flag = false;
      break;
    case 0x110:
      // The stop acts on bit 2 going from 1 to 0, and is counted only if a program was running.
      if ((before & 0x04) && !(value & 0x04) && fake.running) {
        fake.running = false;
        fake.run_ack = false;
        ++fake.stop_pulses;
      }
      break;
    case 0x131: fake.next_is_command = (value & 0x02) != 0; break;
    case 0x130:
      if (!fake.answering) break;
      // A command byte starts a new request even if the last one was incomplete, and drops what
      // had been collected. Unmarked bytes outside a request are ignored.
      if (fake.next_is_command) {
        fake.next_is_command = false;
        fake.from_host.assign(1, value);
        fake.collecting = true;
      } else if (fake.collecting) {
        fake.from_host.push_back(value);
      } else {
        break;
      }
      maybe_execute();
      break;
    case 0x141: fake.map_pgl = value; break;
    case 0x142: fake.map_pgh = value; break;
    case 0x143: fake.map_blk = value; break;
    // This write commits the entry, so page, select and block must be loaded first. With 0x141 =
    // 0x80 and 0x142 = 0x21, the page is 0x180 and the select is 2.
    case 0x144: {
      int page = fake.map_pgl | ((fake.map_pgh & 0x0F) << 8);
      int sel = (fake.map_pgh >> 4) & 3;
      fake.map_attr[sel][page] = value & 3;
      fake.map_block[sel][page] = fake.map_blk & 0x7F;
      break;
    }
    default: break;
  }
}

void fake_spin(uint32_t steps) { fake.spin_steps += steps; }

uint16_t fake_attach(std::string&) { return 1; }

const PortBackend fake_backend = {"fake", fake_attach, fake_read, fake_write, fake_spin, nullptr};

}  // namespace

std::vector<PortAccess> FakeBoard::writes_to(uint16_t port) const {
  std::vector<PortAccess> out;
  for (const PortAccess& a : log)
    if (a.write && a.port == port) out.push_back(a);
  return out;
}

int FakeBoard::reads_of(uint16_t port) const {
  int n = 0;
  for (const PortAccess& a : log)
    if (!a.write && a.port == port) ++n;
  return n;
}

void install_fake_board() {
  fake = FakeBoard{};
  // A new FakeBoard has attribute 0 everywhere, which would send the cycles to emulation block 0;
  // attribute 3 makes all pages target memory.
  fake_map_all(3);
  board_reset_state();
  memory_map = MemoryMap{};
  for (uint16_t& e : memory_map.entry) e = 0xFF;  // US in every space
  force_setting = false;
  forget_firmware_text();
  board_hooks.wait_pass = nullptr;
  install_port_backend(&fake_backend);
}

void fake_map_all(uint8_t attribute) {
  for (auto& space : fake.map_attr) space.fill(attribute);
}
