/*
 * Draws the compared places as a grid of labelled pictures inside one view. Each place is either
 * painted by the GPU or has its own texture refreshed on the processor when it is out of date, and
 * a status text stands in while there is no picture. An invisible button over each picture
 * collects the gestures, which turn the shared view and not the single place. The label is drawn
 * before the picture, the out-of-video warning after it so that it lies on top.
 */
#include "video_view/place_grid_ui.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "video_model/place_grid.h"
#include "video_model/transport_rules.h"
#include "video_model/view_gestures.h"
#include "video_model/view_textures.h"
#include "video_view/pane_textures.h"
#include "video_view/pane_widgets.h"
#include "video_view/view_360.h"

namespace vexo {
namespace {

// Whether the GPU draws the place this frame: a spherical window with the renderer's
// handles and a place player showing a frame.
bool gpu_place(const VideoWindow& window, VideoPlace& place) {
  // The caller dereferences the player whenever this returns true, so the player test has to stay
  // part of the condition.
  if (!window.render_handles || !window.spherical || !place.player || !place.player->current)
    return false;
  return prepare_gpu_picture(place.gpu_view_state, place.gpu_unavailable, *window.render_handles,
                             *place.player);
}

// A new picture for the place when it has none, its frame moved on or the view turned.
void render_place(VideoWindow& window, const VideoPlace& place, const VideoView& view,
                  std::optional<ViewPicture>& entry, bool view_changed) {
  // Without a current frame the entry is left alone, so a picture already uploaded stays on
  // screen.
  if (!place.player || !place.player->current) return;
  const FrameSet& set = *place.player->current;
  // Written as a negated "within tolerance" so that a NaN time counts as stale: comparing with NaN
  // is false, and the negation makes it true. A plain "greater than" would keep the old picture.
  const bool stale = !entry || !entry->texture ||
                     !(std::abs(set.time_s - entry->frame_time_s) <= kSameFrameTimeS) ||
                     view_changed;
  if (!stale) return;
  if (window.spherical) {
    std::optional<RgbaImage> image = render_view_picture(
        window, *place.player, place.seam_correction, view, window.display_size);
    // When a new frame fails to render, the entry keeps its old picture and old time, so the time
    // test finds it stale again on the next pass.
    if (image) show_picture(entry, *image, set.time_s);
  } else if (current_frame_rgba_into(set.frames, window.rgba_scratch)) {
    // The scratch image is shared by the places in turn. show_picture hands its buffer back, so
    // the next conversion can reuse it.
    show_picture(entry, window.rgba_scratch, set.time_s);
  }
}

void draw_label(ImDrawList* painter, const PlaceCell& cell, const VideoWindow& window,
                const VideoPlace& place) {
  const ImVec2 cell_min{cell.cell.x, cell.cell.y};
  // Intersected with the current clip, so a long title is cut at its own cell and does not run
  // over the neighbour.
  painter->PushClipRect(cell_min, cell_min + ImVec2{cell.cell.w, cell.cell.h}, true);
  // The dot reaches from 13.5 to 4.5 left of the text's start, which leaves a gap as wide as its
  // radius.
  painter->AddCircleFilled({cell.label_x - 9.0f, cell.label_y}, 4.5f, place.place_colour);
  fw::paint_localized_text(painter, {cell.label_x, cell.label_y},
                           fw::Anchor{fw::Align::Min, fw::Align::Center},
                           place_label_text(window, place),
                           fw::context().text_styles.of(fw::TextStyle::Small), place.place_colour);
  painter->PopClipRect();
}

// The single picture's warning over a place whose time lies outside its video, wrapped to
// the picture on a dimmed band, so that its frozen frame is not taken for the lap.
void place_outside_notice(const ImRect& picture, double gap_s) {
  const float pad = 4.0f;
  const fw::Color danger = fw::current_palette().loss;
  fw::Image icon = fw::icon_image("triangle-alert", 14.0f, danger);
  icon.tint = fw::widget_color(danger);
  std::string text = outside_video_text(gap_s);
  if (const std::optional<std::string> hint = outside_video_hint(gap_s)) text += "\n" + *hint;
  const float text_x = picture.Min.x + pad + icon.size.x + ImGui::GetStyle().ItemSpacing.x;
  // At least 1, because ImGui takes a wrap width of zero or less as no wrapping at all.
  const float wrap_w = std::max(picture.Max.x - pad - text_x, 1.0f);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap_w);
  // The band fits the wrapped text but stops at the picture's edges; text that is taller is cut by
  // the clip below.
  const ImVec2 band_max{
      std::min(picture.Max.x, text_x + size.x + pad),
      std::min(picture.Max.y, picture.Min.y + std::max(size.y, icon.size.y) + 2.0f * pad)};

