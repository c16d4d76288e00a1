/*
 * Draws the lap bar: the header, then a scrolling row of cards with each lap's title, time, delta
 * and sector times. lap_bar_contents opens the row, lap_strip formats a summary per lap and skips
 * cards out of view, and lap_card draws one card and returns its clicks. Those become requests for
 * the caller; no lap is changed here. Card and row heights are measured while drawing and kept in
 * ImGui's state storage, so a new height takes effect one frame later.
 */
#include "app/laps/lap_strip.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/pills.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/laps/lap_strip_header.h"
#include "app/laps/lap_strip_row.h"
#include "i18n/i18n.h"
#include "session/laps/lap_summary.h"

namespace vexo {

namespace {

constexpr float kMinCardWidth = 150;
constexpr float kSectorGap = 12;
constexpr float kCardGap = 8;
constexpr float kMarginLeft = 12, kMarginRight = 10, kMarginTop = 7, kMarginBottom = 7;
// Until a card has been measured once.
constexpr float kCardHeightGuess = 130;

fw::FontId mono(float size) {
  return {size, fw::Family::Monospace};
}
fw::FontId regular(float size) {
  return {size, fw::Family::Proportional};
}

// Space below the last item, over the toolkit's item spacing.
void add_space(float points) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + fw::pt(points));
}

std::string sector_heading(const SectorItem& s) {
  return fmt::format("S{}", s.number);
}

float sector_column_width(const SectorItem& s) {
  // The time is measured in the medium font even when it is drawn in the regular one, so a column
  // keeps its width when its sector becomes the best.
  return std::max(fw::text_size(fw::font(mono(10.5f)), sector_heading(s)).x,
                  fw::text_size(fw::font(fw::mono_medium_font(12.5f)), s.text).x);
}

fw::Color pace_colour(Pace pace, const fw::Palette& p) {
  switch (pace) {
    case Pace::Faster:
      return p.gain;
    case Pace::Slower:
      return p.loss;
    case Pace::Even:
      break;
  }
  return p.text;
}

// Every card is as high as the highest card of the last frame, so that they line up and a
// card out of view can be skipped by its size alone.
ImGuiID card_height_key() {
  // Both keys and the storage belong to the current ImGui window, so they must be fetched in the
  // window that holds the cards, not inside a card's child window.
  return ImGui::GetID("lap_card_height");
}
ImGuiID frame_card_height_key() {
  return ImGui::GetID("lap_card_height_now");
}
float card_height() {
  return ImGui::GetStateStorage()->GetFloat(card_height_key(), fw::pt(kCardHeightGuess));
}

// What `tone_pill` takes for a text without an icon: the text and its side margins.
float pill_width(std::string_view text) {
  return fw::text_size(fw::font(regular(11.5f)), text).x + fw::pt(7) * 2;
}

// `right` is a screen position, and the items at that end are placed from right to left. With
// right at 300, a 40-pixel pill starts at 260 and, after a spacing of 8, the star ends at 252.
// Without the pill the star ends at 300.
void title_row(const LapSummary& summary, const LapCardState& state, float right,
               const fw::Palette& p) {
  CentredRow row("title", fw::pt(28));
  row.next();
  if (state.timed) {
    // The translated format is only known at run time, so fmt needs fmt::runtime to skip its
    // compile-time check.
    fw::label(fmt::format(fmt::runtime(translate("TOUR {}", "LAP {}")), summary.label),
              fw::medium_font(11), p.icon);
  } else {
    fw::bordered_chip(summary.label);
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  if (std::holds_alternative<DeltaReferenceLap>(state.delta)) {
    const char* ref = translate("RÉF", "REF");
    right -= pill_width(ref);
    row.next(right);
    fw::tone_pill(fw::Tone::Accent, std::nullopt, ref);
    right -= spacing;
  }
  if (state.fastest) {
    const fw::Image star = fw::icon_image("star", 13, p.accent);
    row.next(right - star.size.x);
    fw::image(star);
  }
  row.end();
}

void delta_row(const LapSummary& summary, const LapCardState& state, float right,
               const fw::Palette& p) {
  CentredRow row("delta", 0);
  row.next();
  const auto word = [&](const char* fr, const char* en) {
    fw::label(translate(fr, en), regular(11.5f), p.text_muted);
  };
  std::visit(
      [&](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, DeltaReferenceLap>) {
          word("référence", "reference");
        } else if constexpr (std::is_same_v<D, DeltaOutLap>) {
          word("tour de sortie", "out lap");
        } else if constexpr (std::is_same_v<D, DeltaInLap>) {
          word("tour de rentrée", "in lap");
        } else if constexpr (std::is_same_v<D, DeltaStandingStart>) {
          word("départ arrêté", "standing start");
        } else {
          // Every alternative not named above lands here and must offer a text and a pace, or the
          // visit does not compile.
          fw::label(d.text, fw::mono_medium_font(12.5f), pace_colour(d.pace, p));
        }
      },
      state.delta);
  if (summary.speed) {
    row.next(right - fw::text_size(fw::font(regular(11)), *summary.speed).x);
    fw::label(*summary.speed, regular(11), p.text_muted);
  }
  row.end();
}

