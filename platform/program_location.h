// Where the running program lives, so that files delivered beside it (the
// help file) are found wherever the user starts it from.
#pragma once
#include <string>

// The directory of the program file, without a trailing "/"; empty when the
// system does not say.
std::string program_directory();
