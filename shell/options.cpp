/*
 * Turns the argument list and the KEV_BOARD value into a KevOptions. Defaults are set first, then
 * the environment value, then the arguments from left to right, so a later setting replaces an
 * earlier one. Parsing stops at the first error and leaves its text for the caller to print. A
 * pace left at AUTO is settled afterwards by effective_pace, once the caller knows whether the
 * session is interactive.
 */
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

KevOptions kev_options;

namespace {

bool parse_int(const std::string& text, int low, int high, int& out) {
  if (text.empty()) return false;
  // The digit test refuses the signs and leading blanks that strtol would accept. errno catches
  // numbers too large for a long, and out keeps its old value on failure.
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  errno = 0;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// "[ADDRESS:]PORT" with a decimal port; the address is checked when the
// server starts.
bool valid_gdb_endpoint(const std::string& value) {
  // Split at the last colon, so the address may contain colons itself. A value without a colon is
  // all port, and "host:" fails because the port is empty.
  size_t colon = value.rfind(':');
  std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
  int n = 0;
  return parse_int(port, 0, 65535, n);
}

bool parse_board(const std::string& value, BoardBackend& out) {
  if (value == "sim") {
    out = BOARD_SIM;
  } else if (value == "isa") {
    out = BOARD_ISA;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int16_t parse_options(int argc, char** argv, const char* board_env, KevOptions& options, std::string& error) {
  options = KevOptions{};
  // An empty variable counts as unset. A wrong value is an error even when --board would override
  // it.
  if (board_env && *board_env && !parse_board(board_env, options.board)) {
    error = std::string("KEV_BOARD must be sim or isa, not \"") + board_env + "\"";
    return 0;
  }
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    // After "--" a word beginning with "-" is taken as the batch file name.
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    // A lone "-" is too short to be an option and is taken as a file name.
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (!options.batch_file.empty()) {
        error = "options go before the batch file name: " + arg;
        return 0;
      }
      // Split at the first "=", so "--target=a=b" names the file "a=b". has_value tells "--cpu",
      // reported as an unknown option, from "--cpu=", which gets the message about its values.
      size_t eq = arg.find('=');
      std::string name = arg.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
      bool has_value = eq != std::string::npos;
      if (name == "--help" && !has_value) {
        // Parsing goes on, so a bad option after --help is still reported as an error.
        options.help = true;
      } else if (name == "--board" && has_value) {
        if (!parse_board(value, options.board)) {
          error = "--board must be sim or isa";
          return 0;
        }
      } else if (name == "--cpu" && has_value) {
        if (value == "68000") {
          options.cpu_68010 = false;
        } else if (value == "68010") {
          options.cpu_68010 = true;
        } else {
          error = "--cpu must be 68000 or 68010";
          return 0;
        }
      } else if (name == "--emulation-memory" && has_value) {
        int kb = 0;
        // kb is tested for the step after parse_int has accepted it: 128 passes, 96 leaves a
        // remainder of 32 and is refused, and 0 is allowed.
        if (!parse_int(value, 0, EMULATION_MEMORY_MAX_KB, kb) || kb % EMULATION_MEMORY_STEP_KB != 0) {
          error = "--emulation-memory must be 0 to 512 KB in steps of 64";
          return 0;
        }
        options.emulation_memory_kb = kb;
      } else if (name == "--target" && has_value) {
        if (value.empty()) {
          error = "--target needs a file name";
          return 0;
        }
        options.target_file = value;
      } else if (name == "--ems" && has_value) {
        int pages = 0;
        if (!parse_int(value, 0, EMS_PAGES_MAX, pages)) {
          error = "--ems must be 0 to 2048 pages";
          return 0;
        }
        options.ems_pages = pages;
      } else if (name == "--pace" && has_value) {
        if (value == "realtime") {
          options.pace = PACE_REALTIME;
        } else if (value == "fast") {
          options.pace = PACE_FAST;
        } else {
          error = "--pace must be realtime or fast";
          return 0;
        }
      } else if (name == "--gdb" && has_value) {
        if (!valid_gdb_endpoint(value)) {
          error = "--gdb must be [ADDRESS:]PORT with a port of 0 to 65535";
          return 0;
        }
        // The flag is separate from the text, which is stored unsplit with its port already
        // checked.
        options.gdb = true;
        options.gdb_endpoint = value;
      } else {
        error = "unknown option " + arg;
        return 0;
      }
      continue;
    }
    if (!options.batch_file.empty()) {
      error = "only one batch file name may be given";
      return 0;
    }
    // Refused because an empty batch_file means that none was given, which the two tests above
    // rely on.
    if (arg.empty()) {
      error = "the batch file name is empty";
      return 0;
    }
    options.batch_file = arg;
  }
  return 1;
}

// The limits and defaults are written out here and in the error texts, so they must be changed
// together with the constants and KevOptions.
std::string usage_text(const std::string& program) {
  return "usage: " + program +
         " [options] [batch-file]\n"
         "  --board=sim|isa         port backend: simulated board (default) or ISA ports\n"
         "  --cpu=68000|68010       processor of the simulated board (default 68000)\n"
         "  --emulation-memory=KB   emulation memory, 0 to 512 KB in steps of 64 (default 512)\n"
         "  --target=FILE           target model file (default: powered, 8 MHz, 1 MB RAM at 0)\n"
         "  --ems=PAGES             expanded memory pages of 16 KB (default none)\n"
         "  --pace=realtime|fast    simulated time while idle (default realtime on a terminal,\n"
         "                          fast otherwise)\n"
         "  --gdb=[ADDRESS:]PORT    after the batch file, serve gdb on the port (127.0.0.1 unless\n"
         "                          an address is named; port 0 picks a free one), then end\n"
         "  --help                  this text\n"
         "The board can also be chosen with KEV_BOARD=sim|isa.\n"
         "With standard input not a terminal, the batch file runs to its end and the\n"
         "exit status is the value of its EXIT n, else 1 when an error was shown, else 0.\n";
}

BoardPace effective_pace(const KevOptions& options, bool interactive) {
  // An explicit --pace wins over the kind of terminal.
  if (options.pace != PACE_AUTO) return options.pace;
  return interactive ? PACE_REALTIME : PACE_FAST;
}
