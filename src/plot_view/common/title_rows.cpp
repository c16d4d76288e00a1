#include "plot_view/common/title_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/glyph_buttons.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {

namespace {

constexpr fw::FontId kTitleRowFont{14.0f, fw::Family::Proportional};
constexpr std::string_view kAutoZoom = "Auto-zoom";

// The glyph buttons' square: as high as a one-line widget, within 16 to 22 points.
float glyph_side() {
  return std::clamp(ImGui::GetFrameHeight(), fw::pt(16), fw::pt(22));
}

// A frame-high row across the available width at the cursor, laid out from its right end:
// each item is put left of the previous one, centred on the row's height.
class RowFromRight {
 public:
  RowFromRight()
      : inset_(title_row_inset()),
        start_(ImGui::GetCursorScreenPos()),
        width_(std::max(ImGui::GetContentRegionAvail().x, 1.0f)),
        height_(ImGui::GetFrameHeight()),
        right_(start_.x + std::max(width_ - inset_, 0.0f)) {}

  float height() const { return height_; }

  void next(ImVec2 size) {
    if (placed_) right_ -= ImGui::GetStyle().ItemSpacing.x;
    right_ -= size.x;
    placed_ = true;
    ImGui::SetCursorScreenPos({right_, start_.y + std::max(0.0f, (height_ - size.y) * 0.5f)});
  }

  // What the right-hand items leave, from the row's left end.
  ImRect rest() const {
    const float gap = placed_ ? ImGui::GetStyle().ItemSpacing.x : 0.0f;
    const ImVec2 left{start_.x + inset_, start_.y};
    return ImRect(left, {std::max(left.x, right_ - gap), start_.y + height_});
  }

  // Leaves the layout cursor below the row, which counts as one item of its full size.
  void finish() const {
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy({width_, height_});
  }

 private:
  float inset_;
  ImVec2 start_;
  float width_, height_, right_;
  bool placed_ = false;
};

// The title in 14-point text of palette colour 41, vertically centred and clipped to `room`.
void title_label(std::string_view title, const ImRect& room) {
  const ImVec2 size = fw::text_size(fw::font(kTitleRowFont), title);
  ImGui::PushClipRect(room.Min, room.Max, true);
  ImGui::SetCursorScreenPos(
      {room.Min.x, room.Min.y + std::max(0.0f, (room.GetHeight() - size.y) * 0.5f)});
  fw::label(title, kTitleRowFont, fw::current_palette().title_text);
  ImGui::PopClipRect();
}

}  // namespace

float title_row_inset() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return std::max(0.0f, style.FramePadding.x - ImGui::GetCurrentWindow()->WindowPadding.x);
}

void plot_window_title_row(PlotWindow& window) {
  if (ImGui::GetCurrentWindow()->SkipItems) return;
  ImGui::PushID("plot_window_title_row");
  RowFromRight row;

  row.next({glyph_side(), glyph_side()});
  if (fw::close_cross_button("close").clicked) window.open = false;
  hover_text(translate("Fermer", "Close"));

  row.next({glyph_side(), glyph_side()});
  if (fw::maximize_square_button("maximize").clicked) window.maximize_request = true;
  hover_text(translate("Agrandir au maximum", "Maximize"));

  if (window.kind == PlotKind::Xy) {
    const float text = ImGui::CalcTextSize(kAutoZoom.data(), kAutoZoom.data() + kAutoZoom.size()).x;
    row.next({text + ImGui::GetStyle().FramePadding.x * 2.0f, row.height()});
    if (ImGui::Button("Auto-zoom")) window.reset_view_request = true;
    hover_text(translate("Recadrer sur l'étendue des données", "Fit to the data extent"));
  }

  title_label(window.title, row.rest());
  row.finish();
  ImGui::PopID();
}

void tile_close_control(bool& close) {
  if (fw::close_cross_button("tile_close").clicked) close = true;
  hover_text("Fermer");
}

void tile_plot_title_row(std::span<const PlotWindow> windows, std::uint64_t pane_window_id,
                         bool& close) {
  if (ImGui::GetCurrentWindow()->SkipItems) return;
  ImGui::PushID("tile_plot_title_row");
  RowFromRight row;
  row.next({glyph_side(), glyph_side()});
  tile_close_control(close);
  const auto shown = std::find_if(windows.begin(), windows.end(),
                                  [&](const PlotWindow& w) { return w.id == pane_window_id; });
  if (shown != windows.end()) title_label(shown->title, row.rest());
  row.finish();
  ImGui::PopID();
}

}  // namespace vexo
