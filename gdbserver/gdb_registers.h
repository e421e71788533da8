// The registers as the client sees them: one table, in the client's register
// numbering, serves the "g" reply and the "G" request (every register in
// table order, 8 hex digits each in target byte order), "p" and "P" (one
// register by its number) and the target description that qXfer sends, so
// the three can never disagree.
//
// The layout is that of the m68k core feature the client knows (d0-d7,
// a0-a5, fp, sp, ps, pc) and, on a 68010, a feature of its own with vbr, sfc
// and dfc. Values go through read_register and write_register of the target
// access layer; sp is A7 as the S bit selects, ps the status register.
//
// Nothing here prints. The functions build the reply text: a value, "OK", or
// "Enn" with the error of the access that failed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct GdbRegister {
  const char* name;     // as the target description names it
  uint8_t id;           // the target access layer's register id
  const char* type;     // the description's type of it
  bool only_68010;      // present only when the target CPU is a 68010
  const char* feature;  // the description feature it belongs to
};

// The table, in the client's numbering, ended by an entry with a null name.
extern const GdbRegister gdb_registers[];

// How many registers the target CPU has (the 68000 has no vbr, sfc, dfc).
int gdb_register_count();

// "g": every register, 8 digits each; "xxxxxxxx" for one that cannot be read
// (or "Enn" when none could).
void gdb_read_registers(std::string& reply);
// "G": every register from the text; only those whose value differs from
// the target's are written, in table order (A7 before the status register,
// so a change of the S bit does not move the value written to the other
// stack pointer).
void gdb_write_registers(std::string_view hex, std::string& reply);
// "p n" and "P n=value".
void gdb_read_register(std::string_view args, std::string& reply);
void gdb_write_register(std::string_view args, std::string& reply);

// The registers a stop reply carries, so that the client need not ask for
// them after every step: "n:value;" for fp, sp and pc.
void gdb_append_expedited_registers(std::string& reply);

// The target description of the target CPU (the whole XML text).
const std::string& gdb_target_description();
// Forget the description (the CPU type changed: tests).
void gdb_forget_target_description();
