/*
 * Both functions look for a "." only behind the last separator, so "../job" gets the extension
 * added and stays whole as a prompt name.
 */
#include "language/file_names.h"

std::string with_default_extension(const std::string& name, const char* extension) {
  size_t last = name.find_last_of("/\\");
  size_t start = last == std::string::npos ? 0 : last + 1;
  if (name.find('.', start) != std::string::npos) return name;
  return name + extension;
}

std::string batch_prompt_name(const std::string& name) {
  size_t last = name.find_last_of("/\\");
  size_t dot = name.find('.', last == std::string::npos ? 0 : last + 1);
  return dot == std::string::npos ? name : name.substr(0, dot);
}
