// The host commands that set the symbol display (SYMlen, MODlen, DEFModule,
// DISPlay) and the FOrce setting, and the installation of every handler of
// the target interface.
#include <cstring>
#include <string>

#include "shell/console.h"
#include "shell/dispatch.h"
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

void install_target_interface_commands() {
  install_target_handler(ICE_MAP, map_command);
  install_target_handler(ICE_CLOCK, clock_command);
  install_target_handler(ICE_CLOCK_RAW, clock_raw_command);
  install_target_handler(ICE_EMSELECT, emselect_command);
  install_target_handler(ICE_EMSELECT_RAW, emselect_raw_command);
  install_target_handler(ICE_PIN, pin_command);
  install_target_handler(ICE_PIN_RAW, pin_raw_command);
  install_target_handler(ICE_IDENTIFICATION, identification_command);
  install_target_handler(ICE_IODIRECT_RAW, iodirect_command);
  install_host_handler(HOST_SYMLEN, symlen_host_command);
  install_host_handler(HOST_MODLEN, modlen_host_command);
  install_host_handler(HOST_DEFMODULE, defmodule_host_command);
  install_host_handler(HOST_DISPLAY, display_host_command);
  install_host_handler(HOST_FORCE, force_host_command);
}
