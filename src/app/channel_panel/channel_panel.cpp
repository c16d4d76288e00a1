/*
 * Draws the channel list and turns what the user does in it into changes of state.
 * channel_list_body reads the session as const and returns the gestures as a ChannelPanelActions;
 * apply_channel_panel_actions then opens windows and toggles pins and groups, and hands
 * calibration and filter edits back as ChannelChanges. Gestures name a channel by its index in the
 * session's table, while pins go by channel name and collapsed groups by group key. Pins and
 * collapsed groups thus stay as they are while the rows built from them are being drawn.
 */
#include "app/channel_panel/channel_panel.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/input.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/menus/menu_rows.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "plot_view/common/channel_picker.h"
#include "session/channel_panel/channel_list_cache.h"
#include "session/channel_panel/channel_open.h"
#include "session/channel_panel/channel_rows.h"
#include "session/computed_channels/virtual_channel_actions.h"

// Call flow of one frame:
//   header row        search text and A→Z switch (the list below already reads them)
//   search + rows     `search_channels` and `build_channel_rows`, again only when their
//                     inputs changed (channel_list_cache.h)
//   scroll area       only the rows in view are drawn (ImGuiListClipper); they gather actions
//   drag ghost        drawn from the live payload, so it follows a row scrolled out of view
//   apply             double click, edits, pin toggles, collapse toggles

