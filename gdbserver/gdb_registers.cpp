/*
 * Moves register values between the target access layer and the hex text of the client's packets.
 * An entry's index in gdb_registers is the client's register number, so the replies, the requests
 * and the XML all index that one table, bounded by gdb_register_count(), which follows
 * cpu_is_68010 at each call. Values pass through read_value and write_value, which keep the status
 * register to 16 bits although it travels as 8 digits like the rest. The XML is built on demand
 * and cached together with the CPU type it was built for.
 */
#include "gdbserver/gdb_registers.h"

#include <array>
#include <cstring>

#include "gdbserver/gdb_errors.h"
#include "gdbserver/packets.h"
#include "target/board.h"
#include "target/target_access.h"

namespace {

constexpr const char* CORE_FEATURE = "org.gnu.gdb.m68k.core";
constexpr const char* M68010_FEATURE = "org.kev68k.m68010";
constexpr size_t REGISTER_DIGITS = 8;
// The count loop stops at this number and gdb_write_registers sizes its array by it, so it must
// stay above the number of table entries.
constexpr int REGISTER_LIMIT = 32;  // more than the table will ever hold
constexpr uint32_t SR_MASK = 0xFFFF;

// An empty string means not built yet; description_for_68010 has a meaning only while the text is
// not empty.
std::string description;
bool description_for_68010 = false;

constexpr uint8_t data_register(int n) { return static_cast<uint8_t>(REG_D0 + n); }
constexpr uint8_t address_register(int n) { return static_cast<uint8_t>(REG_A0 + n); }

bool read_value(const GdbRegister& r, uint32_t& value) {
  if (!read_register(r.id, value)) return false;
  if (r.id == REG_SR) value &= SR_MASK;
  return true;
}

// The upper half of a status value from the client is dropped: 0x00012700 is written as 0x2700.
bool write_value(const GdbRegister& r, uint32_t value) {
  return write_register(r.id, r.id == REG_SR ? value & SR_MASK : value);
}

void append_register_xml(std::string& xml, const GdbRegister& r, int number) {
  xml += "<reg name=\"";
  xml += r.name;
  xml += "\" bitsize=\"32\" regnum=\"" + std::to_string(number) + "\" type=\"";
  xml += r.type;
  xml += "\"/>\n";
}

std::string make_description() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
      "<architecture>m68k</architecture>\n";
  const char* open = nullptr;
  for (int i = 0; i < gdb_register_count(); ++i) {
    const GdbRegister& r = gdb_registers[i];
    // Compares the pointers, not the text, which works because the entries share the feature
    // constants. The entries of one feature must stand together in the table, or its element would
    // be opened twice.
    if (open != r.feature) {
      if (open) xml += "</feature>\n";
      xml += "<feature name=\"";
      xml += r.feature;
      xml += "\">\n";
      open = r.feature;
    }
    append_register_xml(xml, r, i);
  }
  if (open) xml += "</feature>\n";
  xml += "</target>\n";
  return xml;
}

// "n" of "p n" / "P n=...": a register of the target CPU.
bool take_register_number(std::string_view& args, int& number) {
  uint32_t n = 0;
  // The range is checked before the cast, so a huge number cannot turn into a negative index. On a
  // 68000 the count is 18, so "11" (17, pc) is taken and "12" (18, vbr) is refused.
  if (!hex_take_number(args, n) || n >= static_cast<uint32_t>(gdb_register_count())) return false;
  number = static_cast<int>(n);
  return true;
}

// The first two digits are the most significant byte, whatever the host's byte order: "00002700"
// gives 0x2700.
bool decode_value(std::string_view hex, uint32_t& value) {
  std::array<uint8_t, 4> bytes{};
  if (!hex_to_bytes(hex, bytes.data(), bytes.size())) return false;
  value = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
          static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  return true;
}

}  // namespace

// Moving an entry changes the client's register numbers. The 68010 entries must stay last, since
// the count for a 68000 stops at the first of them.
const GdbRegister gdb_registers[] = {
    {"d0", data_register(0), "int", false, CORE_FEATURE},
    {"d1", data_register(1), "int", false, CORE_FEATURE},
    {"d2", data_register(2), "int", false, CORE_FEATURE},
    {"d3", data_register(3), "int", false, CORE_FEATURE},
    {"d4", data_register(4), "int", false, CORE_FEATURE},
    {"d5", data_register(5), "int", false, CORE_FEATURE},
    {"d6", data_register(6), "int", false, CORE_FEATURE},
    {"d7", data_register(7), "int", false, CORE_FEATURE},
    {"a0", address_register(0), "data_ptr", false, CORE_FEATURE},
    {"a1", address_register(1), "data_ptr", false, CORE_FEATURE},
    {"a2", address_register(2), "data_ptr", false, CORE_FEATURE},
    {"a3", address_register(3), "data_ptr", false, CORE_FEATURE},
    {"a4", address_register(4), "data_ptr", false, CORE_FEATURE},
    {"a5", address_register(5), "data_ptr", false, CORE_FEATURE},
    {"fp", address_register(6), "data_ptr", false, CORE_FEATURE},
    {"sp", REG_A7, "data_ptr", false, CORE_FEATURE},
    {"ps", REG_SR, "int", false, CORE_FEATURE},
    {"pc", REG_PC, "code_ptr", false, CORE_FEATURE},
    {"vbr", REG_VBR, "data_ptr", true, M68010_FEATURE},
    {"sfc", REG_SFC, "int", true, M68010_FEATURE},
    {"dfc", REG_DFC, "int", true, M68010_FEATURE},
    {nullptr, 0, nullptr, false, nullptr},
};

