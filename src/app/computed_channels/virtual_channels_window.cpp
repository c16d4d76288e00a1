/*
 * Draws the virtual-channel window: the list of formula channels, the computed ones, the fields of
 * the editor and a filterable list of names to insert. The data set is read only; typing, name
 * insertion and loading a channel change the editor state at once, while submitting and deleting
 * are returned as channel changes. Indices gathered while drawing refer to the data set's channel
 * list and are resolved before the function that gathered them returns. Two small button helpers
 * and their width functions share one layout rule, which lets the available list size its box
 * before drawing it.
 */
#include "app/computed_channels/virtual_channels_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/input.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"

// Call flow of one frame: the rows are drawn from the table as it stands and gather an edit
// and a delete request; the edit loads the editor once both lists are drawn. The deletion and
// the editor's Add or Update button come back as requests: the frame's channel step makes
// them after every window was drawn, and recomputes the formula channels once.

namespace vexo {

namespace {

constexpr fw::Color kErrorColour = fw::opaque(226, 93, 93);

fw::FontId small_font() {
  return fw::context().text_styles.small;
}
fw::FontId body_font() {
  return fw::context().text_styles.body;
}

void small_strong(std::string_view text) {
  fw::label(text, fw::semibold_font(small_font().size), fw::current_palette().text);
}

void editor_tooltip(const char* text) {
  fw::item_tooltip(text);
}

// A 20-point button holding a 14-point icon in the palette's icon colour.
bool row_icon_button(const char* icon, const char* hover) {
  const fw::Palette& pal = fw::current_palette();
  // The icon's name sets the two buttons of a row apart, as both use the same "##icon" label; the
  // row's own index, pushed by the caller, separates the rows.
  ImGui::PushID(icon);
  const bool clicked = ImGui::InvisibleButton("##icon", fw::pt(20, 20));
  ImGui::PopID();
  // The invisible button supplies the hit area and the layout; everything visible is painted over
  // its rectangle. No other item may be submitted before the tooltip call below, which refers to
  // the last one.
  const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) {
    dl->AddRectFilled(r.Min, r.Max, ImGui::GetColorU32(ImGuiCol_ButtonHovered),
                      ImGui::GetStyle().FrameRounding);
  }
  fw::Image img = fw::icon_image(icon, 14, pal.icon);
  img.tint = fw::widget_color(pal.icon);
  fw::draw_image(dl, img, r.GetCenter() - img.size * 0.5f);
  editor_tooltip(hover);
  return clicked;
}

// A small framed button showing `text` as it is (a channel name may hold "##" or "%").
bool small_text_button(std::string_view text, std::size_t id) {
  // The text is painted separately instead of being passed as a label, because ImGui would cut a
  // label at "##" and derive the identity from it.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* f = fw::font(body_font());
  const ImVec2 size = fw::text_size(f, text) + ImVec2(style.FramePadding.x * 2, 0);
  ImGui::PushID(static_cast<int>(id));
  // ImGui does not accept an invisible button of zero width, so an empty text without padding
  // still gets one pixel.
  const bool clicked = ImGui::InvisibleButton("##small", {std::max(size.x, 1.0f), size.y});
  ImGui::PopID();
  const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImU32 fill = ImGui::GetColorU32(ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                                        : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                 : ImGuiCol_Button);
  ImGui::RenderFrame(r.Min, r.Max, fill, true, style.FrameRounding);
  fw::draw_text(ImGui::GetWindowDrawList(), f, {r.Min.x + style.FramePadding.x, r.Min.y},
                fw::widget_color(fw::current_palette().text), text);
  return clicked;
}

// Has to stay equal to the width computed by the button itself, since the wrapping decision and
// the line count both rely on it before the button exists.
float small_button_width(std::string_view text) {
  return fw::text_size(fw::font(body_font()), text).x + ImGui::GetStyle().FramePadding.x * 2;
}

// Lines the wrapping row needs for buttons of these widths in `avail` points.
std::size_t wrapped_line_count(const std::vector<float>& widths, float avail) {
  // With a gap of 8 and 100 available, widths of 40, 50 and 30 need two lines: 40 + 8 + 50 = 98
  // fits, then 98 + 8 + 30 = 136 does not, and the third button opens a new line. A button wider
  // than the space gets a line to itself, and an empty list needs none.
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  std::size_t lines = widths.empty() ? 0 : 1;
  float x = 0.0f;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i > 0 && x + gap + widths[i] > avail) {
      ++lines;
      x = widths[i];
    } else {
      x += (i > 0 ? gap : 0.0f) + widths[i];
    }
  }
  return lines;
}

// Buttons side by side, going to a new line where the next would pass the right edge; the
// index of the clicked one.
std::optional<std::size_t> wrapping_buttons(const std::vector<std::string>& labels,
                                            const char* hover) {
  std::optional<std::size_t> clicked;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The first button starts wherever the cursor stands. Each later one joins the line of the
    // previous button only if its whole width fits; otherwise ImGui's normal flow puts it on the
    // next line.
    if (i > 0 && ImGui::GetItemRectMax().x + gap + small_button_width(labels[i]) <= right) {
      ImGui::SameLine();
    }
    // The position serves as identity, so two channels with the same name remain separate buttons.
    if (small_text_button(labels[i], i)) clicked = i;
    if (hover) editor_tooltip(hover);
  }
  return clicked;
}