// The height of a sector grid, for the cards that have none beside cards that have one.
float sector_band_height() {
  // One heading line plus one time line with no gap, because lap_sector_grid sets the vertical
  // spacing to 0. The sum is rounded to the nearest 1/32: 27.30 becomes 874/32, or 27.3125.
  const float h = fw::font(mono(10.5f))->FontSize + fw::font(mono(12.5f))->FontSize;
  return std::round(h * 32.0f) / 32.0f;
}

}  // namespace

// The width of the content only; lap_card and lap_strip both add the side margins. At one pixel
// per point, three 60-pixel columns with two gaps of 12 give 204, while two of 50 give 112 and are
// raised to the minimum of 150. Returning early for no sectors also keeps the unsigned n - 1 from
// wrapping.
float lap_card_width(const LapSummary& summary) {
  const std::size_t n = summary.sectors.size();
  if (n == 0) return fw::pt(kMinCardWidth);
  float sum = fw::pt(kSectorGap) * static_cast<float>(n - 1);
  for (const SectorItem& s : summary.sectors) sum += sector_column_width(s);
  return std::ceil(std::max(sum, fw::pt(kMinCardWidth)));
}

std::optional<XRange> lap_sector_grid(std::size_t lap, const LapSummary& summary,
                                      const fw::Palette& p) {
  std::optional<XRange> range;
  ImGui::PushID("secteurs_tour");
  ImGui::PushID(static_cast<int>(lap));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
  for (std::size_t k = 0; k < summary.sectors.size(); ++k) {
    const SectorItem& s = summary.sectors[k];
    if (k > 0) ImGui::SameLine(0, fw::pt(kSectorGap));
    ImGui::BeginGroup();
    fw::label(sector_heading(s), mono(10.5f), p.text_muted);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImFont* f = fw::font(s.best ? fw::mono_medium_font(12.5f) : mono(12.5f));
    const ImVec2 size{sector_column_width(s), f->FontSize};
    const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
    // Space is reserved before the clipping test, so a clipped time still holds its column's
    // width.
    ImGui::ItemSize(size);
    const ImGuiID id = window->GetID(static_cast<int>(k));
    if (ImGui::ItemAdd(bb, id)) {
      const fw::Response r = fw::button_response(bb, id);
      // Being the best sector takes precedence over the pace colour.
      const fw::Color colour = s.best ? p.accent : pace_colour(pace_of_tone(s.tone), p);
      fw::draw_text(window->DrawList, f, bb.Min, fw::widget_color(colour), s.text);
      if (r.hovered) {
        fw::tooltip(s.best ? translate("Meilleur secteur de la séance · cliquer pour y zoomer",
                                       "Best sector of the session · click to zoom to it")
                           : translate("Cliquer pour zoomer sur ce secteur",
                                       "Click to zoom to this sector"));
      }
      if (r.clicked) range = XRange{s.start, s.end};
    }
    ImGui::EndGroup();
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::PopID();
  return range;
}

LapCardResult lap_card(std::size_t lap, const LapSummary& summary, const LapCardState& state,
                       bool selected, std::optional<fw::Color> marker, bool any_lap_has_sectors,
                       const fw::Palette& p) {
  LapCardResult out;
  const float w = lap_card_width(summary);
  // Taken before BeginChild, while the strip is still the current window; inside the card the same
  // calls would reach the child's own storage and IDs.
  ImGuiStorage* strip_storage = ImGui::GetStateStorage();
  const ImGuiID height_key = frame_card_height_key();
  const ImVec2 size{fw::pt(kMarginLeft) + w + fw::pt(kMarginRight), card_height()};

  // The right margin is the child's padding; the wider left one is padding plus an indent.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {fw::pt(kMarginRight), fw::pt(kMarginTop)});
  const std::string id = fmt::format("carte_tour_{}", lap);
  const bool open = ImGui::BeginChild(
      id.c_str(), size, false,
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  if (!open) {
    ImGui::EndChild();
    return out;
  }
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList* dl = window->DrawList;
  const ImRect card(window->Pos, window->Pos + window->Size);
  const bool hovered = ImGui::IsWindowHovered();
  const float rounding = fw::pt(6);
  const fw::Color fill = selected ? p.accent_tint : state.complete ? p.window_fill : p.field_fill;
  const fw::Color border = selected ? p.accent : hovered ? p.border_strong : p.border;
  const float thickness = fw::pt(selected ? 1.5f : 1.0f);
  // A child clips its drawing half its padding inside its edges; the frame and the marker
  // bar cover the whole card, as far as the row of cards shows it.
  ImRect frame_clip = card;
  frame_clip.ClipWith(window->ParentWindow->ClipRect);
  dl->PushClipRect(frame_clip.Min, frame_clip.Max);
  dl->AddRectFilled(card.Min, card.Max, fw::widget_color(fill), rounding);
  // The stroke is centred on its path, so moving it in by half its thickness keeps the border
  // inside the card: 0.75 points for the 1.5-point selected border.
  const ImVec2 inset{thickness * 0.5f, thickness * 0.5f};
  dl->AddRect(card.Min + inset, card.Max - inset, fw::widget_color(border), rounding, 0, thickness);
  dl->PopClipRect();

  ImGui::Indent(fw::pt(kMarginLeft - kMarginRight));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, fw::pt(2)});
  // The right edge of the content, which leaves kMarginRight between it and the card's edge.
  const float right = card.Min.x + fw::pt(kMarginLeft) + w;
  title_row(summary, state, right, p);
  const fw::Color time_colour = state.fastest ? p.accent : state.complete ? p.text : p.icon;
  fw::label(summary.time, fw::mono_medium_font(18), time_colour);
  delta_row(summary, state, right, p);
  if (!summary.sectors.empty() || any_lap_has_sectors) {
    add_space(3);
    fw::spaced_separator();
    add_space(2);
    if (!summary.sectors.empty()) {
      out.sector_range = lap_sector_grid(lap, summary, p);
    } else {
      // Holds the place of the sector grid, so that a card without sectors measures about as high
      // as its neighbours.
      ImGui::Dummy({w, sector_band_height()});
    }
  }
  // The lowest point the content reached, not the card's own bottom edge, so the measured height
  // can shrink as well as grow.
  const float content_bottom = window->DC.CursorMaxPos.y;
  ImGui::PopStyleVar();
  ImGui::Unindent(fw::pt(kMarginLeft - kMarginRight));

  // Clicks over the whole card; a sector time clicked first keeps the click to itself.
  const ImGuiID click_id = window->GetID("carte");
  ImGui::ItemAdd(card, click_id);
  out.response = fw::button_response(card, click_id);
  // The hover of the child window replaces the button's, so the response agrees with the border
  // colour chosen above.
  out.response.hovered = hovered;
  out.secondary_clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);

  if (marker) {
    dl->PushClipRect(frame_clip.Min, frame_clip.Max);
    // The bar spans 1 to 4.5 points from the left edge, inside the 12-point margin, so it does not
    // cover the text.
    dl->AddRectFilled({card.Min.x + fw::pt(1), card.Min.y + fw::pt(7)},
                      {card.Min.x + fw::pt(4.5f), card.Max.y - fw::pt(7)},
                      fw::widget_color(*marker), fw::pt(2));
    dl->PopClipRect();
  }
  ImGui::EndChild();
  // With the card's top at 500, content down to 610 and a bottom margin of 7, the height is 117.
  // The strip's storage keeps the largest such value of the frame.
  const float height = content_bottom - card.Min.y + fw::pt(kMarginBottom);
  strip_storage->SetFloat(height_key, std::max(strip_storage->GetFloat(height_key), height));
  return out;
}

