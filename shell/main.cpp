/*
 * Passes the process arguments and environment to kev_main and returns its result as the exit
 * status.
 */
#include "shell/startup.h"

int main(int argc, char** argv, char** envp) { return kev_main(argc, argv, envp); }
