// Every menu row and every fixed palette entry is a command of the table: the row the menu
// draws is the table's, dimmed exactly when its rule says so, and the palette lists the same
// command with the same enabled state; in three program states.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/theme.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "app/palette/palette_entries.h"
#include "app/shell_test_support.h"
#include "map_model/elevation_source.h"
#include "session/commands/menu_items.h"
#include "session/shell/command_state.h"
#include "testing/headless_item_lookup.h"
#include "testing/scoped_lang.h"
#include "video_model/video_window.h"

namespace vexo {
namespace {

using C = CommandId;

// The items hovered while the pointer walks down a menu's column, each with whether ImGui
// found it disabled. Submenus the walk opens are closed every frame so they never take the
// hover from their parent.
struct Sweep {
  ImGuiWindow* popup = nullptr;
  std::map<ImGuiID, bool> disabled;
};

Sweep cr_sweep(fw::testing::HeadlessUi& ui, const std::string& host,
               const std::function<void()>& body) {
  Sweep out;
  bool first = true;
  const auto frame = [&] {
    if (first) ImGui::OpenPopup(host.c_str());
    first = false;
    if (GImGui->OpenPopupStack.Size > 1) ImGui::ClosePopupToLevel(1, true);
    ImGui::SetNextWindowPos({100, 100});
    if (ImGui::BeginPopup(host.c_str())) {
      out.popup = ImGui::GetCurrentWindow();
      body();
      ImGui::EndPopup();
    }
  };
  ui.frames(2, frame);
  EXPECT_TRUE(out.popup);
  if (!out.popup) return out;
  const ImRect r = out.popup->Rect();
  for (float y = r.Min.y + 2.0f; y < r.Max.y; y += 3.0f) {
    ui.mouse_move({r.Min.x + 24.0f, y});
    ui.frame(frame);
    if (GImGui->HoveredId != 0) out.disabled[GImGui->HoveredId] = GImGui->HoveredIdDisabled;
  }
  return out;
}

// How a command's row is made, so that its id can be rebuilt from the table's text.
enum class RowShape { Row, Selectable, Button };

struct ExpectedRow {
  CommandId command;
  RowShape shape = RowShape::Row;
  int pushed = -1;   // an integer id pushed around the row, if any
  std::string name;  // the row's own name where the table has no label
};

ImGuiID cr_row_id(const Sweep& sweep, const ExpectedRow& row) {
  const Command& c = command(row.command);
  const std::string text = row.name.empty() ? std::string(c.label.now()) : row.name;
  std::vector<testing::IdPart> path;
  if (row.pushed >= 0) path.emplace_back(row.pushed);
  if (row.shape == RowShape::Row) {
    path.emplace_back(std::string_view(c.checked ? "vexo_menu_check" : "vexo_menu_item"));
  }
  path.emplace_back(std::string_view(text));
  return testing::window_item_id(sweep.popup, path);
}

std::vector<ExpectedRow> cr_rows_of(std::span<const MenuItem> items) {
  std::vector<ExpectedRow> out;
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Row) out.push_back({item.command});
  }
  return out;
}

std::vector<ExpectedRow> cr_rows(std::initializer_list<CommandId> keys) {
  std::vector<ExpectedRow> out;
  for (const CommandId k : keys) out.push_back({k});
  return out;
}

struct MenuCase {
  const char* name;
  std::function<void(AppState&, const CommandState&)> body;
  std::vector<ExpectedRow> rows;
  std::vector<std::string_view> others;  // the submenus and settings besides the commands
};