void lap_strip(const LapStripInputs& in, LapStripRequests& requests) {
  const bool cumulative = in.sector_mode == SectorMode::StartToSplit;
  const bool shift = ImGui::GetIO().KeyShift;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // Restarts the frame's maximum, which each drawn card may then raise.
  storage->SetFloat(frame_card_height_key(), 0.0f);
  for (std::size_t k = 0; k < in.order.size(); ++k) {
    const std::size_t i = in.order[k];
    // An order entry beyond the current laps is passed over, as it would index outside them.
    if (i >= in.laps.size()) continue;
    if (k > 0) ImGui::SameLine(0, fw::pt(kCardGap));
    const LapSummary summary =
        format_lap_summary(i, in.laps, in.sectors, in.top_speeds, in.reference_lap, in.fastest_lap,
                           in.best_sectors, in.min_lap_s, cumulative, in.english);
    // A card out of view takes its place and nothing else.
    const ImVec2 size{fw::pt(kMarginLeft + kMarginRight) + lap_card_width(summary), card_height()};
    if (!ImGui::IsRectVisible(size)) {
      ImGui::Dummy(size);
      continue;
    }
    const Lap& lap = in.laps[i];
    std::optional<fw::Color> marker;
    // In compare mode a card takes the colour of the first main-session entry for its lap, and the
    // cursor marks nothing. Otherwise the lap under the cursor is marked, both ends included: a
    // cursor at 62.5 s marks a lap ending there and one starting there.
    if (in.compare_mode) {
      for (const ComparedEntry& e : in.compared_entries) {
        if (!std::holds_alternative<CompareMain>(e.source) || e.lap != i) continue;
        marker = fw::Color{e.colour.r, e.colour.g, e.colour.b, e.colour.a};
        break;
      }
    } else if (lap.start <= in.cursor_time && in.cursor_time <= lap.end) {
      marker = in.palette.cursor;
    }
    const LapCardResult card =
        lap_card(i, summary, lap_card_state(summary, lap), i == in.current_lap, marker,
                 in.any_lap_has_sectors, in.palette);
    // A sector click only asks for the zoom, so it does not also select the lap. The secondary
    // click is reported separately.
    if (card.sector_range) {
      requests.sector_range = card.sector_range;
    } else if (card.response.clicked) {
      (shift ? requests.shift_clicked_lap : requests.clicked_lap) = i;
    }
    if (card.secondary_clicked) requests.right_clicked_lap = i;
  }
  // When no card was drawn the maximum is still 0, and the former height is kept. Cards measuring
  // 117 and 96 both become 117 high in the next frame.
  if (const float drawn = storage->GetFloat(frame_card_height_key()); drawn > 0) {
    storage->SetFloat(card_height_key(), drawn);
  }
}

void lap_bar_contents(LapStripInputs& in, LapStripRequests& requests) {
  laps_table(in.palette, in.theoretical_best, in.english, in.sector_mode, in.lap_order);
  add_space(5);
  // The cards' row is as high as its content was in the last frame, with room for the
  // scroll bar only while the row is wider than the panel.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID height_key = ImGui::GetID("lap_cards_height");
  const float height = storage->GetFloat(height_key, fw::pt(kCardHeightGuess));
  // Stays as it was when the child is not visible, since nothing is measured then.
  float next_height = height;
  if (ImGui::BeginChild("lap_cards", {0, height}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
    lap_strip(in, requests);
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    next_height = window->DC.CursorMaxPos.y - window->Pos.y;
    // Content 117 high with a 14-pixel scroll bar asks for 131, so the bar sits below the cards.
    if (ImGui::GetScrollMaxX() > 0) next_height += ImGui::GetStyle().ScrollbarSize;
  }
  ImGui::EndChild();
  // A stored 0 would make the next BeginChild fill the remaining height, hence the minimum of 1.
  storage->SetFloat(height_key, std::max(next_height, 1.0f));
}

}  // namespace vexo
