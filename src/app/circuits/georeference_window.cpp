#include "app/circuits/georeference_window.h"

// Each frame while the window is open: the window draws over a copy of the state's
// transform, the copy is written back whatever happened, and a change or the button then
// applies the transform to the session.

#include <imgui.h>

#include <string>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"

namespace vexo {

namespace {

struct GeoGridRow {
  const char* label_fr;
  const char* label_en;
  const char* id;
  double GeoTransform::*field;
  DragOptions drag;
};

// Widths in points: a latitude with six decimals and its sign fits the field.
const GeoGridRow kGeoGridRows[] = {
    {"Latitude origine (°)",
     "Origin latitude (°)",
     "lat0",
     &GeoTransform::lat0,
     {.speed = 0.0005,
      .min = -90.0,
      .max = 90.0,
      .decimals = 6,
      .trim_zeros = true,
      .width = 120.0f}},
    {"Longitude origine (°)",
     "Origin longitude (°)",
     "lon0",
     &GeoTransform::lon0,
     {.speed = 0.0005,
      .min = -180.0,
      .max = 180.0,
      .decimals = 6,
      .trim_zeros = true,
      .width = 120.0f}},
    {"Rotation (°)",
     "Rotation (°)",
     "rot_deg",
     &GeoTransform::rot_deg,
     {.speed = 0.5, .min = -360.0, .max = 360.0, .width = 120.0f}},
    {"Échelle (m/unité)",
     "Scale (m/unit)",
     "scale",
     &GeoTransform::scale,
     {.speed = 0.005,
      .min = 0.001,
      .max = 100.0,
      .decimals = 4,
      .trim_zeros = true,
      .width = 120.0f}},
};

// The four value rows; true when one of them changed this frame.
bool georeference_grid_rows(GeoTransform& values) {
  bool changed = false;
  // Half the spacing on each side of a cell: 10 points between columns, 6 between rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {fw::pt(5), fw::pt(3)});
  if (ImGui::BeginTable("geo_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const GeoGridRow& row : kGeoGridRows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(translate(row.label_fr, row.label_en));
      ImGui::TableNextColumn();
      if (drag_value(row.id, values.*row.field, row.drag)) changed = true;
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  return changed;
}

bool has_track_frame_channels(const LoadedSession& loaded) {
  return loaded.session && find_channel_exact(*loaded.session, "pos_x") &&
         find_channel_exact(*loaded.session, "pos_y");
}

}  // namespace

void georeference_window(bool has_pos, GeoTransform& values, bool& apply, bool& open) {
  const std::string title =
      std::string(translate("Recaler la position sur la carte", "Georeference position on map")) +
      "###vexo_georeference";
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
  if (fw::begin_dialog(title.c_str(), &open, kFlags)) {
    if (has_pos) {
      // The window sizes to its content, so the text wraps at a width of its own.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetFontSize() * 26.0f);
      ImGui::TextUnformatted(translate(
          "Pose le tracé (repère piste) sur la carte OSM en générant gps_lat/gps_lng. Entrez "
          "les coordonnées approximatives du circuit, puis ajustez rotation et échelle.",
          "Places the (track-frame) trace on the OSM map by generating gps_lat/gps_lng. Enter "
          "the circuit's approximate coordinates, then tune rotation and scale."));
      ImGui::PopTextWrapPos();
      if (georeference_grid_rows(values)) apply = true;
      if (ImGui::Button(translate("Appliquer / rafraîchir", "Apply / refresh"))) apply = true;
    } else {
      ImGui::TextUnformatted(translate("Le fichier courant n'a pas de canaux pos_x/pos_y.",
                                       "The current file has no pos_x/pos_y channels."));
    }
  }
  ImGui::End();
}

bool georeference_step(bool& open, GeoTransform& georef, const LoadedSession& loaded) {
  if (!open) return false;
  const bool has_pos = has_track_frame_channels(loaded);
  GeoTransform values = georef;
  bool apply = false;
  bool still_open = true;
  georeference_window(has_pos, values, apply, still_open);
  georef = values;
  open = still_open;
  return apply && has_pos;
}

}  // namespace vexo
