#include "app/shell/status_bar.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/pills.h"
#include "VexoFramework/widgets/tooltip.h"
#include "VexoFramework/zoom.h"
#include "app/ui/busy_spinner.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "session/laps/lap_texts.h"

namespace vexo {

namespace {

void icon(std::string_view name, fw::Color tint) {
  fw::image(fw::icon_image(name, 14.0f, tint));
  ImGui::SameLine();
}

void text(std::string_view s, fw::FontId font, fw::Color color) {
  fw::label(s, font, color);
  ImGui::SameLine();
}

fw::FontId sized(float size) {
  fw::FontId f = fw::context().text_styles.body;
  f.size = size;
  return f;
}

void separator() {
  ImGui::TextDisabled("|");
  ImGui::SameLine();
}

// The left group's room before the version and zoom group. A text too long for what is left
// ends with "…" at the limit and nothing is drawn after it: a hard cut would leave half a
// word running up to the version label, which reads as the two overlapping.
struct LeftRoom {
  float limit = 0.0f;  // screen x
  bool full = false;
};

float cursor_x() {
  return ImGui::GetCursorScreenPos().x;
}

// Whether an item `width` wide still fits; when it does not, the row ends there.
bool fits(LeftRoom& room, float width) {
  if (room.full) return false;
  if (cursor_x() + width <= room.limit) return true;
  room.full = true;
  return false;
}

// `s` from the cursor up to the limit, ending with "…", as one item of that width.
void ellipsized(std::string_view s, ImFont* f, ImU32 colour, float limit) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size{std::max(0.0f, limit - at.x), f->FontSize};
  ImGui::ItemSize(size);
  ImGui::PushFont(f);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, {limit, at.y + size.y}, limit, limit,
                            s.data(), s.data() + s.size(), nullptr);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::SameLine();
}

void left_text(LeftRoom& room, std::string_view s, fw::FontId font, fw::Color color) {
  if (room.full) return;
  ImFont* f = fw::font(font);
  if (fits(room, fw::text_size(f, s).x)) {
    text(s, font, color);
  } else {
    ellipsized(s, f, fw::widget_color(color), room.limit);
  }
}

void left_icon(LeftRoom& room, std::string_view name, fw::Color tint) {
  if (fits(room, fw::pt(14))) icon(name, tint);
}

void left_separator(LeftRoom& room) {
  if (fits(room, ImGui::CalcTextSize("|").x)) separator();
}

std::string source_file_name(const std::string& source) {
  const std::filesystem::path path(source);
  const std::string name = path.filename().string();
  if (name.empty() || !unicode::is_valid_utf8(name)) return source;
  return name;
}

ImGuiID right_width_key() {
  return ImGui::GetID("status_right_width");
}

// The version and zoom group's width as measured in the last frame (a guess before that).
float right_group_width() {
  return ImGui::GetStateStorage()->GetFloat(right_width_key(), 200.0f);
}

// True when the zoom was changed.
bool right_side(fw::Settings& settings) {
  const fw::Palette& p = fw::current_palette();
  const std::string version = fmt::format("VexoViewer · v{:04d}", VEXO_BUILD_NUMBER);
  // Placed by the width it had in the last frame, at the right edge whatever the left group
  // holds (that group is clipped before it).
  const float width = right_group_width();
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMin().x, right - width));
  const float start = ImGui::GetCursorScreenPos().x;
  text(version, sized(12.0f), p.text_muted);
  separator();
  const bool zoomed = fw::zoom_toolbar(settings);
  ImGui::SameLine(0, 0);
  ImGui::GetStateStorage()->SetFloat(right_width_key(),
                                     ImGui::GetCursorScreenPos().x - start + 2.0f);
  ImGui::NewLine();
  return zoomed;
}

}  // namespace

std::size_t session_sample_count(const Dataset& ds) {
  if (ds.channels.empty()) return ds.time.size();
  std::size_t most = 0;
  for (const Channel& ch : ds.channels) most = std::max(most, ch.values.size());
  return most;
}

std::string session_summary_text(std::size_t samples, std::size_t channels) {
  // French takes the singular for 0 and 1, English for 1 only.
  const bool english = is_english();
  const auto one = [&](std::size_t n) { return english ? n == 1 : n < 2; };
  return fmt::format(
      "· {} {} · {} {}", samples,
      one(samples) ? translate("échantillon", "sample") : translate("échantillons", "samples"),
      channels, one(channels) ? translate("canal", "channel") : translate("canaux", "channels"));
}

namespace {

// The notice as a frameless clickable label, cut like the other texts; true when clicked.
bool note_label(LeftRoom& room, const std::string& note, fw::Color color) {
  const ImVec2 size = ImGui::CalcTextSize(note.c_str());
  const bool whole = fits(room, size.x);
  const float width = whole ? size.x : std::max(0.0f, room.limit - cursor_x());
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(color));
  ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked =
      ImGui::Selectable(whole ? note.c_str() : "##status_note", false, 0, {width, size.y});
  if (!whole) {
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, {room.limit, at.y + size.y},
                              room.limit, room.limit, note.c_str(), nullptr, &size);
  }
  ImGui::PopStyleColor(2);
  if (ImGui::IsItemHovered()) fw::tooltip(translate("Cliquer pour masquer", "Click to dismiss"));
  ImGui::SameLine();
  return clicked;
}

