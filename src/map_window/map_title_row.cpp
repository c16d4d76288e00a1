#include "map_window/map_title_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/glyph_buttons.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "map_window/map_settings_menu.h"
#include "plot_window/common/menu_helpers.h"
#include "plot_window/common/title_rows.h"

namespace vexo {
namespace {

// Places the row's items from its right end towards the left, each centred vertically.
// An item that would reach into the room kept for the title, or past the left end on the
// rows below, starts a new row under the first one: in a narrow map every control stays
// whole and on screen, and the title gets what the first row leaves.
struct RightToLeft {
  float left = 0.0f;
  float right_end = 0.0f;
  float top = 0.0f;
  float height = 0.0f;
  float gap = 0.0f;
  float row_gap = 0.0f;
  float title_room = 0.0f;  // kept free at the left of the first row
  float right = right_end;
  int rows = 1;
  float title_right = right_end;  // where the first row's controls begin

  // Moves the layout cursor to the next item of that size.
  void place(ImVec2 size) {
    const float row_left = rows == 1 ? left + title_room : left;
    // An item alone on its row stays there even when it is wider than the row.
    if (right - size.x < row_left && right < right_end) {
      ++rows;
      right = right_end;
    }
    right -= size.x;
    const float row_top = top + static_cast<float>(rows - 1) * (height + row_gap);
    ImGui::SetCursorScreenPos({right, row_top + std::max(0.0f, (height - size.y) * 0.5f)});
    if (rows == 1) title_right = right;
    right -= gap;
  }
  float total_height() const {
    return static_cast<float>(rows) * height + static_cast<float>(rows - 1) * row_gap;
  }
};

float text_button_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x +
         ImGui::GetStyle().FramePadding.x * 2.0f;
}

// A button drawn in the selected look while `selected`; true when clicked.
bool toggle_button(const char* label, bool selected) {
  if (selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_HeaderHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_HeaderActive));
  }
  const bool clicked = ImGui::Button(label);
  if (selected) ImGui::PopStyleColor(3);
  return clicked;
}

// A frame-high square showing only an icon, in the button look; true when clicked.
bool icon_menu_button(const char* id, std::string_view icon) {
  const float s = ImGui::GetFrameHeight();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID item = window->GetID(id);
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + ImVec2{s, s});
  ImGui::ItemSize(bb.GetSize());
  if (!ImGui::ItemAdd(bb, item)) return false;
  const fw::Response r = fw::button_response(bb, item);
  const ImU32 fill = ImGui::GetColorU32(r.held      ? ImGuiCol_ButtonActive
                                        : r.hovered ? ImGuiCol_ButtonHovered
                                                    : ImGuiCol_Button);
  ImGui::RenderFrame(bb.Min, bb.Max, fill, true, ImGui::GetStyle().FrameRounding);
  const fw::Color tint = fw::current_palette().icon;
  fw::Image img = fw::icon_image(icon, 14.0f, tint);
  img.tint = fw::widget_color(tint);
  fw::draw_image(window->DrawList, img, bb.GetCenter() - img.size * 0.5f);
  return r.clicked;
}

// A click opens the popup under its button; true while it is open.
bool popup_below(bool clicked, ImVec2 below, const char* popup) {
  if (clicked) {
    ImGui::OpenPopup(popup);
    ImGui::SetNextWindowPos(below);
  }
  return ImGui::BeginPopup(popup);
}

ImVec2 below_last_item() {
  return {ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y};
}

// After the settings menu: a hand-picked channel ends the automatic choice, new position
// channels rebuild and refit the track, a new colour channel rebuilds it where it stands.
void apply_menu_flags(GpsMapState& state, const Dataset& ds, const MapMenuFlags& flags) {
  if (flags.picked_by_hand) state.map_gps_manual = true;
  if (flags.positions_changed) {
    refresh_map_track(state, ds);
  } else if (flags.colour_changed) {
    const bool fitted = state.fitted;
    refresh_map_track(state, ds);
    state.fitted = fitted;
  }
}

}  // namespace

const char* map_background_title(MapBackground background) {
  switch (background) {
    case MapBackground::Plan:
      return translate("Plan", "Map");
    case MapBackground::Satellite:
      return "Satellite";
    case MapBackground::Aucun:
      return translate("Aucun fond", "No background");
  }
  return "";
}

