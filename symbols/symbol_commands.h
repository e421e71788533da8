// The symbol table's own target command, $$ESHOW (the display settings SYMlen,
// MODlen, DEFModule and DISPlay are installed with the target interface's
// setting commands). It lives in kevcore, since it prints through the console.
#pragma once
#include <cstdint>

int16_t raw_eshow_command(int16_t count, char** words);

// Installs the handler above in the command table, and attaches the symbol
// table to the expression parser's symbol terms.
void install_symbol_commands();
