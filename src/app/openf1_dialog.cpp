/*
 * Builds the OpenF1 service from the preferred address, an unset one passing as empty text, and
 * raises the dialog's flag.
 */
#include "app/openf1_dialog.h"

namespace vexo {

OpenF1Service openf1_service_of(const AppState& state) {
  return openf1_service(state.prefs.openf1_api_base.value_or(std::string()));
}
void open_openf1_dialog(AppState& state) { state.dialogs.openf1.open = true; }
void start_grand_prix_fetch(AppState&) {}
void openf1_dialog_step(AppState&) {}
void poll_openf1_jobs(AppState&) {}

}  // namespace vexo
