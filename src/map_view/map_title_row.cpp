#include "map_view/map_title_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "VexoFramework/icons.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/glyph_buttons.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "map_view/map_settings_menu.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/title_rows.h"

namespace vexo {
namespace {

// Places the row's items on one row, from its right end towards the left, each centred
// vertically; the title gets what they leave at the left end.
struct RightToLeft {
  float right = 0.0f;
  float top = 0.0f;
  float height = 0.0f;
  float gap = 0.0f;

  // Moves the layout cursor to the next item of that size.
  void place(ImVec2 size) {
    right -= size.x;
    ImGui::SetCursorScreenPos({right, top + std::max(0.0f, (height - size.y) * 0.5f)});
    right -= gap;
  }
};

float text_button_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x +
         ImGui::GetStyle().FramePadding.x * 2.0f;
}

// The text buttons' widths in a row that has `room` for them: their own when they fit, else
// the widest ones give way first, down to `least` each, so that the row stays one row.
std::array<float, 4> shared_widths(std::array<float, 4> natural, float room, float least) {
  float total = 0.0f;
  for (float w : natural) total += w;
  if (total <= room) return natural;
  std::array<float, 4> sorted = natural;
  std::sort(sorted.begin(), sorted.end());
  // The cap c with the sum of min(width, c) equal to the room: the narrower ones stay whole.
  float cap = least, below = 0.0f;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const float c = (room - below) / static_cast<float>(sorted.size() - i);
    if (c <= sorted[i]) {
      cap = c;
      break;
    }
    below += sorted[i];
  }
  cap = std::max(cap, least);
  for (float& w : natural) w = std::min(w, cap);
  return natural;
}

// A button of the given width whose text, when it does not fit, is cut with an ellipsis;
// drawn in the selected look while `selected`; true when clicked. `id` names it as the
// toolkit's button of that label would be named.
bool fitted_button(const char* id, std::string_view text, float width, bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID item = window->GetID(id);
  const ImRect bb(window->DC.CursorPos,
                  window->DC.CursorPos + ImVec2{width, ImGui::GetFrameHeight()});
  ImGui::ItemSize(bb.GetSize());
  if (!ImGui::ItemAdd(bb, item)) return false;
  const fw::Response r = fw::button_response(bb, item);
  const ImGuiCol base = selected ? ImGuiCol_Header : ImGuiCol_Button;
  const ImU32 fill = ImGui::GetColorU32(r.held ? base + 2 : r.hovered ? base + 1 : base);
  ImGui::RenderNavHighlight(bb, item);
  ImGui::RenderFrame(bb.Min, bb.Max, fill, true, ImGui::GetStyle().FrameRounding);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float pad = std::min(style.FramePadding.x, width * 0.25f);
  const std::string shown = fw::cut_to_width(ImGui::GetFont(), text, bb.GetWidth() - 2.0f * pad);
  ImGui::RenderTextClipped({bb.Min.x + pad, bb.Min.y}, {bb.Max.x - pad, bb.Max.y}, shown.c_str(),
                           shown.c_str() + shown.size(), nullptr, style.ButtonTextAlign, &bb);
  return r.clicked;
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
  return fw::begin_popup_inside_display(popup);
}

ImVec2 below_last_item() {
  return {ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y};
}

// After the settings menu: a hand-picked channel ends the automatic choice, new position
// channels rebuild and refit the track, a new colour channel rebuilds it where it stands.
void apply_menu_flags(GpsMapState& state, const Dataset& ds, const MapMenuFlags& flags) {
  if (flags.picked_by_hand) state.settings.map_gps_manual = true;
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
  const float right_end = std::max(left, start.x + width - inset);
  const float gap = style.ItemSpacing.x;
  const float glyph = std::clamp(ImGui::GetFrameHeight(), fw::pt(16), fw::pt(22));
  // Named before the menu runs: a background chosen in it shows from the next frame on.
  const char* shown_background = map_background_title(map_background(state.settings));
  const std::array<std::string_view, 4> texts{"Auto-zoom", translate("Centrage", "Center"),
                                              translate("Virages", "Corners"), shown_background};
  std::array<float, 4> natural{};
  for (std::size_t i = 0; i < texts.size(); ++i) natural[i] = text_button_width(texts[i]);
  // A narrow map keeps the row one row: the text buttons share what the three square
  // controls, the gaps and a few letters of the title leave, their texts cut with an ellipsis
  // (each keeps its hover text); the title gives its few letters up last.
  const float squares = 2.0f * glyph + height + 7.0f * gap;
  const float least = style.FramePadding.x + fw::text_size(ImGui::GetFont(), "…").x;
  const float title_room = std::min(title_size.x, fw::pt(48));
  const float spare = right_end - left - squares;
  const std::array<float, 4> widths =
      shared_widths(natural, std::max(spare - title_room, 4.0f * least), least);
  RightToLeft row{.right = right_end, .top = start.y, .height = height, .gap = gap};

  row.place({glyph, glyph});
  if (fw::close_cross_button("map_close").clicked) state.open = false;
  hover_text(translate("Fermer", "Close"));

  row.place({glyph, glyph});
  if (fw::maximize_square_button("map_maximize").clicked) state.maximize_request = true;
  hover_text(translate("Agrandir au maximum", "Maximize"));

  row.place({widths[0], height});
  if (fitted_button("Auto-zoom", texts[0], widths[0], false)) state.fitted = false;
  hover_text(translate("Recadrer la carte sur tout le trajet", "Fit the map to the whole track"));

  row.place({widths[1], height});
  if (fitted_button("###map_follow", texts[1], widths[1], state.follow_car))
    state.follow_car = !state.follow_car;
  hover_text(translate("Garder la voiture au centre de l'écran (suit le curseur)",
                       "Keep the car centered on screen (follows the cursor)"));

  row.place({widths[2], height});
  if (fitted_button("###map_corners", texts[2], widths[2], map_corners(state.settings))) {
    state.settings.map_corners = !map_corners(state.settings);
    state.corners_key.clear();
  }
  hover_text(translate(
      "Découper le circuit en virages : chacun dans sa couleur, avec sa vitesse minimale de "
      "passage. En Comparaison, une vitesse par tour coché.",
      "Split the circuit into corners: each in its own colour, with its minimum speed. In "
      "Comparison, one speed per ticked lap."));

  row.place({widths[3], height});
  const bool background_clicked = fitted_button("###map_background", texts[3], widths[3], false);
  const ImVec2 background_below = below_last_item();
  hover_text(translate("Fond de carte", "Map background"));
  if (popup_below(background_clicked, background_below, "map_background_popup")) {
    MapBackground background = map_background(state.settings);
    map_background_menu(background);
    state.settings.map_background = background;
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

  // The title takes what the controls leave, cut with an ellipsis.
  const float title_right = std::max(left, row.right);
  // Without room for its ellipsis the title is left out rather than drawn under the controls.
  if (title_right - left >= fw::text_size(title_font, "…").x) {
    const ImVec2 title_pos{left, start.y + std::max(0.0f, (height - title_size.y) * 0.5f)};
    ImGui::PushFont(title_font);
    ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(fw::current_palette().title_text));
    ImGui::RenderTextEllipsis(window->DrawList, title_pos, {title_right, start.y + height},
                              title_right, title_right, title, nullptr, &title_size);
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }

  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy({width, height});
  ImGui::PopID();
}

}  // namespace vexo
