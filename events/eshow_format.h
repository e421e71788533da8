// The text of the ESHOW listing: the header line and the one or two lines of
// each event. Pure text: the pass counter value comes from the caller.
#pragma once
#include <cstdint>
#include <string>

#include "symbols/symbol_entry.h"

// A header stands before the first listed event and again after every
// LISTING_PAGE_EVENTS events.
constexpr int LISTING_PAGE_EVENTS = 22;

// " No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n"
const char* eshow_header();

// The event's line, and its second line when it has an end address other
// than its start (not with don't-care digits), a data range (a high bound
// other than the low one), or a pass count above 1 (`passes_so_far` then at
// column 55). Both lines end in "\n".
std::string eshow_lines(const SymbolEntry& e, uint16_t passes_so_far);

// Whether eshow_lines wants the pass count so far (a pass count above 1).
bool eshow_needs_pass_counter(const SymbolEntry& e);
