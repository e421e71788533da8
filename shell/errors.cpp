/*
 * Turns error codes into message lines and counts the reports. Target errors take two steps:
 * formatting writes the text into the one buffer in err and marks it pending, and reporting prints
 * it with the "EMU : " prefix. A second error formatted before the first is printed replaces it.
 * Host and control errors bypass that buffer and are shown at once. All of them flush the page
 * buffer first, so waiting command output comes out ahead of the message.
 */
#include "shell/errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/address.h"
#include "shell/console.h"
#include "shell/state.h"

namespace {

constexpr size_t ERROR_BUFFER_SIZE = 512;

// Printing clears only pending; the text and code stay until the next format call, and shown stays
// set until clear_error_shown.
struct ErrorState {
  char buffer[ERROR_BUFFER_SIZE] = "";
  bool pending = false;
  bool shown = false;
  uint32_t failures = 0;  // error messages shown since start-up
  int16_t code = 0;       // of the message formatted last
};
ErrorState err;

// Indexed by ControlError, so the order must follow that enum. Its codes begin at 2, which leaves
// the first two entries null.
const char* const control_error_texts[] = {
    nullptr,         nullptr,           "Nest",          "Unknown item",
    "Nest overflow", "Label not found", "Label maximum", "Batch file read error",
};

// For codes that take names or an address alone, the text is used as a format string, so its
// placeholders must match the shape that shape_of returns. Texts for an address with a space have
// no full stop or line feed, because format_any adds " at ", the address and the ending.
struct CodeText {
  int16_t code;
  const char* text;
};

// Messages with no argument or with one name ("%s").
const CodeText code_texts[] = {
    {ERR_UNKNOWN_COMMAND, "What ?!? - Unknown command  \"%s\".\n"},
    {ERR_QUALIFIER, "Qualifier \"%s\" is incorrect - Check syntax.\n"},
    {ERR_SYNTAX, "Syntax error - Re-enter command.\n"},
    {ERR_NO_PARAMETER, "No such parameter \"%s\" - Check syntax.\n"},
    {ERR_NO_SYMBOL, "I can't find the symbol \"%s\" - Check spelling.\n"},
    {ERR_GREATER, "Parameter error. \"%s\" is greater than \"%s\" - Swap or revise.\n"},
    {ERR_LESS, "Parameter error. \"%s\" is less than \"%s\" - Swap or revise.\n"},
    {ERR_NO_EVENT, "Event is not defined - Use EVENT command first.\n"},
    {ERR_WILDCARD, "You cannot use a wild card with this command - Be specific.\n"},
    {ERR_NOT_EVENT, "\"%s\" is not an event - Re-enter or define first.\n"},
    {ERR_SYMBOL_CHARACTER, "Illegal character used in symbol name - Restate.\n"},
    {ERR_NOT_FUNCTION, "\"%s\" is not a function.\n"},
    {ERR_BAD_PARAMETER, "No such parameter \"%s\" - Check syntax.\n"},
    {ERR_NO_TARGET_POWER, "Target fault - Check power to target.\n"},
    {ERR_RUNNING, "Emulation in progress - Type \"STOP\" first.\n"},
    {ERR_EVENT_RANGE, "Out of event address range \"%s\".\n"},
    {ERR_EVENT_LIMIT, "Reached maximum definitions on this event - Redefine that event point.\n"},
    {ERR_EXTERNAL_BUSY, "External input in progress - Wait a bit.\n"},
    {ERR_DUPLICATE_ADDRESS, "Event or symbol \"%s\" references a duplicate address.\n"},
    {ERR_CHECKSUM, "Check sum error in object file.\n"},
    {ERR_EMULATION_EXCEEDED, "Emulation memory exceeded at %06lX - Remap remainder to Target.\n"},
    {ERR_TABLE_FULL, "Event table is full - not enough host memory.\n"},
    {ERR_INPUT, "Input error.\n"},
    {ERR_ILLEGAL_RECORD, "Illegal record in object file.\n"},
    {ERR_ILLEGAL_ADDRESS, "Illegal address in object file.\n"},
    {ERR_DOWNLOAD, "Error in downloading object record.\n"},
    {ERR_TARGET_FAULT, "Target fault - Check interface or power.\n"},
    {ERR_VERIFY, "Memory verification error"},
    {ERR_TIMEOUT, "Memory timeout error"},
    {ERR_GUARDED, "Memory guarded access error"},
    {ERR_ACCESS_FAILURE, "Target memory access failure"},
    {ERR_STACK, "User program stack pointer error.\n"},
    {ERR_PC, "User program 'PC' error.\n"},
    {ERR_NO_EMULATION, "There's no emulation memory assigned"},
    {ERR_ILLEGAL_ACCESS, "An illegal memory access was attempted"},
    {ERR_BUS, "A memory bus error occured"},
    {ERR_NO_STUB_MEMORY, "No STUB memory available.\n"},
    {ERR_NO_STUB, "I can't find that STUB - Redirect me.\n"},
    {ERR_STUB_PLACE, "I can't place a STUB at that location!.\n"},
    {ERR_ONBREAK_LIMIT, "Exceeded maximum number of \"ONBREAK\" definitions allowed.\n"},
    {ERR_NO_ONBREAK, "I can't find that \"ONBREAK\"!\n"},
    {ERR_NOT_COVERAGE, "\"%s\" is not allocated as \"COVERAGE\" memory.\n"},
    {ERR_COVERAGE_RANGE, "\"%s\" is out of the \"COVERAGE\" address range.\n"},
    {ERR_COVERAGE_BUSY, "Coverage status busy \"%s\".\n"},
    {ERR_COVERAGE_DONT_CARE, "\"%s\" can't be a don't care address!\n"},
    {ERR_COVERAGE_FULL, "No more \"COVERAGE\" memory available for \"%s\".\n"},
    {ERR_NO_MEMORY, "Not enough memory in your computer.\n"},
    {ERR_FILE_OPEN, "Unable to open file - Check file name,mode,etc.\n"},
    {ERR_FILE_CLOSE, "Unable to close file - Check file number.\n"},
    {ERR_FILE_WRITE, "Unable to write to file - Check file number,mode,etc.\n"},
    {ERR_FILE_READ, "Unable to read to file - Check file number,mode,ect.\n"},
};

// Stands in for any code without a table entry, such as ERR_INTERNAL.
const char* const fatal_text = "Fatal system error - MAJOR PROBLEM!!!\n";

// Texts of the host error kinds; index 1 is the program tag.
const char* const host_error_texts[] = {
    "",          "KEV",        "Command parameter", "Command",        "File open",       "File close",
    "File read", "File write", "Not enough memory", "Help not found", "Macro not found", "Size Over",
};

// Says which arguments a message takes, and so which snprintf call in format_any builds it.
enum class Shape { None, Name, TwoNames, Address, AddressSpace, Fatal };

// Codes with arguments are listed in the switch, and other codes found in the table take none. A
// new code with an argument needs both entries: with only the table entry its "%s" would be
// printed literally, and with only the case its text would be the fatal one.
Shape shape_of(int16_t code) {
  switch (code) {
    case -2:
    case -3:
    case -5:
    case -6:
    case -11:
    case -13:
    case -14:
    case -29:
    case -32:
    case -65:
    case -66:
    case -67:
    case -68:
    case -69: return Shape::Name;
    case -7:
    case -8: return Shape::TwoNames;
    case -34: return Shape::Address;
    case -50:
    case -51:
    case -52:
    case -53:
    case -57:
    case -58:
    case -59: return Shape::AddressSpace;
    default: break;
  }
  for (const CodeText& c : code_texts) {
    if (c.code == code) return Shape::None;
  }
  return Shape::Fatal;
}

const char* text_of(int16_t code) {
  for (const CodeText& c : code_texts) {
    if (c.code == code) return c.text;
  }
  return fatal_text;
}

// Handing printf a null pointer for "%s" is undefined, so a missing name becomes an empty text.
const char* safe(const char* s) { return s ? s : ""; }

// Formats whatever the code takes; arguments it does not take are ignored,
// and a code called with fewer arguments than it takes gets empty texts.
int16_t format_any(int16_t code, const char* name1, const char* name2, uint32_t address, uint16_t space) {
  err.pending = true;
  err.code = code;
  // An emptied buffer still counts as pending: pending_error_code then answers -100, and a report
  // prints the prefix alone.
  if (code == ERR_EMPTY) {
    err.buffer[0] = '\0';
    return 0;
  }
  const Shape shape = shape_of(code);
  const char* text = text_of(code);
  switch (shape) {
    case Shape::None: std::snprintf(err.buffer, sizeof err.buffer, "%s", text); break;
    case Shape::Fatal: std::snprintf(err.buffer, sizeof err.buffer, "%s", fatal_text); break;
    case Shape::Name:
      // For these two codes "*" means that no single name was given, so a fixed sentence replaces
      // the quoted name.
      if ((code == ERR_NO_SYMBOL || code == ERR_NOT_COVERAGE) && name1 && std::strcmp(name1, "*") == 0) {
        std::snprintf(err.buffer, sizeof err.buffer, "%s",
                      code == ERR_NO_SYMBOL ? "I can't find that symbol.\n"
                                            : "I don't have any \"COVERAGE\" memory allocated!\n");
      } else {
        // A name too long for the buffer is cut by snprintf, which also loses the closing words
        // and the line feed.
        std::snprintf(err.buffer, sizeof err.buffer, text, safe(name1));
      }
      break;
    case Shape::TwoNames: std::snprintf(err.buffer, sizeof err.buffer, text, safe(name1), safe(name2)); break;
    case Shape::Address:
      // The cast matches the "%06lX" in the text, since uint32_t need not be unsigned long.
      // Address 0x1000 is shown as 001000.
      std::snprintf(err.buffer, sizeof err.buffer, text, static_cast<unsigned long>(address));
      break;
    case Shape::AddressSpace: {
      char where[16];
      // The longest result is 3 prefix characters, 6 digits and the NUL, 10 bytes in all.
      // ERR_TIMEOUT at 0x1234 in SPACE_SD gives "Memory timeout error at SD:001234."
      format_address(where, sizeof where, address, space);
      std::snprintf(err.buffer, sizeof err.buffer, "%s at %s.\n", text, where);
      break;
    }
  }
  return 0;
}

// With nothing pending it prints the bare prefix. The failure is counted even when the echo mode
// hides the message, and the constant 0 lets a handler return the result directly as its own
// failure.
int16_t print_pending() {
  flush_output(1);
  show_messagef("EMU : %s", err.pending ? err.buffer : "");
  err.pending = false;
  err.shown = true;
  ++err.failures;
  return 0;
}

}  // namespace

