/*
 * Lays out and runs the row of playback controls above or below nothing else than its own cursor
 * position. Each pass first builds a list of entries, each with a measured width, a rank and a
 * drawing function, then lets fit_bar choose slots, and only then draws the entries that got one.
 * The measured widths must match what the drawing functions submit, or items would overlap. Clicks
 * change the window, its settings or the cursor directly, while adding or closing a view is handed
 * to the caller through the action. The add and close buttons stand apart from the ranking and
 * keep a reserved place at the right.
 */
#include "video_view/transport_bar.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/glyph_buttons.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_model/adaptive_decoding.h"
#include "video_model/bar_fit.h"
#include "video_model/transport_rules.h"
#include "video_model/video_window_update.h"
#include "video_monitor/video_monitor.h"
#include "video_view/engine_menus.h"
#include "video_view/pane_widgets.h"

namespace vexo {
namespace {

// [SECTION] Rows 1 to 3: playback and the link

void play_pause(const TransportInputs& in, VideoWindow& window, double& cursor,
                const Dataset& session) {
  const fw::Color tint = fw::current_palette().icon;
  // A disabled button says nothing: the hover text of play would otherwise stay up through
  // the whole playback, over a button that no longer does it.
  ImGui::BeginDisabled(in.was_playing);
  // The id, not the icon, identifies the button, so it must stay unique within the bar.
  const bool play = bar_button("video_play", "play", {}, false, tint);
  ImGui::EndDisabled();
  if (!in.was_playing) {
    bar_hover_text(translate("Lecture (temps réel) — entraîne le curseur, donc toutes les fenêtres",
                             "Play (real time) — drives the cursor, hence every window"));
  }
  // bar_entries counts this pair as one item, two squares and one spacing wide, so both must stay
  // on the same line.
  ImGui::SameLine();
  ImGui::BeginDisabled(!in.was_playing);
  const bool pause = bar_button("video_pause", "pause", {}, false, tint);
  ImGui::EndDisabled();
  if (in.was_playing) bar_hover_text("Pause");
  // Just one of the two is enabled at a time, so a single toggle serves both clicks. The enabled
  // state comes from the inputs and not from the window, so it stays the same for the whole
  // function.
  if (play || pause) toggle_playback(window, cursor, session);
}

void link_button(VideoWindow& window, double& cursor, const Dataset& session) {
  // Read once before the click is handled, so the selected look and the hover text agree in the
  // frame that toggles the link.
  const bool linked = window.settings.linked;
  const bool clicked = bar_button("video_link", "link", {}, linked, fw::current_palette().icon);
  bar_hover_text(
      linked
          ? translate("Lié : la vidéo, la carte, les courbes et la vue 3D montrent le même "
                      "instant. En lecture, la cadence est celle du temps réel : si le décodeur "
                      "prend du retard, des images sont sautées plutôt que la lecture ralentie. "
                      "Cliquer pour délier — la vidéo avancera alors sur sa propre horloge, et "
                      "promener la souris sur une courbe ne la fera plus sauter.",
                      "Linked: video, map, plots and 3D view all show the same instant. While "
                      "playing the pace is real time: if the decoder falls behind, frames are "
                      "dropped rather than playback slowed down. Click to unlink — the video then "
                      "runs on its own clock, and moving the mouse over a plot no longer makes it "
                      "jump.")
          : translate("Délié : en lecture, la vidéo mène et entraîne le curseur ; le survol d'une "
                      "courbe ne la dérange plus. À l'arrêt, elle se replace au curseur. Cliquer "
                      "pour la relier.",
                      "Unlinked: while playing the video leads and drives the cursor; hovering a "
                      "plot no longer disturbs it. When paused it returns to the cursor. Click to "
                      "link it again."));
  if (clicked) toggle_link(window, cursor, session);
}

// [SECTION] Rows 4 to 8: the 360 options and sound

std::string mount_text(const VideoWindow& window) {
  const float mount = video_mount_deg(window.settings);
  // A mount of practically zero gives an empty text, which makes the button a bare icon; a quarter
  // turn gives "90°". bar_entries measures this same string, so the reserved width follows the
  // setting.
  return std::abs(mount) < 0.001f ? std::string() : localize_numbers(fmt::format("{:.0f}°", mount));
}

void mount_button(VideoWindow& window) {
  const std::string text = mount_text(window);
  const bool clicked =
      bar_button("video_mount", "rotate-cw", text, false, fw::current_palette().icon);
  bar_hover_text(translate(
      "Faire pivoter l'image d'un quart de tour : à utiliser quand la caméra a filmé à l'envers ou "
      "sur le côté. C'est une propriété de l'enregistrement — le réglage vaut pour toutes les "
      "vues, et se garde avec la disposition. Le redressement de l'horizon s'applique ensuite, et "
      "retrouve ainsi son sens même sur un film tête en bas.",
      "Turn the picture by a quarter: use it when the camera filmed upside down or on its side. "
      "This is a property of the recording — the setting applies to every view and is kept with "
      "the layout. Horizon levelling is applied after it, and so works again even on a film shot "
      "upside down."));
  if (popup_under_last_item(clicked, "video_mount_menu")) {
    // The menu edits a copy taken afresh on each pass while the popup is open; the setting is
    // written only when the two differ.
    float copy = video_mount_deg(window.settings);
    camera_mount_menu(copy);
    ImGui::EndPopup();
    // Compared with a tolerance because the angles are floats. Without the test, an open menu
    // would drop the pictures on every frame.
    if (std::abs(copy - video_mount_deg(window.settings)) > 0.001f) {
      window.settings.mount_deg = copy;
      // The place grid redraws a picture for a new frame time or a turned view only. While paused,
      // neither follows from a new mount, so the old pictures have to go.
      drop_view_pictures(window);
    }
  }
}

// Shown while sound is off too: a failure turns the icon to the danger colour while sound is
// on, and a click both mutes and forgets it, so a second click tries again.
void sound_button(VideoWindow& window) {
  const fw::Palette& pal = fw::current_palette();
  // An error left over while sound is off does not colour the icon.
  const bool failing = window.sound_on && window.sound_error;
  const bool clicked = bar_button("video_sound", "audio-waveform", {}, window.sound_on,
                                  failing ? pal.loss : pal.icon);
  bar_hover_text(sound_button_text(window));
  if (clicked) toggle_sound(window);
}

void level_button(VideoWindow& window) {
  const bool on = video_level(window.settings);
  const bool clicked = bar_button("video_level", "sunrise", {}, on, fw::current_palette().icon);
  bar_hover_text(
      on ? translate("Horizon à plat : la vue se redresse d'après la verticale mesurée par la "
                     "caméra, image par image. Le cap n'y est pas touché — la vue regarde "
                     "toujours où on l'a pointée, elle cesse seulement de pencher. Cliquer pour "
                     "voir l'image telle que la caméra l'a prise.",
                     "Level horizon: the view straightens itself from the vertical the camera "
                     "measured, frame by frame. The heading is left alone — the view still looks "
                     "where you pointed it, it just stops leaning. Click to see the picture as the "
                     "camera took it.")
         : translate("Image telle que la caméra l'a prise : elle penche avec elle. Cliquer pour "
                     "remettre l'horizon à plat.",
                     "Picture as the camera took it, leaning with it. Click to level the "
                     "horizon."));
  if (!clicked) return;
  // Written as the opposite of the state shown on the button, so one click always answers what the
  // user saw.
  window.settings.level = !on;
  // Levelling changes the picture but neither the frame time nor the view's angles, so existing
  // pictures would otherwise pass for current.
  drop_view_pictures(window);
  // Turning levelling on marks the view as chosen by the user; turning it off leaves the mark as
  // it was.
  if (!on) window.user_view_choice = true;
}

void freeze_button(VideoWindow& window) {
  const bool locked = window.settings.angle_locked;
  const bool clicked = bar_button("video_freeze", locked ? "lock" : "unlock", {}, locked,
                                  fw::current_palette().icon);
  bar_hover_text(locked
                     ? translate("Angle figé : le regard ne tourne plus. Cliquer pour le libérer — "
                                 "tourner ensuite rend la main à la sphère si un film à plat "
                                 "servait.",
                                 "Angle frozen: the look no longer turns. Click to release it — "
                                 "turning afterwards hands back to the sphere if a flat film was "
                                 "in use.")
                     : translate("Figer l'angle : glisser, molette et double-clic ne tournent "
                                 "plus la vue.",
                                 "Freeze the angle: drag, wheel and double-click no longer turn "
                                 "the view."));
  if (!clicked) return;
  // Releasing the angle also marks the view as the user's choice, freezing does not. No picture is
  // dropped on either side, because the lock itself leaves the current angles alone.
  if (locked) {
    window.settings.angle_locked = false;
    window.user_view_choice = true;
  } else {
    window.settings.angle_locked = true;
  }
}

void light_proxy_button(VideoWindow& window) {
  const bool light = light_mode(window);
  ImGui::PushID("video_lrv");
  // An explicit size is needed: a Selectable of zero width would stretch over the rest of the row,
  // while bar_entries reserves the width of these three letters only.
  const ImVec2 size = ImGui::CalcTextSize("LRV");
  const bool clicked = ImGui::Selectable("LRV", light, 0, size);
  ImGui::PopID();
  bar_hover_text(
      light ? translate("Lu dans le .LRV : la vidéo basse définition que la caméra enregistre "
                        "à côté du 360 — ses deux objectifs sur une seule petite image, onze "
                        "fois plus rapide à décoder. Plusieurs tours comparés tiennent la "
                        "cadence, moins nets. Cliquer pour revenir au 360 en pleine "
                        "définition.",
                        "Read from the .LRV: the low-definition video the camera records "
                        "next to the 360 — its two lenses on a single small picture, eleven "
                        "times faster to decode. Several compared laps keep the pace, less "
                        "sharp. Click to go back to the full-definition 360.")
            : translate("Lu dans le 360, en pleine définition. Cliquer pour passer au .LRV de "
                        "la caméra : moins net, mais onze fois plus rapide à décoder — ce qui "
                        "tient la cadence quand plusieurs tours se comparent.",
                        "Read from the 360, in full definition. Click to switch to the "
                        "camera's .LRV: less sharp, but eleven times faster to decode — which "
                        "keeps the pace when several laps are compared."));
  if (clicked) toggle_light_proxy(window);
}

// [SECTION] Rows 10 to 13: the readouts

void direction_texts(const TransportInputs& in) {
  // Lowers plain text to the baseline of the framed buttons on the same line.
  ImGui::AlignTextToFramePadding();
  row_text(in.direction_label, fw::current_palette().title_text);
  ImGui::SameLine();
  ImGui::TextUnformatted(in.angles_text.c_str());
  // Belongs to the angles, the last item; the direction label before them has no hover text.
  bar_hover_text(
      translate("Glisser dans l'image : tourner. Molette : champ. Double-clic : angle d'origine.",
                "Drag in the picture: turn. Wheel: field of view. Double-click: original angle."));
}

// What the readout button needs, captured once per pass. Measuring and drawing share it, so a
// monitor that changes in between cannot make the text wider than its slot.
struct Readout {
  VideoMonitorState monitor;
  std::optional<EmulationNote> note;
  std::string text;
};

Readout current_readout(const VideoWindow& window) {
  // The text is filled in afterwards because it is derived from the adapters and the note held in
  // the same object.
  Readout r{video_monitor_snapshot(), emulation_note(), {}};
  r.text = readout_text(window, r.monitor.adapters, r.note);
  return r;
}

void readout_button(VideoWindow& window, const Readout& readout) {
  const VideoMonitorState& monitor = readout.monitor;
  const std::optional<EmulationNote>& note = readout.note;
  const std::string& text = readout.text;
  // ImGui builds the id from the part from "###" on, so the button stays the same item while its
  // visible text changes. Otherwise a changed readout in mid-click would lose the click.
  const bool clicked = ImGui::Button(fmt::format("{}###video_readout", text).c_str());
  bar_hover_text(translate("Accélération retenue et finesse de décodage — cliquer pour la régler",
                           "Acceleration in use and decoding detail — click to adjust"));
  // Everything below runs only while the panel is open, and must reach EndPopup.
  if (!popup_under_last_item(clicked, "video_engine_panel")) return;
  // Without a player there is no backend label, and the adapter lookup gets an empty one.
  const std::optional<std::string> label =
      window.player ? decoder_status(window.player->status).backend_label : std::nullopt;
  const std::optional<GpuAdapter> adapter = gpu_for_backend(monitor.adapters, label);
  // The copies start from the values in force, on each pass, so any difference after the menu is a
  // choice made in this frame.
  EngineChoices copies{video_engine_from_env(), video_quality(window.settings),
                       video_lane_detail(window.settings)};
  playback_engine_menu(copies, adapter, window, note);
  ImGui::EndPopup();
  // Only differences are applied, so a panel that merely stays open does nothing. Quality and
  // engine go through their own functions, while the lane detail is just stored in the settings.
  if (copies.quality != video_quality(window.settings))
    apply_quality_choice(window, copies.quality);
  if (copies.engine != video_engine_from_env()) apply_engine_choice(window, copies.engine);
  if (copies.lane != video_lane_detail(window.settings)) window.settings.lane_detail = copies.lane;
}

void eased_mark() {
  ImGui::AlignTextToFramePadding();
  row_text(translate("↓ allégé", "↓ eased"), fw::current_palette().cursor);
  bar_hover_text(
      translate("La lecture ne suivait pas : le décodage a été allégé d'un palier pour "
                "rester fluide. Choisir « Maximale » force la pleine résolution.",
                "Playback could not keep up: decoding was eased by one step to stay "
                "fluid. Choosing “Maximum” forces full resolution."));
}

// Without measured vertical directions there is nothing to level by, so bar_entries leaves the
// level button out.
bool carries_gravity(const VideoPlayer& player) {
  return !player.gravity.vectors.empty();
}

// One item of the bar: its width measured before it is drawn, and how long it stays when
// the pane is too narrow for all of them.
struct BarEntry {
  BarItem fit;
  // May hold references to the arguments of transport_bar, so an entry must not outlive the call
  // that built it.
  std::function<void()> draw;
};

// Least important first: the frame's time (the timeline shows the instant too), the view's
// direction and angles (the tab's title names the direction), the eased mark and the
// decoding readout (details of the engine), then the 360 setup toggles, sound, speed, the
// link, and play and pause last.
enum KeepRank : int {
  kKeepFrameTime = 10,
  kKeepDirection = 20,
  kKeepEased = 30,
  kKeepReadout = 40,
  kKeepLightProxy = 45,
  kKeepMount = 50,
  kKeepLevel = 55,
  kKeepFreeze = 60,
  kKeepSound = 70,
  kKeepSpeed = 80,
  kKeepLink = 90,
  kKeepPlay = 100,
};

// The bar never takes more lines than this; what does not fit is dropped.
constexpr int kBarLines = 2;

float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// Mirrors the width computed in bar_button for a button with an icon. With a 30 wide text, a 14
// wide icon, inner spacing 4 and side padding 4, it gives 14 + 4 + 30 + 8 = 56, unless the frame
// height is larger.
float icon_button_width(std::string_view text) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float h = ImGui::GetFrameHeight();
  if (text.empty()) return h;
  return std::max(
      h, fw::pt(14.0f) + style.ItemInnerSpacing.x + text_width(text) + style.FramePadding.x * 2.0f);
}

// Used twice: to reserve room on the row when the items are fitted, and to place the buttons from
// the right. Both uses have to agree or the items would run under the buttons.
float view_buttons_width(bool spherical) {
  const float button = ImGui::GetFrameHeight();
  // The cross follows the frame height within limits: at one pixel per point, a frame height of 30
  // gives 22 and one of 12 gives 16.
  const float cross = std::clamp(button, fw::pt(16.0f), fw::pt(22.0f));
  return spherical ? button + ImGui::GetStyle().ItemSpacing.x + cross : cross;
}

// Lists the items that apply to the present state, in the order they are drawn. The rank is
// independent of that order: the readout is pushed near the end, yet ranks above the direction
// pushed before it.
std::vector<BarEntry> bar_entries(const TransportInputs& in, VideoWindow& window, double& cursor,
                                  const Dataset& session) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float h = ImGui::GetFrameHeight();
  std::vector<BarEntry> out;
  // Two square buttons and the spacing SameLine puts between them: a frame height of 20 and a gap
  // of 8 make 48.
  out.push_back({{2.0f * h + gap, kKeepPlay}, [&] { play_pause(in, window, cursor, session); }});
  out.push_back({{h, kKeepLink}, [&] { link_button(window, cursor, session); }});
  if (in.spherical) {
    out.push_back(
        {{icon_button_width(mount_text(window)), kKeepMount}, [&] { mount_button(window); }});
  }
  // Sound is offered for the single video only; with compared places the entry is absent.
  if (window.places.empty()) out.push_back({{h, kKeepSound}, [&] { sound_button(window); }});
  // The player is tested before it is dereferenced, so a window still without one simply has no
  // level button.
  if (in.spherical && window.player && carries_gravity(*window.player)) {
    out.push_back({{h, kKeepLevel}, [&] { level_button(window); }});
  }
  if (in.spherical) out.push_back({{h, kKeepFreeze}, [&] { freeze_button(window); }});
  if (in.spherical && light_proxy_known(window)) {
    out.push_back({{text_width("LRV"), kKeepLightProxy}, [&] { light_proxy_button(window); }});
  }
  out.push_back(
      {{fw::pt(56.0f), kKeepSpeed}, [&] { playback_speed_choices(window.rate, in.view_id); }});
  if (in.spherical) {
    out.push_back(
        {{text_width(in.direction_label) + gap + text_width(in.angles_text), kKeepDirection},
         [&] { direction_texts(in); }});
  }
  // A NaN or infinite time means no entry at all, so no such value reaches the formatter.
  if (std::isfinite(in.frame_time_s)) {
    // The text is held by shared pointer so that it outlives this function and the string drawn is
    // the very one measured. Copies of the drawing function then share it too.
    auto text =
        std::make_shared<std::string>(localize_numbers(fmt::format("{:.2f} s", in.frame_time_s)));
    out.push_back({{text_width(*text), kKeepFrameTime}, [text] {
                     ImGui::AlignTextToFramePadding();
                     ImGui::TextUnformatted(text->c_str());
                   }});
  }
  // Shared for the same reason: the drawing function uses it after this function has returned.
  auto readout = std::make_shared<Readout>(current_readout(window));
  out.push_back(
      {{text_width(readout->text) + ImGui::GetStyle().FramePadding.x * 2.0f, kKeepReadout},
       [&window, readout] { readout_button(window, *readout); }});
  // Shown for automatic quality only, so picking a fixed quality removes the mark even if the
  // eased flag is still set.
  if (window.eased && video_quality(window.settings) == DecodeQuality::Auto) {
    out.push_back({{text_width(translate("↓ allégé", "↓ eased")), kKeepEased}, eased_mark});
  }
  return out;
}

}  // namespace

