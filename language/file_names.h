// File names of the command language's files: batch files (".cmd") and
// macro files (".mac"). Directories may be written with "/" or "\".
#pragma once
#include <string>

// The name with `extension` (".cmd") behind it when the part after the last
// "/" or "\" holds no ".".
std::string with_default_extension(const std::string& name, const char* extension);
// The prompt name of a batch file: the name cut at the first "." of its
// last part (the directories stay, so "./job.cmd" gives "./job").
std::string batch_prompt_name(const std::string& name);
