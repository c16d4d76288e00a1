// The session summary's frame: the keep threshold bar, then the rows the window's cache
// holds (computed only when the laps, sectors, threshold, language or the speed and position
// channels change).

#include "plot_view/reports/session_stats_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/reports/session_stats_model.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {
namespace {

constexpr fw::FontId kValueFont{13.0f, fw::Family::Monospace};

// Centres the message by measuring it in the body style first, so the centring holds only while
// weak_label draws in that same font. The offsets stop at 0: a text 80 wide in a pane of 300
// starts 110 in, while in a pane of 60 it starts at the left edge instead of before it.
void no_data_label() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const char* text = translate("Aucune donnée.", "No data.");
  ImGui::PushFont(fw::font(fw::context().text_styles.body));
  const ImVec2 size = ImGui::CalcTextSize(text);
  ImGui::PopFont();
  ImGui::SetCursorScreenPos({origin.x + std::max((avail.x - size.x) * 0.5f, 0.0f),
                             origin.y + std::max((avail.y - size.y) * 0.5f, 0.0f)});
  fw::weak_label(text);
}

// The count on the right comes from the sheet built before this frame's drag, so it lags an edit
// by one frame; the repaint request brings the frame that recomputes it.
void threshold_bar(PlotWindow& w, const SessionStatsSheet& sheet) {
  ImGui::AlignTextToFramePadding();
  fw::weak_label(translate("Tours retenus ≤", "Laps kept ≤"));
  ImGui::SameLine();
  double keep = keep_pct(w.settings.time);
  DragOptions options;
  options.speed = 0.5;
  // 100 % is the best lap itself, so the field can't go below it. With a best lap of 90 s, 107 %
  // keeps laps up to 96.3 s.
  options.min = 100.0;
  options.max = 200.0;
  options.suffix = " %";
  options.decimals = 1;
  options.width = 80.0f;
  if (drag_value("keep_pct", keep, options)) {
    w.settings.time.keep_pct = keep;
    fw::context().request_repaint();
  }
  hover_text(
      translate("Seuil, en % du meilleur tour, au-delà duquel un tour est écarté des "
                "moyennes (entrée/sortie de stand, trafic)",
                "Threshold, in % of the best lap, above which a lap is excluded from "
                "averages (in/out laps, traffic)"));
  ImGui::SameLine();
  fw::weak_label(sheet.kept_text);
}

void stats_row(const SessionStatsRow& row, const fw::Palette& pal) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::BeginGroup();
  const ImVec2 box{fw::pt(190.0f), fw::pt(18.0f)};
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect label_bb(pos, {pos.x + box.x, pos.y + box.y});
  // ItemSize reserves the space even when ItemAdd reports the box as clipped, so rows scrolled out
  // of sight still count in the scroll height but skip their drawing.
  ImGui::ItemSize(box);
  if (ImGui::ItemAdd(label_bb, 0)) {
    ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_u32(pal.plot_text));
    ImGui::RenderTextClipped(label_bb.Min, label_bb.Max, row.label.data(),
                             row.label.data() + row.label.size(), nullptr, {0.5f, 0.5f});
    ImGui::PopStyleColor();
  }
  ImGui::SameLine();
  // Pushed before the cut and the measurement, because GetFont and CalcTextSize both work with the
  // current font; popped only after the value is drawn.
  ImGui::PushFont(fw::font(kValueFont));
  // A narrow pane leaves the value less room than it takes; it ends in an ellipsis then.
  const ImVec2 at = window->DC.CursorPos;
  // The width left is held at 0 when the value would start past the right edge. The string must
  // outlive the drawing below, which reads it through begin and end.
  const std::string value =
      fw::cut_to_width(ImGui::GetFont(), row.value, std::max(0.0f, window->WorkRect.Max.x - at.x));
  const char* begin = value.data();
  const char* end = begin + value.size();
  const ImVec2 size{ImGui::CalcTextSize(begin, end).x, box.y};
  const ImRect value_bb(at, {at.x + size.x, at.y + size.y});
  ImGui::ItemSize(size);
  if (ImGui::ItemAdd(value_bb, 0)) {
    ImGui::PushStyleColor(ImGuiCol_Text,
                          fw::to_im_u32(row.highlight ? pal.cursor : pal.title_text));
    ImGui::RenderTextClipped(value_bb.Min, value_bb.Max, begin, end, nullptr, {0.0f, 0.5f});
    ImGui::PopStyleColor();
  }
  ImGui::PopFont();
  ImGui::EndGroup();
  // The group has just ended, so label and value count as one item and the hint covers both.
  if (!row.hover.empty()) hover_text(row.hover);
}

void stats_rows(const std::vector<SessionStatsRow>& rows, const fw::Palette& pal) {
  for (const SessionStatsRow& r : rows) stats_row(r, pal);
}

}  // namespace

void session_stats(PlotWindow& w, const FrameContext& ctx, const Dataset& session) {
  if (ImGui::GetCurrentWindow()->SkipItems) return;
  // The sheet is a reference into the window's cache and serves the whole frame, even if the
  // threshold bar changes the setting meanwhile.
  const SessionStatsSheet& sheet =
      session_stats_cached(w.view_caches.session_stats, session, ctx.laps, session_lap_count(ctx),
                           ctx.min_lap_s, ctx.sector_durations, keep_pct(w.settings.time));
  if (sheet.no_data) {
    no_data_label();
    return;
  }
  threshold_bar(w, sheet);
  ImGui::Separator();

  // The id is made in this window's scope before the child opens: popping after BeginChild
  // would pop the child's own id stack.
  ImGui::PushID("session");
  // The window's id goes into the child's, so two summaries under the same parent keep separate
  // scroll positions.
  const ImGuiID child_id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(w.id));
  ImGui::PopID();
  const bool shown = ImGui::BeginChild(child_id, {0.0f, 0.0f});
  if (shown) {
    const fw::Palette& pal = frame_palette(ctx);
    stats_rows(sheet.rows, pal);
    if (!sheet.sector_rows.empty()) {
      ImGui::Separator();
      fw::weak_label(translate("Meilleurs secteurs", "Best sectors"));
      stats_rows(sheet.sector_rows, pal);
    }
    if (sheet.has_speed) {
      ImGui::Separator();
      fw::weak_label(translate("Vitesses", "Speeds"));
      stats_rows(sheet.speed_rows, pal);
    }
  }
  // ImGui wants EndChild whatever BeginChild returned, hence its place outside the test.
  ImGui::EndChild();
}

}  // namespace vexo
