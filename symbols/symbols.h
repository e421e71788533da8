// Everything the rest of the debugger uses of the symbol table.
#pragma once
#include "symbols/symbol_display.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_load.h"
#include "symbols/symbol_match.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_storage.h"
#include "symbols/symbol_table.h"