// The file being read to become the session, by its name as the session line shows it.
std::string opening_text(const std::filesystem::path& path) {
  return fmt::format(fmt::runtime(translate("Ouverture de {}…", "Opening {}…")),
                     source_file_name(platform::path_display(path)));
}

}  // namespace

StatusBarRequests status_bar_body(const LoadedSession& loaded, const ViewState& view,
                                  const SessionOpens& opening, const StatusLine& status,
                                  fw::Settings& settings) {
  StatusBarRequests requests;
  const fw::Palette& p = fw::current_palette();
  const fw::Color emphasis = p.cursor;
  const fw::TextStyles& styles = fw::context().text_styles;
  // Strong: the body size in the semibold face, so the toolbar keeps the bar's height.
  const fw::FontId strong = fw::semibold_font(styles.body.size);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(fw::pt(4), ImGui::GetStyle().ItemSpacing.y));

  if (loaded.split_mode.active) {
    icon("scissors", emphasis);
    text(translate("Mode découpe", "Split mode"), strong, emphasis);
    fw::key_hint_chip("L", translate("marquer une coupe", "mark a cut"));
    ImGui::SameLine();
    fw::key_hint_chip(translate("Entrée", "Enter"), translate("valider", "confirm"));
    ImGui::SameLine();
    fw::key_hint_chip(translate("Échap", "Esc"), translate("quitter", "quit"));
    ImGui::SameLine();
    if (!loaded.split_mode.pending_cuts.empty()) {
      separator();
      text(fmt::format(fmt::runtime(translate("{} en attente", "{} pending")),
                       loaded.split_mode.pending_cuts.size()),
           sized(12.0f), emphasis);
    }
    ImGui::NewLine();
    ImGui::PopStyleVar();
    return requests;
  }
  for (const PlotWindow& w : view.windows) {
    if (!w.ref_placing) continue;
    icon("crosshair", emphasis);
    text(translate("Temps de référence", "Reference time"), strong, emphasis);
    text(translate("cliquez dans le graphe pour poser la référence",
                   "click in the graph to set the reference"),
         styles.body, p.icon);
    fw::key_hint_chip(translate("Échap", "Esc"), translate("annuler", "cancel"));
    ImGui::NewLine();
    ImGui::PopStyleVar();
    return requests;
  }

  // The version and zoom group keeps its place at the right edge: what the left group has
  // beyond it is cut, with a gap, rather than pushing it off the window.
  const ImVec2 origin = ImGui::GetWindowPos();
  const float left_end =
      origin.x + ImGui::GetWindowContentRegionMax().x - right_group_width() - fw::pt(12);
  LeftRoom room{.limit = std::max(origin.x, left_end)};
  ImGui::PushClipRect(origin, {room.limit, origin.y + ImGui::GetWindowHeight()}, true);
  if (!loaded.session) {
    if (!opening.pending) {
      left_text(
          room,
          translate("Aucune donnée — Fichier → Ouvrir fichier…", "No data — File → Open file…"),
          styles.body, p.text_muted);
    }
  } else {
    const Dataset& ds = *loaded.session;
    if (fits(room, ImGui::GetFrameHeight())) {
      fw::color_dot(p.accent);
      ImGui::SameLine();
    }
    left_text(room, source_file_name(ds.source), styles.body, p.icon);
    left_text(room, session_summary_text(session_sample_count(ds), ds.channels.size()),
              sized(12.0f), p.text_muted);
    left_separator(room);
    left_text(room,
              fmt::format("t = {} s", format_fixed_decimals(loaded.cursor_time, 3, is_english())),
              sized(12.0f), emphasis);
  }
  if (opening.pending) {
    if (loaded.session) left_separator(room);
    if (fits(room, ImGui::GetFrameHeight())) {
      busy_spinner();
      ImGui::SameLine();
    }
    left_text(room, opening_text(opening.pending->path), styles.body, p.icon);
  }
  if (status.error_text) {
    left_separator(room);
    left_icon(room, "triangle-alert", p.danger);
    left_text(room, *status.error_text, styles.body, p.danger);
  }
  if (status.status_note) {
    left_separator(room);
    const bool warning = status.status_note->warning;
    const fw::Color color = warning ? p.warning : p.accent;
    left_icon(room, warning ? "triangle-alert" : "info", color);
    // The offer to forget a remembered offset comes before the note it belongs to: a long
    // note is cut at the row's end, and the offer must stay within reach.
    if (status.status_note->remembered_vbo_offset_h) {
      const std::string forget = fmt::format(
          "{}###forget_vbo_offset", translate("Oublier ce décalage", "Forget this offset"));
      if (fits(room, ImGui::CalcTextSize(forget.c_str(), nullptr, true).x +
                         ImGui::GetStyle().FramePadding.x * 2.0f)) {
        requests.forget_vbo_offset = ImGui::SmallButton(forget.c_str());
        if (ImGui::IsItemHovered()) {
          fw::tooltip(translate("Les prochains journaux VBOX garderont leur propre horloge",
                                "The next VBOX logs will keep their own clock"));
        }
        ImGui::SameLine();
      }
    }
    if (!room.full) requests.dismiss_note = note_label(room, status.status_note->text, color);
  }
  ImGui::PopClipRect();
  requests.store_prefs = right_side(settings);
  ImGui::PopStyleVar();
  return requests;
}

}  // namespace vexo