void transport_bar(const TransportInputs& in, VideoWindow& window, double& cursor,
                   const Dataset& session, VideoPaneAction& action) {
  const ImVec2 origin = ImGui::GetCursorPos();
  // The inset is taken off at both ends here and added back once on the left when the items are
  // placed.
  const float row_width = ImGui::GetContentRegionAvail().x - 2.0f * row_inset();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float line_step = ImGui::GetFrameHeightWithSpacing();
  // Widths are settled before anything is drawn. A click handled while drawing can change a text,
  // but the layout follows it on the next pass.
  const std::vector<BarEntry> entries = bar_entries(in, window, cursor, session);
  std::vector<BarItem> items;
  for (const BarEntry& e : entries) items.push_back(e.fit);
  const BarFit fit = fit_bar(items, row_width, view_buttons_width(in.spherical), gap, kBarLines);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An entry without a slot is not submitted at all, so it takes neither space nor clicks in
    // this pass.
    if (!fit.slots[i]) continue;
    ImGui::SetCursorPos({origin.x + row_inset() + fit.slots[i]->x,
                         origin.y + static_cast<float>(fit.slots[i]->line) * line_step});
    entries[i].draw();
  }
  // Drawn after the entries but on the first line, so the cursor has to go back to the start of
  // the bar. view_buttons finds the right edge from there.
  ImGui::SetCursorPos(origin);
  view_buttons(in.spherical, action);
  // The entries moved the cursor about, so it is set below the lines in use; what the caller draws
  // next starts under the bar.
  ImGui::SetCursorPos({origin.x, origin.y + static_cast<float>(fit.lines) * line_step});
}