// What the rows asked for, as indices into the data set's channels. Holding the requests until the
// loop is over means the rows are all drawn from the same table.
struct RowRequests {
  std::optional<std::size_t> edit;
  std::optional<std::size_t> remove;
};

void formula_row(const Channel& ch, std::size_t index, RowRequests& requests) {
  const fw::Palette& pal = fw::current_palette();
  // The channel's index in the data set keeps the buttons of different rows apart, even when their
  // names are equal.
  ImGui::PushID(static_cast<int>(index));
  if (row_icon_button("trash-2", translate("Supprimer", "Delete"))) requests.remove = index;
  ImGui::SameLine();
  if (row_icon_button("pencil", translate("Modifier", "Edit"))) requests.edit = index;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  fw::label(virtual_channel_label(ch), fw::semibold_font(body_font().size), pal.text);
  ImGui::SameLine();
  // A channel without a stored formula shows a bare "= " instead of failing.
  fw::label(fmt::format("= {}", ch.formula.value_or(std::string())), body_font(), pal.text_muted);
  ImGui::PopID();
}

void computed_section(const Dataset& ds, const std::vector<std::size_t>& computed,
                      VirtualChannelEditor& editor) {
  ImGui::Dummy({0, fw::pt(4)});
  small_strong(translate("Calculés (fusion, distance, recalage… — lecture seule)",
                         "Computed (fusion, distance, recal… — read-only)"));
  std::vector<std::string> labels;
  labels.reserve(computed.size());
  for (const std::size_t i : computed) labels.push_back(virtual_channel_label(ds.channels[i]));
  // The buttons are identified by their position alone, so this scope keeps them from clashing
  // with other wrapping lists in the window.
  ImGui::PushID("vexo_vc_computed");
  const auto clicked = wrapping_buttons(labels, translate("Cliquer pour insérer dans la formule",
                                                          "Click to insert into the formula"));
  ImGui::PopID();
  // The click is a position among the labels, so it goes through `computed` to reach the channel:
  // a click on button 1 with computed = {3, 7} inserts channel 7. The exact name is inserted, not
  // the label shown.
  if (clicked) insert_channel_name(editor, ds.channels[computed[*clicked]].name);
}

