// The register displays of the break report and of STEP, in one place: the
// full display (every register, as REGISTER shows them) and the compact one
// that shows only what changed since the last display.
#pragma once
#include <string>

// Fills `text` with the full (`full` true) or the compact display. False
// with the text empty and the error formatted when a register read failed.
bool format_register_display(std::string& text, bool full);
