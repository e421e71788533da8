// The file search of start-up and BAtch: the name as given, then the name
// behind each directory of the PATH saved at start-up.
#pragma once
#include <cstdio>
#include <string>

FILE* search_file(const char* name, const char* mode, std::string* found = nullptr);