int16_t format_error(int16_t code) { return format_any(code, nullptr, nullptr, 0, 0); }
int16_t format_error(int16_t code, const char* name) { return format_any(code, name, nullptr, 0, 0); }
int16_t format_error(int16_t code, const char* name1, const char* name2) {
  return format_any(code, name1, name2, 0, 0);
}
int16_t format_error_address(int16_t code, uint32_t address) {
  // Space 0 has no prefix, so a code that expects a space shows only the six digits.
  return format_any(code, nullptr, nullptr, address, 0);
}
int16_t format_error_address(int16_t code, uint32_t address, uint16_t space) {
  return format_any(code, nullptr, nullptr, address, space);
}

int16_t report_error(int16_t code) {
  // Code 0 leaves the buffer alone, so a message formatted earlier by a lower-level call is the
  // one printed.
  if (code != 0) format_error(code);
  return print_pending();
}
int16_t report_error(int16_t code, const char* name) {
  if (code != 0) format_error(code, name);
  return print_pending();
}
int16_t report_error(int16_t code, const char* name1, const char* name2) {
  if (code != 0) format_error(code, name1, name2);
  return print_pending();
}
int16_t report_error_address(int16_t code, uint32_t address) {
  if (code != 0) format_error_address(code, address);
  return print_pending();
}
int16_t report_error_address(int16_t code, uint32_t address, uint16_t space) {
  if (code != 0) format_error_address(code, address, space);
  return print_pending();
}

