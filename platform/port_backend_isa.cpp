// The isa backend: a real board in the ISA I/O space, on Linux x86 only.
// Port access needs the I/O permission bits for 0x100-0x1CF, which ioperm
// grants only to a privileged process, and only where the kernel offers them.
#include "platform/port_backend.h"

#include <cerrno>
#include <cstring>

std::string isa_port_access_message(int err) {
  std::string message =
      std::string("cannot reach I/O ports 0x100-0x1CF: ioperm says \"") + std::strerror(err) + "\"";
  // Only a missing privilege is cured by running as root.
  if (err == EPERM) message += "; the isa board backend must run as root (or with CAP_SYS_RAWIO)";
  if (err == ENOSYS) message += "; this kernel gives no access to I/O ports";
  return message;
}

#ifdef KEV_HAVE_ISA_BACKEND
#include <sys/io.h>

#include <chrono>

namespace {

constexpr unsigned long FIRST_PORT = 0x100;
constexpr unsigned long PORT_COUNT = 0xD0;  // 0x100..0x1CF

uint16_t isa_attach(std::string& message) {
  if (ioperm(FIRST_PORT, PORT_COUNT, 1) != 0) {
    message = isa_port_access_message(errno);
    return 0;
  }
  return 1;
}

uint8_t isa_read(uint16_t port) { return inb(port); }
void isa_write(uint16_t port, uint8_t value) { outb(value, port); }

// The real board needs its reset and settle times; a pass of the counting
// loop is held for one microsecond of wall-clock time (a busy wait, as the
// hardware protocol expects, never a sleep that yields).
void isa_spin(uint32_t steps) {
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(steps);
  while (std::chrono::steady_clock::now() < until) {}
}

void isa_idle(uint64_t) {}

}  // namespace

const PortBackend port_backend_isa = {"isa", isa_attach, isa_read, isa_write, isa_spin, isa_idle};
#endif
