// The isa backend's report when the board's ports cannot be reached: it says
// what the system answered, and asks for root only when root would help.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/port_backend.h"

namespace {

TEST(IsaPortAccess, TheReportQuotesTheSystemsAnswerAndAsksForRootOnlyWhenThatHelps) {
  struct Case {
    int err;
    bool root_helps;
  };
  const Case cases[] = {
      {EPERM, true},    // an unprivileged process
      {ENOSYS, false},  // a kernel (or container) without I/O port access
      {EINVAL, false},  // ports the kernel does not hand out
      {EIO, false},     // anything else
  };
  for (const Case& c : cases) {
    const std::string message = isa_port_access_message(c.err);
    SCOPED_TRACE(message);
    EXPECT_NE(message.find("0x100-0x1CF"), std::string::npos);
    EXPECT_NE(message.find(std::strerror(c.err)), std::string::npos);
    EXPECT_EQ(message.find("root") != std::string::npos, c.root_helps);
  }
}

}  // namespace