namespace vexo {

namespace {

// One name serves every row because ImGui hashes it with the id stack. OpenPopup and BeginPopup
// must therefore both run inside the same row's PushID, as they do in channel_row.
constexpr const char* kContextMenu = "vexo_channel_menu";

// A stored false reads the same as an absent name: not pinned.
bool is_pinned(const ChannelListState& channel_list, const std::string& name) {
  const auto it = channel_list.pins.find(name);
  return it != channel_list.pins.end() && it->second;
}

fw::Color half(fw::Color c) {
  return fw::scaled(c, 0.5f);
}

// The right end of the rows: the scroll bar, when shown, starts there.
float rows_right_edge() {
  // GetContentRegionMax is relative to the window, so the window's position is added to get the
  // screen coordinates that the draw list works in.
  return ImGui::GetWindowPos().x + ImGui::GetContentRegionMax().x;
}

// Draws `text` at `pos`, cut with an ellipsis so that it ends before `max_x` (a long name
// would otherwise run under the scroll bar and out of the panel); true when it was cut.
bool draw_text_fitted(ImDrawList* dl, ImFont* font, ImVec2 pos, float max_x, ImU32 colour,
                      std::string_view text) {
  const std::string shown = fw::cut_to_width(font, text, max_x - pos.x);
  fw::draw_text(dl, font, pos, colour, shown);
  // A cut shows as a difference from the full text; channel_row uses the result to decide whether
  // the tooltip must spell out the name.
  return shown != text;
}

// Places the switch and the search field by absolute position, then claims the row's whole area as
// one item for the layout.
void header_row(ChannelListState& channel_list) {
  const fw::Palette& pal = fw::current_palette();
  const std::string_view az = "A→Z";
  ImFont* switch_font = fw::font(fw::medium_font(12));
  const float switch_w = fw::text_size(switch_font, az).x + fw::pt(24);
  const float switch_h = switch_font->FontSize + fw::pt(12);
  const float field_h = std::max(fw::pt(24), ImGui::GetFrameHeight());
  // The taller of the two parts sets the row's height and each is centred in it: with a 24-high
  // switch and a 30-high field, the switch starts 3 lower than the field.
  const float row_h = std::max(switch_h, field_h);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  const float gap = ImGui::GetStyle().ItemSpacing.x;

  // Laid out from the right: the switch at the edge, the field in what is left of it.
  ImGui::SetCursorScreenPos({start.x + avail - switch_w, start.y + (row_h - switch_h) * 0.5f});
  const fw::Response sw = fw::toggle_switch(channel_list.channel_sort_az, az);
  if (sw.hovered) {
    fw::tooltip(
        translate("Trier par nom (A→Z) / ordre du fichier", "Sort by name (A→Z) / file order"));
  }
  ImGui::SetCursorScreenPos({start.x, start.y + (row_h - field_h) * 0.5f});
  // The field takes what the switch and the gap leave: 200 available, a 60-wide switch and a gap
  // of 8 give 132. The floor keeps the width positive, since BeginChild reads zero or a negative
  // width as "fill the rest", not as a narrow field.
  const float field_w = std::max(fw::pt(40), avail - switch_w - gap);
  if (ImGui::BeginChild("vexo_channel_search", {field_w, field_h}, false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    // The id stays "channel_search" in both languages, so a switch keeps the field's focus.
    fw::text_field(channel_list.channel_search,
                   fmt::format("{}##channel_search", translate("Rechercher…", "Search…")));
  }
  // ImGui wants EndChild even when BeginChild returned false, so it stands outside the if.
  ImGui::EndChild();
  ImGui::SetCursorScreenPos(start);
  // Moving the cursor by hand reserves no space. This item, placed from the row's start, makes the
  // next widget begin below the taller part.
  ImGui::Dummy({avail, row_h});
  (void)pal;
}

// An invisible button takes the clicks over the whole row, and the icon and text are painted on
// top of it. The position is read first because the button moves the cursor on.
void group_header(const ChannelGroupHeader& h, ChannelPanelActions& actions, float row_h) {
  const fw::Palette& pal = fw::current_palette();
  const bool pinned = h.key == kPinnedGroupKey;
  const std::string text =
      pinned ? fmt::format(fmt::runtime(translate("Épinglés  ({})", "Pinned  ({})")), h.count)
             : fmt::format("{}  ({})", h.key, h.count);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // Each header's button is called "##group", so the key on the id stack is what tells them apart.
  ImGui::PushID(h.key.c_str(), h.key.c_str() + h.key.size());
  // The width is kept at 1 or more because ImGui asserts on an invisible button of zero size.
  const bool clicked =
      ImGui::InvisibleButton("##group", {std::max(1.0f, ImGui::GetContentRegionAvail().x), row_h});
  ImGui::PopID();
  // The pinned group cannot be collapsed: a click on it is dropped here, and its icon is a star in
  // place of a chevron.
  if (clicked && !pinned) actions.collapse_toggles.push_back(h.key);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const fw::Color tint = pinned ? pal.accent : pal.text_muted;
  fw::Image icon = fw::icon_image(pinned        ? "star"
                                  : h.collapsed ? "chevron-right"
                                                : "chevron-down",
                                  14, tint);
  icon.tint = fw::widget_color(tint);
  fw::draw_image(dl, icon, {pos.x, pos.y + (row_h - icon.size.y) * 0.5f});
  ImFont* strong = fw::font(fw::semibold_font(13));
  const ImVec2 ts = fw::text_size(strong, text);
  draw_text_fitted(dl, strong, {pos.x + fw::pt(14) + fw::pt(6), pos.y + (row_h - ts.y) * 0.5f},
                   rows_right_edge(), fw::widget_color(pal.text), text);
}

void context_menu(const LoadedSession& loaded, const ChannelListState& channel_list,
                  std::size_t index, ChannelPanelActions& actions) {
  // Runs for each row drawn, but goes further only for the row whose popup is open. EndPopup must
  // be skipped when BeginPopup returns false, hence the plain return.
  if (!ImGui::BeginPopup(kContextMenu)) return;
  const Dataset& ds = *loaded.session;
  const Channel& ch = ds.channels[index];
  fw::weak_label(ch.name);
  // An edit carries both a calibration and a filter part. CalibrationUnchanged makes this one
  // leave the calibration alone when it is applied.
  if (const auto filter = channel_filter_menu(ds, index)) {
    actions.edits.push_back(ChannelEdit{CalibrationUnchanged{}, filter->channel, filter->filter});
  }
  // A result without a calibration means "remove it", which differs from CalibrationUnchanged. The
  // nullopt in last place leaves the filter as it is.
  if (const auto cal = channel_calibration_menu(ds, index)) {
    actions.edits.push_back(ChannelEdit{
        cal->cal ? CalibrationChange{*cal->cal} : CalibrationChange{CalibrationRemoved{}},
        cal->channel, std::nullopt});
  }
  if (ch.formula &&
      menu_row("square-function", translate("Modifier la formule…", "Edit formula…"), true)) {
    // Only the index is noted here; the editor is filled in apply_channel_panel_actions, once the
    // list has been drawn.
    actions.formula_to_edit = index;
    close_menu();
  }
  ImGui::EndPopup();
}

// Lays out one row from left to right, with pos.x moving on past each part. Clicks are taken by
// two invisible buttons, the pin and the name; the rest is painted and takes no input.
void channel_row(const LoadedSession& loaded, const ChannelListState& channel_list,
                 std::size_t index, ChannelPanelActions& actions, float row_h) {
  const fw::Palette& pal = fw::current_palette();
  const Dataset& ds = *loaded.session;
  const Channel& ch = ds.channels[index];
  // The ids "##pin", "##name" and the context menu repeat in every row; the index on the id stack
  // keeps them distinct.
  ImGui::PushID(static_cast<int>(index));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 row_start = ImGui::GetCursorScreenPos();
  ImVec2 pos = row_start;
  const float row_top = pos.y;

  // 1. Pin star.
  const float star = fw::pt(12);
  ImGui::SetCursorScreenPos({pos.x, row_top + (row_h - star) * 0.5f});
  if (ImGui::InvisibleButton("##pin", {star, star})) actions.pin_toggles.push_back(ch.name);
  if (ImGui::IsItemHovered()) fw::tooltip(translate("Épingler / désépingler", "Pin / unpin"));
  const fw::Color star_tint = is_pinned(channel_list, ch.name) ? pal.accent : half(pal.text_muted);
  fw::Image star_img = fw::icon_image("star", 12, star_tint);
  star_img.tint = fw::widget_color(star_tint);
  fw::draw_image(dl, star_img, ImGui::GetItemRectMin());
  pos.x += star + style.ItemSpacing.x;

  // 2. Rate and unit, centred in a 64-point slot.
  const std::string unit = ch.cal ? ch.cal->unit : std::string();
  // A formula whose inputs are absent has no samples of its own: its rate would be that of
  // the placeholder it holds.
  const std::string missing = channel_missing_note(ds, ch);
  const std::string rate =
      channel_rate_text(missing.empty() ? channel_sample_rate(ds, ch) : 0.0, unit);
  ImFont* body = ImGui::GetFont();
  const float slot = fw::pt(64);
  const ImVec2 rs = fw::text_size(body, rate);
  // The slot keeps its width whatever the text measures, so the icons and names after it line up
  // from row to row. A text 40 wide in a slot of 64 starts 12 in.
  fw::draw_text(dl, body, {pos.x + (slot - rs.x) * 0.5f, row_top + (row_h - rs.y) * 0.5f},
                fw::widget_color(pal.text_muted), rate);
  pos.x += slot + style.ItemSpacing.x;

  // 3. Kind icon.
  const float icon_px = fw::pt(14);
  fw::Image kind = fw::icon_image(channel_kind_icon(ch), 14, pal.text_muted);
  kind.tint = fw::widget_color(pal.text_muted);
  fw::draw_image(dl, kind, {pos.x, row_top + (row_h - kind.size.y) * 0.5f});
  pos.x += icon_px + style.ItemSpacing.x;

  // 4. The name carries every interaction of the row; cut to the rows' width, it shows
  // whole in its tooltip.
  const ImVec2 ns = fw::text_size(body, ch.name);
  // The sensitive area ends with the visible name: with 120 left, a name 90 wide gets 90 and a
  // name 200 wide gets 120. Empty space to the right of a short name does not react.
  const float name_w = std::min(ns.x, rows_right_edge() - pos.x);
  ImGui::SetCursorScreenPos({pos.x, row_top});
  ImGui::InvisibleButton("##name", {std::max(name_w, 1.0f), row_h},
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // Painting through the draw list submits no item, so the hover, click and drag calls below still
  // refer to the "##name" button. A widget put between them would take its place.
  const bool cut = draw_text_fitted(dl, body, {pos.x, row_top + (row_h - ns.y) * 0.5f},
                                    rows_right_edge(), fw::widget_color(pal.icon), ch.name);
  // The note about missing inputs is painted only after a name that fits whole; in either case the
  // tooltip carries it.
  if (!missing.empty() && !cut) {
    const float gap = style.ItemSpacing.x;
    draw_text_fitted(dl, body, {pos.x + ns.x + gap, row_top + (row_h - ns.y) * 0.5f},
                     rows_right_edge(), fw::widget_color(pal.text_muted), missing);
  }
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const auto entry = channel_list.glossary.find(ch.name);
    // An entry made up only of blanks counts as no description. The trimming serves this test
    // alone, and the tooltip shows the text as stored.
    const bool described =
        entry != channel_list.glossary.end() && !unicode::trim(entry->second).empty();
    // The missing-inputs note comes before the glossary text. The name is added when it was cut,
    // and always beside the note; a glossary text stands alone only when the row already shows the
    // whole name.
    if (!missing.empty()) {
      fw::tooltip(ch.name + "\n" + missing);
    } else if (cut && described) {
      fw::tooltip(ch.name + "\n" + entry->second);
    } else if (cut) {
      fw::tooltip(ch.name);
    } else if (described) {
      fw::tooltip(entry->second);
    }
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) actions.double_clicked = index;
  }
  // Opened before context_menu runs, so the menu can appear in the same frame as the click.
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup(kContextMenu);
  // The flag turns off ImGui's own preview tooltip, as drag_ghost draws the name instead.
  if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
    const std::size_t payload = index;
    // ImGui copies the bytes of the payload, so handing it the address of a local is fine.
    ImGui::SetDragDropPayload(kChannelDragPayload, &payload, sizeof payload);
    ImGui::EndDragDropSource();
  }
  context_menu(loaded, channel_list, index, actions);

