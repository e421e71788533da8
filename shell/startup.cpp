#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/logfiles.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

std::string program_name_from(const char* argv0) {
  std::string name = argv0 ? argv0 : "";
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > PROGRAM_NAME_MAX) name.resize(PROGRAM_NAME_MAX);
  return name.empty() ? "KEV" : name;
}

std::string path_from_environment(char** envp) {
  std::string path;
  for (char** e = envp; e && *e; ++e) {
    if (compare_no_case(*e, "PATH=", 5) == 0 && (*e)[5] != '\0') path = *e + 5;
  }
  return path;
}

std::string startup_batch_command(const std::string& file_name) {
  // BAtch takes its file name up to a blank or comma unless it is quoted.
  bool quote = file_name.find_first_of(" \t,") != std::string::npos;
  return quote ? "BAT \"" + file_name + "\"\n" : "BAT " + file_name + "\n";
}

std::string banner_text() {
  return "KEV Symbolic Debug Package\n"
         "Host software for THE MARLIN ICE, 68000/68010 in-circuit emulator, version 2.10\n"
         "\n";
}

namespace {

// What is left to do once the main loop has ended.
void shut_down() {
  hook_release_expanded_memory();
  reset_levels();  // closes any batch file still open
  if (quit_hooks.close_files) quit_hooks.close_files();
  terminal_restore();
}

// A Ctrl-C answered Y: quit_program has closed the journal and the log;
// the command that was interrupted does not go on.
[[noreturn]] void end_program_now() {
  shut_down();
  std::exit(0);
}

}  // namespace

void reset_shell_state() {
  shell = ShellState{};
  reset_levels();
  main_loop_reset();
  console_reset();
  keys_reset();
  line_editor_reset();
  if (log_files.journal) std::fclose(log_files.journal);
  if (log_files.log) std::fclose(log_files.log);
  log_files = LogFiles{};
  host_words = HostWords{};
  reset_command_handlers();
}

int kev_main(int argc, char** argv, char** envp) {
  std::string error;
  // Messages name the program by its base name, as the prompt does.
  std::string base = argc > 0 && argv[0] ? argv[0] : "kev68k";
  size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const char* program = base.c_str();
  if (!parse_options(argc, argv, std::getenv("KEV_BOARD"), kev_options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage_text(program).c_str());
    return 2;
  }
  if (kev_options.help) {
    std::fputs(usage_text(program).c_str(), stdout);
    return 0;
  }

  // The console first: raw keys, signals that restore the terminal.
  terminal_init();
  set_idle_hook(hook_idle);
  key_hooks.end_program = end_program_now;
  kev_options.pace = effective_pace(kev_options, terminal_is_interactive());

  hook_install_command_handlers();
  if (!hook_init_board_and_units()) {
    put_console_text("System fatal error\n");
    terminal_restore();
    return 1;
  }

  shell.program_name = program_name_from(argc > 0 ? argv[0] : nullptr);
  shell.prompt_name = shell.program_name;
  shell.saved_path = path_from_environment(envp);

  show_messagef("%s", banner_text().c_str());
  hook_load_startup_macros(shell.program_name + ".MAC");
  hook_init_expanded_memory();

  if (!kev_options.batch_file.empty()) {
    set_key_definition(STARTUP_KEY_SLOT, startup_batch_command(kev_options.batch_file));
    shell.pending_key = STARTUP_KEY_SLOT;
  }

  if (kev_options.gdb) {
    // The batch file first, then the server; the program ends with it.
    run_started_sources(0);
    int status = 0;
    if (!shell.quit_flag) {
      status = hook_serve_gdb(kev_options.gdb_endpoint);
      quit_program();
    }
    shut_down();
    return status;
  }

  run_main_loop();

  shut_down();
  return hook_exit_status(!kev_options.batch_file.empty() && !terminal_is_interactive());
}