// A tag outside 1 to 11 falls back to "KEV" and a kind outside that range to an empty text. Tag 1
// with kind 7 prints "KEV : File write error." The pending target error and the shown flag are not
// touched.
int16_t host_error(int16_t tag, int16_t kind) {
  const int16_t count = static_cast<int16_t>(sizeof host_error_texts / sizeof host_error_texts[0]);
  const char* first = (tag >= 1 && tag < count) ? host_error_texts[tag] : host_error_texts[1];
  const char* second = (kind >= 1 && kind < count) ? host_error_texts[kind] : "";
  flush_output(1);
  show_messagef("%s : %s error.\n", first, second);
  ++err.failures;
  return shell.abort_flag ? 0 : 1;
}

int16_t control_error(int16_t code) {
  const int16_t count = static_cast<int16_t>(sizeof control_error_texts / sizeof control_error_texts[0]);
  // Codes 2 to 7 have texts; the lower bound also keeps the null entries away from "%s". Code 9,
  // for example, prints "Unknown item".
  const char* text = (code >= CTRL_NEST && code < count) ? control_error_texts[code] : "Unknown item";
  flush_output(1);
  show_messagef("CTRL : %s error.\n", text);
  ++err.failures;
  return shell.abort_flag ? 0 : 1;
}

// Counts as a failure like the numbered errors, so it does not suit purely informative messages.
int16_t host_message(const char* text1, const char* text2) {
  flush_output(1);
  show_messagef("KEV : %s %s\n", safe(text1), safe(text2));
  ++err.failures;
  return shell.abort_flag ? 0 : 1;
}

uint32_t failures_shown() { return err.failures; }
void note_failure_shown() { ++err.failures; }
void reset_failures_shown() { err.failures = 0; }

// Points into the shared buffer, so the next format call changes the text under the caller. After
// printing, the old text can still be read here.
const char* error_text() { return err.buffer; }
bool error_pending() { return err.pending; }
int16_t pending_error_code() { return err.pending ? err.code : 0; }
bool error_shown() { return err.shown; }
// Nothing else resets this flag, so it must be called before a target command for error_shown to
// describe that command alone.
void clear_error_shown() { err.shown = false; }
