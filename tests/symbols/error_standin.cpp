/*
 * Both format_error overloads overwrite one shared record and return 0, so last_error() shows just
 * the latest call until a reset.
 */
#include "tests/symbols/error_standin.h"

#include "shell/errors.h"

namespace {
RecordedError recorded;
}

const RecordedError& last_error() { return recorded; }
void reset_last_error() { recorded = RecordedError{}; }

int16_t format_error(int16_t code) {
  recorded = RecordedError{code, ""};
  return 0;
}

int16_t format_error(int16_t code, const char* name) {
  recorded = RecordedError{code, name ? name : ""};
  return 0;
}
