/*
 * Passes the command line to the converter and exits with its status.
 */
#include "mkload/converter.h"

int main(int argc, char** argv) { return run_mkload(argc, argv); }
