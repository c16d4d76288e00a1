// Command palette: query parsing, prefixes, filtering, keys, selection and choosing.
#include "VexoFramework/widgets/command_palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

std::vector<PaletteCommand> sample_commands() {
  std::vector<PaletteCommand> c;
  auto add = [&](const char* id, const char* label, const char* shortcut, const char* category,
                 std::optional<char32_t> prefix = std::nullopt, bool hidden = false) {
    PaletteCommand e = new_palette_command(id, "file-plus", label);
    e.shortcut = shortcut;
    e.category = category;
    e.prefix = prefix;
    e.hidden_when_empty = hidden;
    c.push_back(std::move(e));
  };
  add("open", "Ouvrir un fichier", "Ctrl O", "Fichier");
  add("save", "Enregistrer", "Ctrl S", "Fichier");
  add("zoom", "Agrandir l'interface", "Ctrl +", "Vue");
  add("ch.speed", "Vitesse GPS", "", "Canaux", U'#', true);
  add("ch.rpm", "Régime moteur", "tr/min", "Canaux", U'#', true);
  add("lap.3", "Tour 3", "1:42,5", "Tours", U'@', true);
  add("ÉTÉ", "ÉTÉ indien", "", "");
  return c;
}

std::vector<std::size_t> filter(const std::string& query, const std::vector<PaletteCommand>& c) {
  CommandPaletteState s;
  s.query = query;
  const auto plain = filter_palette_commands(s, c);
  EXPECT_EQ(plain, filter_palette_commands_cached(s, c)) << query;  // the cache changes nothing
  return plain;
}

TEST(PaletteQuery, PrefixOnlyWhenSomeEntryDeclaresIt) {
  const auto c = sample_commands();
  auto q = parse_palette_query("  #  VIT ", c);
  EXPECT_EQ(q.prefix, U'#');
  EXPECT_EQ(q.needle, "vit");
  q = parse_palette_query("!vit", c);
  EXPECT_FALSE(q.prefix.has_value());
  EXPECT_EQ(q.needle, "!vit");
  q = parse_palette_query("   ", c);
  EXPECT_FALSE(q.prefix.has_value());
  EXPECT_EQ(q.needle, "");
  EXPECT_EQ(parse_palette_query("ÉTÉ", c).needle, "été");
}

TEST(PaletteFilter, TableOfQueries) {
  const auto c = sample_commands();
  struct Case {
    const char* query;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"", {0, 1, 2, 6}},                    // hidden entries stay out of the empty query
      {"   ", {0, 1, 2, 6}}, {"#", {3, 4}},  // a prefix alone lists its entries, hidden ones
                                             // included
      {"# rég", {4}},        {"@", {5}},    {"ctrl s", {1}},  // found through the shortcut
      {"ENREG", {1}},                                         // case-insensitive
      {"fichier", {0}},  // "Ouvrir un fichier": the label, not the category
      {"vitesse", {3}},  // a search text lists hidden entries too
      {"été", {6}},          {"zzz", {}},   {"!", {}},  // undeclared character searched as text
  };
  for (const auto& k : cases) EXPECT_EQ(filter(k.query, c), k.expected) << k.query;
}

TEST(PaletteMatchRange, HighlightsOnlyOnCharacterBoundaries) {
  EXPECT_EQ(palette_match_range("Ouvrir un fichier", "FICH"),
            std::make_pair(std::size_t{10}, std::size_t{14}));
  EXPECT_FALSE(palette_match_range("Ouvrir", "").has_value());
  EXPECT_FALSE(palette_match_range("Ouvrir", "zz").has_value());
  // "İ" lower-cases to i + combining dot (3 bytes against 2): the match ends inside the
  // label's second "İ", so nothing is highlighted.
  EXPECT_FALSE(palette_match_range("İİ", "İ").has_value());
  EXPECT_EQ(palette_match_range("Été", "été"), std::make_pair(std::size_t{0}, std::size_t{5}));
}

TEST(PalettePrefixHints, FirstCategoryOfEachCharacter) {
  const auto hints = palette_prefix_hints(sample_commands());
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0].prefix, U'#');
  EXPECT_EQ(hints[0].category, "Canaux");
  EXPECT_EQ(hints[1].prefix, U'@');
}

struct PaletteFrames {
  HeadlessUi ui;
  CommandPaletteState state;
  std::vector<PaletteCommand> commands = sample_commands();
  std::optional<std::size_t> chosen;
  bool other_saw_escape = false;

