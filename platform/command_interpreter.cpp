#include "platform/command_interpreter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/terminal.h"

std::string command_interpreter_path() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "/bin/sh";
}

int run_command_interpreter(const char* command, std::string* reason) {
  std::string shell = command_interpreter_path();
  // A pipe tells the parent whether exec failed and why.
  int report[2];
  if (pipe(report) != 0) {
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  terminal_flush();            // the child writes to the same screen
  keyboard_give_back_input();  // and reads the same script
  terminal_restore();
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    terminal_resume();
    if (reason) *reason = std::strerror(err);
    return -1;
  }
  if (pid == 0) {
    close(report[0]);
    signal(SIGINT, SIG_DFL);
    if (command) {
      execl(shell.c_str(), shell.c_str(), "-c", command, static_cast<char*>(nullptr));
    } else {
      execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    }
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  int exec_error = 0;
  ssize_t n = read(report[0], &exec_error, sizeof exec_error);
  close(report[0]);
  // A Ctrl-C typed for the interpreter was meant for it, not for us.
  terminal_take_interrupt();
  terminal_resume();
  if (n == static_cast<ssize_t>(sizeof exec_error)) {
    if (reason) *reason = std::strerror(exec_error);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
