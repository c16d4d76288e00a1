/*
 * Words the open-a-file hint in French and English and centres it in the panel; the placeholder
 * form draws it only while no session is loaded.
 */
#include "app/layout/central_placeholder.h"

#include "VexoFramework/tiling/centered_hint.h"
#include "i18n/i18n.h"

namespace vexo {

const char* empty_workspace_text() {
  return translate("Aucune donnée.  « Ouvrir fichier… » en haut à gauche.",
                   "No data.  “Open file…” at the top left.");
}

void empty_workspace_hint(const ImRect& panel) {
  fw::centered_hint(panel, empty_workspace_text());
}

void central_placeholder(const std::optional<Dataset>& session, const ImRect& panel) {
  if (session) return;
  empty_workspace_hint(panel);
}

}  // namespace vexo
