// The host commands that set the symbol display (SYMlen, MODlen, DEFModule,
// DISPlay) and the FOrce setting.
#include <cstring>
#include <string>

#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/tokenizer.h"
#include "symbols/symbol_display.h"
#include "target/commands.h"
#include "target/target_access.h"

namespace {

const char* argument_word() { return host_words.count >= 2 ? host_words.word[1].data() : nullptr; }

// The first blank-separated word of the argument text. The host word list
// drops a "-", so a negative width would arrive there as a positive one.
std::string first_text_word(const char* text) {
  std::string word;
  if (!text) return word;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && word.size() < HOST_WORD_SIZE - 1)
    word += *p++;
  return word;
}

// Runs one of the symbol table's setting cores and shows what it answers.
int16_t run_setting(int16_t (*core)(const char*, std::string&), const char* argument) {
  std::string text;
  if (!core(argument, text)) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  if (!text.empty()) show_messagef("%s", text.c_str());
  return 1;
}

}  // namespace

int16_t symlen_host_command(const char* text) {
  std::string word = first_text_word(text);
  return run_setting(symlen_command, word.empty() ? nullptr : word.c_str());
}

int16_t modlen_host_command(const char* text) {
  std::string word = first_text_word(text);
  return run_setting(modlen_command, word.empty() ? nullptr : word.c_str());
}

int16_t defmodule_host_command(const char*) { return run_setting(defmodule_command, argument_word()); }
int16_t display_host_command(const char*) { return run_setting(display_command, argument_word()); }

int16_t force_host_command(const char*) {
  static const KeywordEntry values[] = {{"ON", 2, 1}, {"OFF", 3, 0}, {nullptr, 0, -1}};
  const char* word = argument_word();
  int16_t on = word ? lookup_keyword(word, values) : -1;
  if (on < 0) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  force_setting = on == 1;
  return 1;
}