  // The row is one line of the list's fixed height, whatever its parts measured.
  ImGui::SetCursorScreenPos(row_start);
  ImGui::Dummy({1.0f, row_h});
  ImGui::PopID();
}

// The floating name under the pointer while a channel is dragged.
void drag_ghost(const LoadedSession& loaded) {
  const auto channel = channel_of_drag_payload(ImGui::GetDragDropPayload());
  // The payload is a bare index, so it is checked against the session open now, which may have
  // fewer channels than the index needs.
  if (!channel || !loaded.session || *channel >= loaded.session->channels.size()) return;
  if (!ImGui::IsMousePosValid()) return;
  const fw::Palette& pal = fw::current_palette();
  ImGui::SetNextWindowPos(ImGui::GetIO().MousePos + fw::pt(12, 4));
  // ImGui keeps a window's size under its name. One name per channel stops the ghost from starting
  // at the size fitted to another channel's name.
  const std::string id = fmt::format("##drag_ghost{}", *channel);
  // NoInputs lets the pointer reach the plot window beneath the ghost, which is where the drop has
  // to land.
  ImGui::Begin(id.c_str(), nullptr,
               ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav);
  fw::Image icon = fw::icon_image("chart-line", 14, pal.icon);
  icon.tint = fw::widget_color(pal.icon);
  fw::image(icon);
  ImGui::SameLine();
  ImGui::TextUnformatted(loaded.session->channels[*channel].name.c_str());
  ImGui::End();
}

// The hint on one line when it fits the panel; else each of its " · " parts on lines of its
// own, wrapped at the panel's edge when even a part is too long.
void hint(std::string_view text, fw::Color colour) {
  // The font is pushed before measuring and drawing, so the fit test and the drawn text agree on
  // the width.
  ImFont* body = fw::font(fw::context().text_styles.body);
  ImGui::PushFont(body);
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  ImGui::PushTextWrapPos(0.0f);
  const bool fits = fw::text_size(body, text).x <= ImGui::GetContentRegionAvail().x;
  constexpr std::string_view kJoin = " · ";
  while (!text.empty()) {
    // When the text fits, npos makes the whole of it one part. Otherwise the English hint becomes
    // "Double-click: open" and "Drag onto a window: add"; the joining dot is dropped, and the last
    // part empties the text and ends the loop.
    const std::size_t at = fits ? std::string_view::npos : text.find(kJoin);
    const std::string_view part = text.substr(0, at);
    // A part is a slice with no terminating null, so its length is passed along with it.
    ImGui::TextWrapped("%.*s", static_cast<int>(part.size()), part.data());
    text = at == std::string_view::npos ? std::string_view{} : text.substr(at + kJoin.size());
  }
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

}  // namespace

// Null, a foreign type and a wrong size are ruled out in that order before any byte is read. The
// index itself is not compared with a channel table: the caller has to do that, as drag_ghost
// does.
std::optional<std::size_t> channel_of_drag_payload(const ImGuiPayload* payload) {
  if (!payload || !payload->IsDataType(kChannelDragPayload)) return std::nullopt;
  if (payload->DataSize != static_cast<int>(sizeof(std::size_t))) return std::nullopt;
  std::size_t index = 0;
  // The payload's data is untyped bytes, so it is copied out rather than read through a cast
  // pointer, which would rely on its alignment.
  std::memcpy(&index, payload->Data, sizeof index);
  return index;
}

// Without a session it shows a prompt and returns an empty set of actions, so nothing below that
// point needs to test the session again.
ChannelPanelActions channel_list_body(const LoadedSession& loaded, ChannelListState& channel_list) {
  const fw::Palette& pal = fw::current_palette();
  fw::section_title(translate("Canaux", "Channels"));
  hint(translate("Double-clic : ouvrir · Glisser sur une fenêtre : ajouter",
                 "Double-click: open · Drag onto a window: add"),
       pal.text_muted);
  ImGui::Dummy({0, fw::pt(4)});
  if (loaded.session) header_row(channel_list);
  ImGui::Separator();
  if (!loaded.session) {
    ImGui::TextDisabled("%s", translate("Ouvrez un fichier pour lister les canaux.",
                                        "Open a file to list the channels."));
    return {};
  }

  // Search text, sort switch, pins and collapsed groups all feed the rows. Toggles gathered below
  // are applied after this function returns, so the rows reflect them on the next frame.
  const ChannelListCache& list =
      channel_list_rows(channel_list.channel_list_cache, channel_list.channel_name_index,
                        *loaded.session, channel_list.channel_search, channel_list.channel_sort_az,
                        channel_list.pins, channel_list.collapsed_channel_groups);
  if (list.matches == 0) {
    ImGui::Dummy({0, fw::pt(4)});
    ImGui::TextDisabled("%s", translate("Aucun canal ne correspond.", "No channel matches."));
  }
  const std::vector<ChannelListRow>& rows = list.rows;

  ChannelPanelActions actions;
  if (ImGui::BeginChild("vexo_channel_rows", {0, 0}, false)) {
    const float row_h = ImGui::GetFrameHeight();
    ImGuiListClipper clipper;
    // The clipper finds the visible rows by dividing by this fixed height, so headers and channel
    // rows must both take exactly row_h plus the spacing. With 22 and 4, each row counts 26 and a
    // view 260 high holds ten.
    clipper.Begin(static_cast<int>(rows.size()), row_h + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
      for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
        const ChannelListRow& row = rows[static_cast<std::size_t>(r)];
        if (const auto* h = std::get_if<ChannelGroupHeader>(&row)) {
          group_header(*h, actions, row_h);
        } else {
          channel_row(loaded, channel_list, std::get<ChannelRow>(row).index, actions, row_h);
        }
      }
    }
  }
  ImGui::EndChild();
  drag_ghost(loaded);
  return actions;
}