  void frame() {
    ui.frame([this] {
      toggle_command_palette(state);
      if (auto i = show_command_palette(state, commands)) chosen = i;
      other_saw_escape |= ui.fw().keyboard.pressed(Key::Escape);
    });
  }
  // As in the main window, the palette comes first in the frame, then a window under it
  // that fills the screen and holds `under`.
  void frame_over(const std::function<void()>& under) {
    ui.frame([&] {
      toggle_command_palette(state);
      show_command_palette(state, commands);
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({1280, 800});
      ImGui::Begin("under", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
      under();
      ImGui::End();
    });
  }
  void key(Key k, std::uint8_t mods = kNoMods) {
    ui.press(k, mods);
    frame();
  }
  // Clicks from the top of the list downwards until a click runs a row.
  void click_down_the_list(const ImRect& rows) {
    for (float y = rows.Min.y + 2; y < rows.Max.y && !chosen; y += 4) {
      ui.mouse_move({rows.GetCenter().x, y});
      frame();
      ImGui::GetIO().MouseDown[0] = true;
      frame();
      ImGui::GetIO().MouseDown[0] = false;
      frame();
    }
  }
};

TEST(PaletteFrame, CtrlKOpensWithAFreshQueryAndClosesAgain) {
  PaletteFrames p;
  p.state.query = "old";
  p.state.selected = 3;
  p.key(Key::K, kCtrl);
  EXPECT_TRUE(p.state.open);
  EXPECT_EQ(p.state.query, "");
  EXPECT_EQ(p.state.selected, 0u);
  // Shown in the frame of the shortcut, anchored 90 points under the top centre once
  // ImGui has measured it.
  EXPECT_GT(p.ui.window_rect("vexo_command_palette").GetWidth(), 0);
  p.frame();
  const ImRect r = p.ui.window_rect("vexo_command_palette");
  EXPECT_FLOAT_EQ(r.Min.y, 90);
  EXPECT_NEAR(r.GetCenter().x, 640, 1);
  EXPECT_FALSE(p.ui.fw().keyboard.pressed(Key::K, kCtrl));  // consumed
  p.key(Key::K, kCtrl);
  EXPECT_FALSE(p.state.open);
}

TEST(PaletteFrame, ArrowsStopAtTheEndsAndEnterChooses) {
  PaletteFrames p;
  p.key(Key::K, kCtrl);
  p.key(Key::Up);
  EXPECT_EQ(p.state.selected, 0u);
  for (int i = 0; i < 6; ++i) p.key(Key::Down);
  EXPECT_EQ(p.state.selected, 3u);  // four visible rows
  p.key(Key::Up);
  p.key(Key::Enter);
  ASSERT_TRUE(p.chosen.has_value());
  EXPECT_EQ(*p.chosen, 2u);
  EXPECT_FALSE(p.state.open);
  // Reopened: empty query, first row.
  p.key(Key::K, kCtrl);
  EXPECT_EQ(p.state.query, "");
  EXPECT_EQ(p.state.selected, 0u);
}

TEST(PaletteFrame, TypingResetsSelectionAndNarrowsFromTheNextFrame) {
  PaletteFrames p;
  p.key(Key::K, kCtrl);
  p.key(Key::Down);
  p.frame();  // the search field takes the focus
  p.ui.type("#");
  p.frame();
  EXPECT_EQ(p.state.query, "#");
  EXPECT_EQ(p.state.selected, 0u);
  p.key(Key::Down);
  p.key(Key::Enter);
  ASSERT_TRUE(p.chosen.has_value());
  EXPECT_EQ(*p.chosen, 4u);
}

TEST(PaletteFrame, EnterOnNoResultsKeepsItOpenAndEscapeClosesWithoutChoosing) {
  PaletteFrames p;
  p.key(Key::K, kCtrl);
  p.frame();
  p.ui.type("zzz");
  p.frame();
  p.key(Key::Enter);
  EXPECT_TRUE(p.state.open);
  EXPECT_FALSE(p.chosen.has_value());
  p.key(Key::Escape);
  EXPECT_FALSE(p.state.open);
  EXPECT_FALSE(p.chosen.has_value());
  EXPECT_FALSE(p.other_saw_escape);  // consumed before anything else could see it
  EXPECT_EQ(p.ui.window_rect("vexo_command_palette").GetWidth(), 0);
}

TEST(PaletteFrame, ClickChoosesARow) {
  PaletteFrames p;
  p.key(Key::K, kCtrl);
  p.frame();  // measured and placed
  const ImRect rows = p.ui.child_rect("vexo_palette_rows");
  ASSERT_GT(rows.GetHeight(), 0);
  // Walk down from the top of the list until a click lands on a row: the first row lies
  // under the first category header.
  p.click_down_the_list(rows);
  ASSERT_TRUE(p.chosen.has_value());
  EXPECT_EQ(*p.chosen, 0u);
  EXPECT_FALSE(p.state.open);
}

// A disabled entry is listed dimmed; neither Enter on it nor a click on it runs it, and the
// palette stays open.
TEST(PaletteFrame, DisabledEntryIsDimmedAndDoesNotRun) {
  PaletteFrames p;
  p.commands[0].enabled = false;
  p.key(Key::K, kCtrl);
  p.frame();  // measured and placed
  const ImRect rows = p.ui.child_rect("vexo_palette_rows");
  const ImU32 dimmed = widget_color(scaled(current_palette().text, 0.5f));
  EXPECT_GT(p.ui.count_vertices(dimmed, rows), 0u);
  p.key(Key::Enter);
  EXPECT_FALSE(p.chosen.has_value());
  EXPECT_TRUE(p.state.open);
  // The first row a click walking down the list runs is the second one.
  p.click_down_the_list(rows);
  ASSERT_TRUE(p.chosen.has_value());
  EXPECT_EQ(*p.chosen, 1u);

  // Enabled again, nothing in the list is drawn at half strength.
  p.commands[0].enabled = true;
  p.key(Key::K, kCtrl);
  p.frame();
  EXPECT_EQ(p.ui.count_vertices(dimmed, p.ui.child_rect("vexo_palette_rows")), 0u);
}

TEST(PaletteFrame, ClosedPaletteDrawsNothing) {
  PaletteFrames p;
  p.frame();
  EXPECT_EQ(p.ui.window_rect("vexo_command_palette").GetWidth(), 0);
  EXPECT_FALSE(p.chosen.has_value());
}

// The palette stands over a plot that zooms with the wheel: the wheel over the palette is
// the palette's, and over the plot beside it the plot's.
TEST(PaletteFrame, WheelOverThePaletteDoesNotReachThePlotUnderIt) {
  PaletteFrames p;
  plot::Bounds bounds;
  bool first = true;
  const auto frame = [&] {
    p.frame_over([&] {
      plot::PlotSetup setup;
      setup.rect = ImRect(0, 0, 1280, 800);
      plot::Plot plot("p", setup);
      if (std::exchange(first, false)) plot.set_bounds({{0, 10}, {0, 10}});
      bounds = plot.end().bounds;
    });
  };
  frame();
  p.ui.press(Key::K, kCtrl);
  frame();
  frame();
  const ImRect palette = p.ui.window_rect("vexo_command_palette");
  ASSERT_GT(palette.GetWidth(), 0);
  // A click on the plot beside the palette leaves the palette open and over the plot.
  p.ui.mouse_move({palette.Min.x - 100, 700});
  frame();
  p.ui.mouse_down(0);
  frame();
  p.ui.mouse_up(0);
  frame();
  frame();
  ASSERT_TRUE(p.state.open);
  for (const ImVec2 at : {palette.GetCenter(), ImVec2{palette.GetCenter().x, palette.Max.y - 8}}) {
    p.ui.mouse_move(at);
    frame();
    p.ui.wheel(2.0f);
    frame();
    EXPECT_EQ(bounds, (plot::Bounds{{0, 10}, {0, 10}})) << at.y;
  }
  p.ui.mouse_move({palette.Min.x - 100, 700});
  frame();
  p.ui.wheel(2.0f);
  frame();
  EXPECT_LT(bounds.x.span(), 10.0);
}

// A click on the window under the palette takes the active item from the search field; the
// field takes it back once the button is up. The window draws only on input or when a frame
// is asked for, so unless the palette asks for the frame that gives the focus back, the first
// key typed after the click lands in that frame and is lost.
TEST(PaletteFrame, AClickBesideThePaletteGivesTheFocusBackBeforeTheNextKey) {
  PaletteFrames p;
  const auto frame = [&] { p.frame_over([] { ImGui::InvisibleButton("area", {1280, 800}); }); };
  // As the event loop: a frame for the input, then those asked for until none is.
  const auto input_frame = [&] {
    frame();
    for (int i = 0; i < 8 && p.ui.fw().take_repaint_request() == 0.0; ++i) frame();
  };
  input_frame();
  p.ui.press(Key::K, kCtrl);
  input_frame();
  p.ui.type("ab");
  input_frame();
  ASSERT_EQ(p.state.query, "ab");
  const ImRect palette = p.ui.window_rect("vexo_command_palette");
  p.ui.mouse_move({palette.Min.x - 100, 700});
  input_frame();
  p.ui.mouse_down(0);
  input_frame();
  p.ui.mouse_up(0);
  input_frame();
  p.ui.type("l");
  input_frame();
  EXPECT_EQ(p.state.query, "abl");
  EXPECT_TRUE(p.state.open);
}

}  // namespace
}  // namespace vexo::fw
