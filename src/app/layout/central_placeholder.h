#pragma once
// What the central panel itself shows when it has nothing of its own to draw: the hint that
// tells where to open a file.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "data/dataset.h"

namespace vexo {

// "Aucune donnée.  « Ouvrir fichier… » en haut à gauche." and its English form.
const char* empty_workspace_text();

// The hint, one label in the default label style centred in the whole panel `panel`.
void empty_workspace_hint(const ImRect& panel);

// The central panel's content in the floating arrangement: the hint while no session is
// loaded, nothing once one is (the floating windows are drawn by the central area).
void central_placeholder(const std::optional<Dataset>& session, const ImRect& panel);

}  // namespace vexo
