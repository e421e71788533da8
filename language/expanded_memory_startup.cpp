// Setting expanded memory up at start-up and giving it back at the end.
#include "language/ems_symbol_storage.h"
#include "language/expanded_memory.h"
#include "platform/ems_manager.h"
#include "shell/console.h"
#include "shell/options.h"
#include "symbols/symbol_table.h"

namespace {

void report_on_console(const char* text) { put_text(text); }

}  // namespace

void start_expanded_memory() {
  ems_hooks.report = report_on_console;
  if (kev_options.ems_pages > 0) emm_install(static_cast<uint16_t>(kev_options.ems_pages));
  if (ems_init() && !set_symbol_storage(ems_symbol_storage())) ems_release();
}

void stop_expanded_memory() {
  if (g_ems.in_use) {
    clear_symbol_table();
    set_symbol_storage(nullptr);
    ems_release();
  }
  emm_remove();
}