  ImGui::PushClipRect(picture.Min, picture.Max, true);
  ImGui::GetWindowDrawList()->AddRectFilled(picture.Min, band_max,
                                            ImGui::GetColorU32(ImGuiCol_WindowBg, 0.8f));
  ImGui::SetCursorScreenPos(picture.Min + ImVec2{pad, pad});
  fw::image(icon);
  ImGui::SameLine();
  // ImGui expects the wrap position in window coordinates, scroll included. With the picture's
  // right edge at 500, padding 4, the window at 100 and no scroll, the text wraps at 396.
  ImGui::PushTextWrapPos(picture.Max.x - pad - ImGui::GetWindowPos().x + ImGui::GetScrollX());
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopClipRect();
}

}  // namespace

std::string place_label_text(const VideoWindow& window, const VideoPlace& place) {
  if (!window.playing || !place_ended(place)) return place.place_title;
  return fmt::format("{} · {}", place.place_title, translate("fin du tour", "end of lap"));
}

std::string place_status_text(const VideoPlace& place) {
  // The error comes first, so it is shown whether or not the place has a player.
  if (place.open_error) return *place.open_error;
  return place.player ? translate("Décodage…", "Decoding…") : translate("Ouverture…", "Opening…");
}

void place_grid_ui(VideoWindow& window, VideoView& view, std::size_t view_index, float w, float h,
                   bool view_changed) {
  const std::size_t count = window.places.size();
  // Has to precede the loop, which indexes the view's textures by place number.
  resize_view_textures(view, count);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const PlaceGrid grid = layout_place_grid(count, place_aspect(window), origin.x, origin.y, w, h);
  // The cells share one picture size. It must be set before the loop, because render_place passes
  // it to the renderer.
  window.display_size = {picture_side(grid.picture_w), picture_side(grid.picture_h)};
  window.gpu_view = false;

  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The view's id is part of the ImGui id, so the same place shown in two views does not share one
  // button.
  ImGui::PushID("video_lane");
  ImGui::PushID(fmt::format("{}", view.view_id).c_str());
  for (std::size_t i = 0; i < count && i < grid.cells.size(); ++i) {
    VideoPlace& place = window.places[i];
    std::optional<ViewPicture>& entry = view.view_textures[i];
    const bool on_gpu = gpu_place(window, place);
    if (!on_gpu) render_place(window, place, view, entry, view_changed);

    const PlaceCell& cell = grid.cells[i];
    draw_label(painter, cell, window, place);
    const ImRect picture({cell.picture.x, cell.picture.y},
                         {cell.picture.x + cell.picture.w, cell.picture.y + cell.picture.h});
    ImGui::SetCursorScreenPos(picture.Min);
    ImGui::PushID(static_cast<int>(i));
    // Sides are kept at 1 or more because ImGui asserts on an invisible button of zero size. The
    // button must stay the last item until the gestures are read.
    ImGui::InvisibleButton(
        "##picture", {std::max(picture.GetWidth(), 1.0f), std::max(picture.GetHeight(), 1.0f)});
    ImGui::PopID();
    if (on_gpu) {
      // Read before painting, while the button just submitted is sure to be the last item.
      const ViewGestures gestures = gestures_of_last_item();
      paint_gpu_picture(place.gpu_view_state, window, &*place.player, view, view_index, picture);
      apply_view_gestures(window, view, gestures, picture.GetWidth(), view_index);
    } else if (entry && entry->texture) {
      // Fitted again on each pass, since a texture kept from before a resize may not have the
      // cell's present shape.
      const ImRect drawn = fitted_picture(*entry, picture);
      painter->AddImage(static_cast<ImTextureID>(entry->texture.get()), drawn.Min, drawn.Max);
      // A flat film has no direction to turn, so its gestures are not read.
      if (window.spherical) {
        apply_view_gestures(window, view, gestures_of_last_item(), drawn.GetWidth(), view_index);
      }
    } else {
      const std::string status = place_status_text(place);
      ImFont* font = fw::font(fw::FontId{12.0f, fw::Family::Proportional});
      const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, status.c_str());
      painter->AddText(font, font->FontSize, picture.GetCenter() - size * 0.5f,
                       ImGui::GetColorU32(ImGuiCol_TextDisabled), status.c_str());
    }
    if (const std::optional<double> gap = place_outside_by(place))
      place_outside_notice(picture, *gap);
  }
  ImGui::PopID();
  ImGui::PopID();
  // The cursor was moved around freely above. Going back to the origin and submitting one item of
  // the whole area makes the parent layout count exactly this rectangle.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy({std::max(w, 1.0f), std::max(h, 1.0f)});

  if (view_changed) {
    view.rendered_angles[0] = view.yaw;
    view.rendered_angles[1] = view.pitch;
    view.rendered_angles[2] = view.fov;
  }
}

}  // namespace vexo