void playback_speed_choices(double& rate, std::uint64_t view_id) {
  // The view's id keeps the combos of several open views apart.
  ImGui::PushID(fmt::format("video_speed{}", view_id).c_str());
  ImGui::SetNextItemWidth(fw::pt(56.0f));
  if (ImGui::BeginCombo("##video_speed", rate_text(rate).c_str())) {
    int entry = 0;
    for (const double choice : kPlaybackRates) {
      ImGui::PushID(entry++);
      // Exact comparison works because a rate picked here is copied from the same table. A rate
      // that is not in the table highlights no choice.
      if (ImGui::Selectable(rate_text(choice).c_str(), rate == choice)) rate = choice;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  bar_hover_text(translate("Vitesse de lecture", "Playback speed"));
}

void view_buttons(bool spherical, VideoPaneAction& action) {
  // Right to left from the row's end: the cross at the edge, the plus before it.
  const float row_end = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - row_inset();
  const float width = view_buttons_width(spherical);
  // With the cursor at 0, 300 available, an inset of 2 and buttons 50 wide, they start at 248. On
  // a row too narrow for them they start at the cursor instead of moving left of it.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), row_end - width));
  if (spherical) {
    if (bar_button("video_add_view", "plus", {}, false, fw::current_palette().icon)) {
      action = VideoPaneAction::AddView;
    }
    bar_hover_text(
        translate("Ouvrir une vue de plus, sous un autre angle — le décodage reste partagé",
                  "Open one more view, at another angle — decoding stays shared"));
    ImGui::SameLine();
  }
  // The action is written only on a click, so the caller has to set it beforehand.
  if (fw::close_cross_button("video_close_view").clicked) action = VideoPaneAction::CloseView;
  bar_hover_text(translate("Fermer cette vue", "Close this view"));
}

// Puts icon, message and optional hint on a single row without wrapping, unlike the notice drawn
// over a place's picture. It draws at the current cursor position and leaves out the hint when
// there is none.
void outside_video_notice(double gap_s) {
  const fw::Color danger = fw::current_palette().loss;
  fw::Image img = fw::icon_image("triangle-alert", 14.0f, danger);
  img.tint = fw::widget_color(danger);
  fw::image(img);
  ImGui::SameLine();
  ImGui::TextUnformatted(outside_video_text(gap_s).c_str());
  if (const std::optional<std::string> hint = outside_video_hint(gap_s)) {
    ImGui::SameLine();
    ImGui::TextUnformatted(hint->c_str());
  }
}

}  // namespace vexo