std::vector<MenuCase> cr_menu_cases() {
  std::vector<ExpectedRow> windows;
  for (const auto items : {plot_window_menu_items(), map_window_menu_items(), view3d_menu_items(),
                           video_view_menu_items()}) {
    for (ExpectedRow& r : cr_rows_of(items)) windows.push_back(std::move(r));
  }
  std::vector<ExpectedRow> themes;
  const std::pair<CommandId, fw::Theme> theme_rows[] = {
      {C::ThemeSystem, fw::Theme::System}, {C::ThemePaper, fw::Theme::Paper},
      {C::ThemeNight, fw::Theme::Night},   {C::ThemeOscilloscope, fw::Theme::Oscilloscope},
      {C::ThemeLab, fw::Theme::Lab},       {C::ThemeDraft, fw::Theme::Draft}};
  for (const auto& [key, theme] : theme_rows) {
    themes.push_back({key, RowShape::Selectable, static_cast<int>(theme),
                      std::string(fw::theme_display_name(theme))});
  }
  std::vector<ExpectedRow> sources;
  for (const ElevationSource source : kElevationSources) {
    sources.push_back(
        {static_cast<CommandId>(static_cast<int>(C::ElevationOpenMeteo) + static_cast<int>(source)),
         RowShape::Button, -1, elevation_source_label(source)});
  }
  return {
      {"file",
       [](AppState&, const CommandState& cs) { file_menu(cs); },
       cr_rows_of(file_menu_items()),
       {}},
      {"session",
       [](AppState&, const CommandState& cs) { session_menu(cs); },
       cr_rows_of(session_menu_items()),
       {}},
      {"channels",
       [](AppState& s, const CommandState& cs) { channels_menu(cs, s.analysis.analyseur); },
       cr_rows({C::DistanceChannel, C::GpsAccelerations, C::DeltaTimeTrace, C::DeltaTimeByGps,
                C::Fusion, C::GpsAlignment, C::Georeference, C::VirtualChannels,
                C::FunctionReference, C::Aliases, C::Glossary}),
       {"Estimation du régime", "Altitude (terrain)"}},
      {"engine speed",
       [](AppState& s, const CommandState& cs) { engine_speed_menu(cs, s.analysis.analyseur); },
       cr_rows({C::SoundEngineSpeed, C::EngineSpeedEstimator}),
       {"##cylindres"}},
      {"elevation sources",
       [](AppState&, const CommandState& cs) { elevation_source_menu(cs); },
       sources,
       {}},
      {"windows",
       [](AppState& s, const CommandState& cs) { windows_menu(s.kinds, cs); },
       windows,
       {"Instruments"}},
      {"instruments",
       [](AppState&, const CommandState& cs) {
         menu_items(plot_window_menu_items()[7].submenu->items, cs);
       },
       cr_rows({C::Bargraph, C::Gauges, C::DisplayValues}),
       {}},
      {"display",
       [](AppState& s, const CommandState& cs) { display_menu(cs, s.prefs.user.appearance); },
       cr_rows({C::LapBar, C::FloatingWindows, C::TiledWindows, C::TileWindows, C::SaveLayout,
                C::LoadLayout}),
       {"Thème", "Langue", "Échelle de l'interface"}},
      {"themes", [](AppState&, const CommandState& cs) { theme_menu(cs); }, themes, {}},
      {"languages",
       [](AppState&, const CommandState& cs) { language_menu(cs); },
       {{C::LanguageFr, RowShape::Selectable}, {C::LanguageEn, RowShape::Selectable}},
       {}},
      {"help",
       [](AppState&, const CommandState& cs) { help_menu(cs); },
       cr_rows_of(help_menu_items()),
       {}},
  };
}

enum class Program { NoSession, Session, SessionWithVideo };

AppState cr_state(Program program) {
  AppState s;
  if (program != Program::NoSession) {
    s.loaded.session = testing::small_session(10, {"rpm", "pos_x"});
  }
  if (program == Program::SessionWithVideo) {
    s.media.video = new_video_window(VideoSource{.path = "run.mp4"});
  }
  return s;
}

TEST(CommandRows, MenusAndPaletteDrawTheTableWithTheSameEnabledState) {
  ScopedLang lang(Lang::Fr);
  const struct {
    const char* what;
    Program program;
  } programs[] = {{"no session", Program::NoSession},
                  {"a session", Program::Session},
                  {"a session with a video", Program::SessionWithVideo}};
  fw::testing::HeadlessUi ui;
  int host = 0;
  for (const auto& p : programs) {
    SCOPED_TRACE(p.what);
    AppState s = cr_state(p.program);
    const CommandState cs = command_state(s);

    // The palette: its fixed entries are the table's commands, worded and enabled by it.
    const PaletteEntries palette = build_palette_entries(s.loaded, s.compare, s.kinds, cs);
    std::map<CommandId, bool> palette_enabled;
    for (std::size_t i = 0; i < palette.commands.size(); ++i) {
      const auto* key = std::get_if<CommandId>(&palette.actions[i]);
      if (!key) continue;  // a lap, a file or a channel of the session
      const Command& c = command(*key);
      EXPECT_EQ(palette.commands[i].label, command_palette_label(c)) << c.id;
      EXPECT_EQ(std::string(palette.commands[i].icon), c.icon) << c.id;
      EXPECT_EQ(palette.commands[i].shortcut, c.shortcut) << c.id;
      EXPECT_EQ(palette.commands[i].enabled, command_enabled(*key, cs)) << c.id;
      palette_enabled[*key] = palette.commands[i].enabled;
    }
    EXPECT_EQ(palette_enabled.size(), palette_command_list().size());

    // The menus: every item hovered is a table command's row or a known submenu or setting,
    // and each command row is dimmed exactly when its rule does not hold, as in the palette.
    for (const MenuCase& m : cr_menu_cases()) {
      SCOPED_TRACE(m.name);
      const Sweep sweep =
          cr_sweep(ui, "cmd_rows_host_" + std::to_string(host++), [&] { m.body(s, cs); });
      if (!sweep.popup) continue;
      std::set<ImGuiID> known;
      for (const std::string_view other : m.others) {
        known.insert(testing::window_item_id(sweep.popup, {other}));
      }
      for (const ExpectedRow& row : m.rows) {
        const Command& c = command(row.command);
        const ImGuiID id = cr_row_id(sweep, row);
        known.insert(id);
        const auto drawn = sweep.disabled.find(id);
        ASSERT_NE(drawn, sweep.disabled.end()) << c.id << " was not drawn";
        EXPECT_EQ(!drawn->second, command_enabled(row.command, cs)) << c.id;
        if (const auto listed = palette_enabled.find(row.command);
            listed != palette_enabled.end()) {
          EXPECT_EQ(!drawn->second, listed->second) << c.id;
        }
      }
      for (const auto& [id, disabled] : sweep.disabled) {
        EXPECT_TRUE(known.contains(id)) << "an item that is not the table's: " << id;
      }
    }
  }
}

}  // namespace
}  // namespace vexo