// Gives 18 on a 68000 (d0 to pc) and 21 on a 68010.
int gdb_register_count() {
  int n = 0;
  while (n < REGISTER_LIMIT && gdb_registers[n].name && (cpu_is_68010 || !gdb_registers[n].only_68010)) ++n;
  return n;
}

void gdb_read_registers(std::string& reply) {
  reply.clear();
  bool any = false;
  for (int i = 0; i < gdb_register_count(); ++i) {
    uint32_t value = 0;
    if (read_value(gdb_registers[i], value)) {
      hex_append_u32(reply, value);
      any = true;
    } else {
      // An unreadable register still fills its 8 places, because the client finds each value by
      // its position alone.
      reply.append(REGISTER_DIGITS, 'x');
    }
  }
  if (!any) pending_error_reply(reply);
}

void gdb_write_registers(std::string_view hex, std::string& reply) {
  const int count = gdb_register_count();
  // The text must fit the CPU exactly: 144 digits on a 68000, 168 on a 68010.
  if (hex.size() != static_cast<size_t>(count) * REGISTER_DIGITS) return error_reply(reply, GDB_E_REQUEST);
  std::array<uint32_t, REGISTER_LIMIT> values{};
  // All values are decoded before the first write, so a bad digit near the end leaves every
  // register as it was.
  for (int i = 0; i < count; ++i) {
    if (!decode_value(hex.substr(static_cast<size_t>(i) * REGISTER_DIGITS, REGISTER_DIGITS),
                      values[static_cast<size_t>(i)])) {
      return error_reply(reply, GDB_E_REQUEST);
    }
  }
  for (int i = 0; i < count; ++i) {
    const GdbRegister& r = gdb_registers[i];
    uint32_t now = 0;
    // An access error ends the request here; registers already written keep their new values.
    if (!read_value(r, now)) return pending_error_reply(reply);
    if (now != values[static_cast<size_t>(i)] && !write_value(r, values[static_cast<size_t>(i)])) {
      return pending_error_reply(reply);
    }
  }
  reply = "OK";
}

void gdb_read_register(std::string_view args, std::string& reply) {
  int number = 0;
  if (!take_register_number(args, number) || !args.empty()) return error_reply(reply, GDB_E_REQUEST);
  uint32_t value = 0;
  if (!read_value(gdb_registers[number], value)) return pending_error_reply(reply);
  reply.clear();
  hex_append_u32(reply, value);
}

void gdb_write_register(std::string_view args, std::string& reply) {
  int number = 0;
  uint32_t value = 0;
  if (!take_register_number(args, number) || !take_char(args, '=') || !decode_value(args, value)) {
    return error_reply(reply, GDB_E_REQUEST);
  }
  if (!write_value(gdb_registers[number], value)) return pending_error_reply(reply);
  reply = "OK";
}

// The numbers come from looking the names up in the table, so they follow its order: fp is 0e, sp
// 0f and pc 11, and a PC of 0x1000 is sent as "11:00001000;". A register that cannot be read is
// left out.
void gdb_append_expedited_registers(std::string& reply) {
  static const char* const expedited[] = {"fp", "sp", "pc"};
  for (const char* name : expedited) {
    for (int i = 0; i < gdb_register_count(); ++i) {
      uint32_t value = 0;
      if (std::strcmp(gdb_registers[i].name, name) != 0 || !read_value(gdb_registers[i], value)) continue;
      hex_append_byte(reply, static_cast<uint8_t>(i));
      reply += ':';
      hex_append_u32(reply, value);
      reply += ';';
    }
  }
}

// The reference is to the cached text itself, which a later call replaces after a change of CPU
// type and gdb_forget_target_description empties; take what is needed before either.
const std::string& gdb_target_description() {
  if (description.empty() || description_for_68010 != cpu_is_68010) {
    description = make_description();
    description_for_68010 = cpu_is_68010;
  }
  return description;
}

void gdb_forget_target_description() { description.clear(); }