void field_grid(VirtualChannelEditor& editor) {
  // The table is ended only if it was begun; when ImGui skips it, no field may be submitted
  // either.
  if (!ImGui::BeginTable("vexo_vc_fields", 2, ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("##field", ImGuiTableColumnFlags_WidthStretch);
  // Opens a row, writes the label in the fixed column and leaves the cursor in the stretching one,
  // so the next widget submitted becomes the field of that row.
  const auto row_label = [](const char* text) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::TableSetColumnIndex(1);
  };
  row_label(translate("Nom", "Name"));
  ImGui::InputText("##vc_name", &editor.name);
  row_label(translate("Unité", "Unit"));
  ImGui::SetNextItemWidth(fw::pt(80));
  ImGui::InputText("##vc_unit", &editor.unit);
  row_label(translate("Formule", "Formula"));
  ImGui::PushFont(fw::font(fw::TextStyle::Monospace));
  // Measured after the monospace font is pushed, so the box holds two lines of the font it is
  // typed in.
  const float height = ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2;
  // A width of -FLT_MIN makes the box reach the right edge of its column.
  ImGui::InputTextMultiline("##vc_formula", &editor.formula, {-FLT_MIN, height});
  ImGui::PopFont();
  ImGui::EndTable();
}

void available_channels(const Dataset& ds, VirtualChannelEditor& editor) {
  const std::string header =
      fmt::format("{}###vexo_vc_available", translate("Canaux disponibles (cliquer pour insérer)",
                                                      "Available channels (click to insert)"));
  // While the header is closed nothing below runs, so neither the filter nor the width
  // measurements cost anything.
  if (!ImGui::CollapsingHeader(header.c_str())) return;
  fw::text_field(editor.channel_filter,
                 fmt::format("{}##vc_filter", translate("Filtrer…", "Filter…")));
  const std::vector<std::size_t> shown = insertable_channels(ds, editor.channel_filter);
  if (shown.empty()) {
    ImGui::TextUnformatted(translate("Aucun canal.", "No channel."));
    return;
  }
  std::vector<std::string> names;
  std::vector<float> widths;
  names.reserve(shown.size());
  widths.reserve(shown.size());
  // Names and widths are gathered together, because the height of the box has to be known before
  // its first button is drawn.
  for (const std::size_t i : shown) {
    names.push_back(ds.channels[i].name);
    widths.push_back(small_button_width(names.back()));
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line_h = ImGui::GetFontSize() + style.ItemSpacing.y;
  // Padding on both sides and a scrollbar are subtracted even if no scrollbar appears. The count
  // can then come out a line too high, but the list is not cut short when the bar takes its space.
  const float avail =
      ImGui::GetContentRegionAvail().x - style.WindowPadding.x * 2 - style.ScrollbarSize;
  // Three lines of 20 with a padding of 8 ask for 3 * 20 + 2 * 8 = 76. Beyond 140 points the box
  // stops growing and scrolls.
  const float wanted =
      static_cast<float>(wrapped_line_count(widths, avail)) * line_h + style.WindowPadding.y * 2;
  std::optional<std::size_t> clicked;
  if (ImGui::BeginChild("vexo_vc_available_list", {0, std::min(wanted, fw::pt(140))}, true)) {
    clicked = wrapping_buttons(names, nullptr);
  }
  // Required even when the child reports that it is not visible. The insertion waits until the
  // child is closed and uses the position in `names`, which was filled in the same order as the
  // buttons.
  ImGui::EndChild();
  if (clicked) insert_channel_name(editor, names[*clicked]);
}

}  // namespace

bool virtual_channel_editor(VirtualChannelEditor& editor) {
  // Read once before any button, so the choice between Update and Add holds for the whole row,
  // even if New resets the editor in the middle of it. New acts on the editor directly and does
  // not count as a submission.
  const bool update = editor.target_name.has_value();
  const bool submitted =
      update ? fw::icon_button("check", translate("Mettre à jour", "Update")).clicked
             : fw::icon_button("plus", translate("Ajouter", "Add")).clicked;
  if (update) {
    ImGui::SameLine();
    if (fw::icon_button(std::nullopt, translate("Nouveau", "New")).clicked) {
      start_new_virtual_channel(editor);
    }
  }
  return submitted;
}

ChannelChanges virtual_channels_list(VirtualChannelEditor& editor, const Dataset& ds) {
  const fw::Palette& pal = fw::current_palette();
  const VirtualChannelLists lists = virtual_channel_lists(ds);
  if (lists.formula.empty() && lists.computed.empty()) {
    ImGui::TextUnformatted(
        translate("Aucun canal virtuel pour l'instant.", "No virtual channel yet."));
  }
  // Collects at most one edit and one deletion; a later row would overwrite an earlier one.
  RowRequests requests;
  if (!lists.formula.empty()) {
    small_strong(translate("À formule (éditables)", "Formula (editable)"));
    for (const std::size_t i : lists.formula) formula_row(ds.channels[i], i, requests);
  }
  if (!lists.computed.empty()) computed_section(ds, lists.computed, editor);

  ChannelChanges changes;
  // Loading comes before the fields are drawn, so they show the chosen channel in the same frame.
  if (requests.edit) edit_virtual_channel(editor, ds, *requests.edit);
  // The deletion names the channel rather than passing its index, so it does not depend on
  // positions staying the same until it is carried out.
  if (requests.remove) changes.add(DeleteFormulaChannel{ds.channels[*requests.remove].name});

  ImGui::Separator();
  field_grid(editor);
  // The message comes from the editor state and stays under the fields for as long as it is set
  // there.
  if (editor.error) wrapped_text(*editor.error, body_font(), kErrorColour);
  // The request itself is built empty: the name, unit and formula remain in the editor.
  if (virtual_channel_editor(editor)) changes.add(SubmitFormulaChannel{});
  if (fw::icon_button("book-open",
                      translate("Référence complète des fonctions…", "Full function reference…"))
          .clicked) {
    // Only raises the flag; the reference window draws itself from it and clears it when closed.
    editor.reference_open = true;
  }
  wrapped_text(translate("Canaux : nom exact, ou [nom] si espaces/symboles. Constantes : pi, e, "
                         "g, time.",
                         "Channels: exact name, or [name] if it has spaces/symbols. Constants: "
                         "pi, e, g, time."),
               small_font(), pal.text_muted);
  available_channels(ds, editor);
  return changes;
}

ChannelChanges show_virtual_channels_window(VirtualChannelEditor& editor, const Dataset& ds) {
  if (!editor.open) return {};
  // The dialog works on a local flag that is copied back at the end, so the body is drawn from an
  // editor still marked open.
  bool open = true;
  ChannelChanges changes;
  const std::string title =
      fmt::format("{}###vexo_virtual_channels", translate("Canaux virtuels", "Virtual channels"));
  // The height follows the contents every frame, so that opening the list of channels or a
  // refusal below the editor is seen at once; the width stays the user's.
  float width = fw::pt(460);
  // The window's full size is looked up by the same title, and its width is handed back unchanged
  // each frame. Until the window exists, 460 points are used.
  if (const ImGuiWindow* known = ImGui::FindWindowByName(title.c_str())) width = known->SizeFull.x;
  // A height of 0 tells ImGui to fit the contents on that axis; the condition has to apply every
  // frame for the height to keep following them.
  ImGui::SetNextWindowSize({width, 0}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &open)) changes = virtual_channels_list(editor, ds);
  // Called whether or not the dialog showed its contents, to balance the begin call.
  ImGui::End();
  editor.open = open;
  return changes;
}

}  // namespace vexo