// Takes the actions by value so that the edits can be moved out of them. Absent or empty actions
// make each step do nothing.
ChannelChanges apply_channel_panel_actions(const LoadedSession& loaded, ViewState& view,
                                           VirtualChannelEditor& formula_editor,
                                           ChannelListState& channel_list,
                                           ChannelPanelActions actions) {
  if (actions.double_clicked) open_channel_in_time_window(loaded, view, *actions.double_clicked);
  if (actions.formula_to_edit && loaded.session) {
    edit_virtual_channel(formula_editor, *loaded.session, *actions.formula_to_edit);
  }
  for (const std::string& name : actions.pin_toggles) {
    if (is_pinned(channel_list, name)) {
      // Unpinning removes the entry rather than storing false, so the map does not keep names that
      // are no longer pinned.
      channel_list.pins.erase(name);
    } else {
      channel_list.pins[name] = true;
    }
  }
  for (const std::string& key : actions.collapse_toggles) {
    // erase returns how many keys it removed. Zero means the group was expanded, so its key is
    // inserted; one means it was collapsed and is now open again.
    if (!channel_list.collapsed_channel_groups.erase(key))
      channel_list.collapsed_channel_groups.insert(key);
  }
  ChannelChanges out;
  for (ChannelEdit& edit : actions.edits) out.add(std::move(edit));
  return out;
}

}  // namespace vexo