void map_title_row(GpsMapState& state, const Dataset& ds) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImGui::PushID("map_title_row");
  const ImVec2 start = window->DC.CursorPos;
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float height = ImGui::GetFrameHeight();
  // The title keeps the room of a few letters and its ellipsis; the controls take the rest.
  const char* title = translate("Carte GPS", "GPS map");
  ImFont* title_font = fw::font(fw::FontId{14.0f, fw::Family::Proportional});
  const ImVec2 title_size = fw::text_size(title_font, title);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float inset = title_row_inset();
  const float left = start.x + inset;
  RightToLeft row{.left = left,
                  .right_end = std::max(left, start.x + width - inset),
                  .top = start.y,
                  .height = height,
                  .gap = style.ItemSpacing.x,
                  .row_gap = style.ItemSpacing.y,
                  .title_room = std::min(title_size.x, fw::pt(48)) + style.ItemSpacing.x};
  const float glyph = std::clamp(ImGui::GetFrameHeight(), fw::pt(16), fw::pt(22));

  row.place({glyph, glyph});
  if (fw::close_cross_button("map_close").clicked) state.open = false;
  hover_text(translate("Fermer", "Close"));

  row.place({glyph, glyph});
  if (fw::maximize_square_button("map_maximize").clicked) state.maximize_request = true;
  hover_text(translate("Agrandir au maximum", "Maximize"));

  row.place({text_button_width("Auto-zoom"), height});
  if (ImGui::Button("Auto-zoom")) state.fitted = false;
  hover_text(translate("Recadrer la carte sur tout le trajet", "Fit the map to the whole track"));

  const std::string centre = std::string(translate("Centrage", "Center")) + "###map_follow";
  row.place({text_button_width(translate("Centrage", "Center")), height});
  if (toggle_button(centre.c_str(), state.follow_car)) state.follow_car = !state.follow_car;
  hover_text(translate("Garder la voiture au centre de l'écran (suit le curseur)",
                       "Keep the car centered on screen (follows the cursor)"));

  const std::string corners = std::string(translate("Virages", "Corners")) + "###map_corners";
  row.place({text_button_width(translate("Virages", "Corners")), height});
  if (toggle_button(corners.c_str(), state.map_corners)) {
    state.map_corners = !state.map_corners;
    state.corners_key.clear();
  }
  hover_text(translate(
      "Découper le circuit en virages : chacun dans sa couleur, avec sa vitesse minimale de "
      "passage. En Comparaison, une vitesse par tour coché.",
      "Split the circuit into corners: each in its own colour, with its minimum speed. In "
      "Comparison, one speed per ticked lap."));

  // Named before the menu runs: a background chosen in it shows from the next frame on.
  const char* shown_background = map_background_title(state.map_background);
  const std::string background = std::string(shown_background) + "###map_background";
  row.place({text_button_width(shown_background), height});
  const bool background_clicked = ImGui::Button(background.c_str());
  const ImVec2 background_below = below_last_item();
  hover_text(translate("Fond de carte", "Map background"));
  if (popup_below(background_clicked, background_below, "map_background_popup")) {
    map_background_menu(state.map_background);
    ImGui::EndPopup();
  }

  MapMenuFlags flags;
  row.place({height, height});
  const bool settings_clicked = icon_menu_button("map_settings", "settings");
  const ImVec2 settings_below = below_last_item();
  hover_text(translate("Choisir les canaux latitude / longitude",
                       "Pick the latitude / longitude channels"));
  if (popup_below(settings_clicked, settings_below, "map_settings_popup")) {
    map_settings_menu(state, ds, flags);
    ImGui::EndPopup();
  }
  apply_menu_flags(state, ds, flags);

  // The title takes what the controls leave on the first row, cut with an ellipsis.
  const float title_right = std::max(left, row.title_right - style.ItemSpacing.x);
  const ImVec2 title_pos{left, start.y + std::max(0.0f, (height - title_size.y) * 0.5f)};
  ImGui::PushFont(title_font);
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(fw::current_palette().title_text));
  ImGui::RenderTextEllipsis(window->DrawList, title_pos, {title_right, start.y + height},
                            title_right, title_right, title, nullptr, &title_size);
  ImGui::PopStyleColor();
  ImGui::PopFont();

  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy({width, row.total_height()});
  ImGui::PopID();
}

}  // namespace vexo
