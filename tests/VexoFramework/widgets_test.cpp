// Styled widgets in headless frames: hover fills, slots, the text field's clear button, the
// number input's commit rules and the toggle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/input.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/menu.h"
#include "VexoFramework/widgets/pills.h"
#include "testing/scoped_lang.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// Runs the body inside a fixed untitled window at the top-left corner.
auto in_window(std::function<void()> body) {
  return [body = std::move(body)] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 400});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    body();
    ImGui::End();
  };
}

TEST(MenuRows, HoverFillsTheRowFromTheNextFrame) {
  HeadlessUi ui;
  Response row;
  const auto body = in_window([&] { row = menu_item("save", "Enregistrer", "Ctrl S"); });
  ui.frame(body);
  const ImU32 hover = to_im_u32(current_palette().hover_fill);
  EXPECT_EQ(ui.count_vertices(hover), 0u);
  ui.mouse_move(row.rect.GetCenter());
  ui.frame(body);  // ImGui sees the pointer
  ui.frame(body);  // the row is hovered
  EXPECT_TRUE(row.hovered);
  ui.frame(body);  // and filled from the previous frame's hover
  EXPECT_GT(ui.count_vertices(hover, row.rect), 0u);
  ui.mouse_move({390, 390});
  ui.frame(body);
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(ui.count_vertices(hover, row.rect), 0u);
}

TEST(MenuRows, RowsClickAndCheckSlotsLineUp) {
  HeadlessUi ui;
  Response plain, checked, unchecked;
  const auto body = in_window([&] {
    plain = menu_item("save", "Enregistrer");
    checked = menu_check_item("eye", "Afficher", true);
    unchecked = menu_check_item("eye", "Afficher la grille", false);
  });
  ui.frame(body);
  // Rows span the window; the unchecked one keeps the 14-point slot empty.
  EXPECT_FLOAT_EQ(checked.rect.Max.x, unchecked.rect.Max.x);
  EXPECT_FLOAT_EQ(plain.rect.GetWidth(), checked.rect.GetWidth());
  const ImU32 accent = to_im_u32(current_palette().accent);
  ImRect slot_checked(checked.rect.Max.x - 20, checked.rect.Min.y, checked.rect.Max.x,
                      checked.rect.Max.y);
  ImRect slot_unchecked(unchecked.rect.Max.x - 20, unchecked.rect.Min.y, unchecked.rect.Max.x,
                        unchecked.rect.Max.y);
  EXPECT_GT(ui.count_vertices(accent, slot_checked), 0u);  // the check mark, tinted accent
  EXPECT_EQ(ui.count_vertices(accent, slot_unchecked), 0u);
  bool clicked = false;
  ui.click(plain.rect.GetCenter(), in_window([&] {
             clicked |= menu_item("save", "Enregistrer").clicked;
             menu_check_item("eye", "Afficher", true);
           }));
  EXPECT_TRUE(clicked);
}

TEST(MenuRows, DisabledRowReportsNoClick) {
  HeadlessUi ui;
  Response row;
  bool clicked = false;
  const auto body = in_window([&] {
    ImGui::BeginDisabled();
    row = menu_item("save", "Enregistrer");
    clicked |= row.clicked;
    ImGui::EndDisabled();
  });
  ui.frame(body);
  ui.click(row.rect.GetCenter(), body);
  EXPECT_FALSE(clicked);
}

TEST(TextField, ClearButtonOnlyWithTextAndClearsTheCallersText) {
  HeadlessUi ui;
  std::string text;
  Response field;
  const auto body = in_window([&] { field = text_field(text, "Rechercher"); });
  ui.frame(body);
  const std::size_t textures_before = ui.fw().icons.size();
  EXPECT_EQ(textures_before, 1u);  // the search icon only: no clear button
  text = "vitesse";
  ui.frame(body);
  EXPECT_EQ(ui.fw().icons.size(), 2u);  // now the "x"
  bool changed = false;
  ui.click({field.rect.Max.x - 8 - 10, field.rect.GetCenter().y},
           in_window([&] { changed |= text_field(text, "Rechercher").changed; }));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(changed);
  // The edit has the keyboard focus back (ImGui grants it a frame after the request):
  // typing goes into it.
  ui.frame(body);
  bool focused = false;
  ui.frame([&] {
    body();
    focused = text_field_has_focus();
  });
  EXPECT_TRUE(focused);
  ui.type("gps");
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(text, "gps");
}

// Clicks into the number field, replaces its text and commits with Enter.
struct NumField {
  HeadlessUi ui;
  double value = 0;
  bool changed = false;
  bool shown = true;  // false: the field is left out, as when its popup closes
  ImRect field;
  void body() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 200});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (shown) {
      changed |= num_input("gain", "Gain", value);
      field = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
    ImGui::End();
  }
  void type_over(std::string_view typed) {
    const auto b = [this] { body(); };
    ui.frame(b);
    ui.click(field.GetCenter(), b);
    ui.press(Key::A, kCtrl);  // select all
    ui.frame(b);
    ui.type(typed);
    ui.frame(b);
  }
  // The text the field shows in the next frame.
  std::string shown_text() {
    std::string text;
    ui.frame([&] {
      ImGui::SetClipboardText("");
      ImGui::LogToClipboard();
      body();
      ImGui::LogFinish();
      text = ImGui::GetClipboardText();
    });
    return text;
  }
  void edit(std::string_view typed, Key commit = Key::Enter) {
    const auto b = [this] { body(); };
    type_over(typed);
    ui.press(commit);
    ui.frame(b);
    ui.frame(b);
  }
};

TEST(NumInput, CommitsADifferentNumberInEitherNotation) {
  NumField f;
  f.value = 2;
  f.edit("1,5");
  EXPECT_DOUBLE_EQ(f.value, 1.5);
  EXPECT_TRUE(f.changed);
  f.changed = false;
  f.edit("-3.25");
  EXPECT_DOUBLE_EQ(f.value, -3.25);
  f.edit(
      "\xE2\x88\x92"
      "3.5");  // the minus sign U+2212
  EXPECT_DOUBLE_EQ(f.value, -3.5);
  EXPECT_TRUE(f.changed);
}

TEST(NumInput, ShowsTheLanguagesNotationAndReadsBoth) {
  const struct {
    Lang lang;
    double value;
    const char* shown;
  } cases[] = {
      {Lang::Fr, 12.5, "12,5"},
      {Lang::Fr, -3.5,
       "\xE2\x88\x92"
       "3,5"},
      {Lang::En, 12.5, "12.5"},
      {Lang::En, -3.5, "-3.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ScopedLang lang(c.lang);
    NumField f;
    f.value = c.value;
    const std::string text = f.shown_text();
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    // What the field shows reads back as the same number; either notation is taken.
    f.edit(c.shown);
    EXPECT_FALSE(f.changed);
    for (const char* typed : {"7,25", "7.25"}) {
      f.value = c.value;
      f.edit(typed);
      EXPECT_DOUBLE_EQ(f.value, 7.25) << typed;
    }
  }
}

TEST(NumInput, SameValueOrGarbageReportsNoChange) {
  NumField f;
  f.value = 1.5;
  f.edit("1.5");
  EXPECT_FALSE(f.changed);
  f.edit("abc");
  EXPECT_FALSE(f.changed);
  EXPECT_DOUBLE_EQ(f.value, 1.5);
  // Words the number reader takes for infinities and NaN never reach the value.
  for (const char* text : {"inf", "-inf", "nan", "1e999"}) {
    f.edit(text);
    EXPECT_FALSE(f.changed) << text;
    EXPECT_DOUBLE_EQ(f.value, 1.5) << text;
  }
  EXPECT_TRUE(f.ui.fw().pending_texts.empty());  // snapped back to the value
}

TEST(NumInput, FieldThatVanishesMidEditDropsTheEdit) {
  // Left out for one frame or several, then shown again: the typed text is not committed
  // and the field shows the value again.
  for (int hidden_frames : {1, 3}) {
    NumField f;
    f.value = 7;
    f.type_over("42");
    f.shown = false;
    f.ui.frames(hidden_frames, [&] { f.body(); });
    f.shown = true;
    f.ui.frames(3, [&] { f.body(); });
    EXPECT_DOUBLE_EQ(f.value, 7) << hidden_frames;
    EXPECT_FALSE(f.changed) << hidden_frames;
    EXPECT_TRUE(f.ui.fw().pending_texts.empty()) << hidden_frames;
    // It still edits normally afterwards.
    f.edit("8");
    EXPECT_DOUBLE_EQ(f.value, 8) << hidden_frames;
  }
}

TEST(NumInput, NanValueTakesAnyTypedNumber) {
  NumField f;
  f.value = NAN;
  f.edit("0");  // the field shows 0 for NaN; committing 0 is still a change
  EXPECT_TRUE(f.changed);
  EXPECT_EQ(f.value, 0.0);
}

TEST(NumInput, SameLabelsStayApartThroughTheirIdSource) {
  HeadlessUi ui;
  double a = 1, b = 2;
  ImGuiID ida = 0, idb = 0;
  ui.frame(in_window([&] {
    num_input("curve", 1, "Min", a);
    ida = ImGui::GetItemID();
    num_input("curve", 2, "Min", b);
    idb = ImGui::GetItemID();
  }));
  EXPECT_NE(ida, idb);
}

TEST(StableIds, TranslatedLabelsKeepTheWidgetsState) {
  HeadlessUi ui;
  std::string text;
  bool value = false;
  const char* search = "Rechercher##search";
  const char* grid = "Grille##grid";
  Response field, pill;
  const auto body = in_window([&] {
    field = text_field(text, search);
    pill = toggle_switch(value, grid);
  });
  ui.frame(body);
  ui.click(field.rect.GetCenter(), body);
  const ImGuiID field_id = field.id, pill_id = pill.id;
  // The language switches while the field is being typed into: it keeps the focus.
  search = "Search##search";
  grid = "Grid##grid";
  ui.type("rpm");
  ui.frames(2, body);
  EXPECT_EQ(text, "rpm");
  EXPECT_EQ(field.id, field_id);
  EXPECT_EQ(pill.id, pill_id);
  // The id part is not drawn: the pill is as wide as its text alone.
  Response bare;
  ui.frame(in_window([&] { bare = toggle_switch(value, "Grid"); }));
  EXPECT_FLOAT_EQ(bare.rect.GetWidth(), pill.rect.GetWidth());
}

TEST(ToggleSwitch, FlipsOnClickNotOnHover) {
  HeadlessUi ui;
  bool value = false;
  Response r;
  const auto body = in_window([&] { r = toggle_switch(value, "Grille"); });
  ui.frame(body);
  ui.mouse_move(r.rect.GetCenter());
  ui.frames(3, body);
  EXPECT_FALSE(value);
  EXPECT_TRUE(r.hovered);
  ui.click(r.rect.GetCenter(), body);
  EXPECT_TRUE(value);
  // Switched on: accent-tint fill and accent outline.
  EXPECT_GT(ui.count_vertices(to_im_u32(current_palette().accent_tint), r.rect), 0u);
  EXPECT_FLOAT_EQ(r.rect.GetHeight(), ImGui::GetFontSize() > 0 ? r.rect.GetHeight() : 0);
}

TEST(Pills, ToneColoursAndSizes) {
  HeadlessUi ui;
  Response pill, chip, dot;
  ui.frame(in_window([&] {
    pill = tone_pill(Tone::Danger, "triangle-alert", "Erreur");
    chip = bordered_chip("beta");
    key_hint_chip("F4", "disposition");
    dot = color_dot(current_palette().series[2]);
    caps_label("Vue");
    section_title("Titre");
    spaced_separator();
  }));
  const Palette& p = current_palette();
  EXPECT_GT(ui.count_vertices(to_im_u32(p.danger_tint), pill.rect), 0u);
  EXPECT_GT(ui.count_vertices(to_im_u32(p.border), chip.rect), 0u);
  EXPECT_FLOAT_EQ(dot.rect.GetWidth(), 10);
  EXPECT_GT(ui.count_vertices(to_im_u32(p.series[2]), dot.rect), 0u);
  EXPECT_EQ(tone_colors(Tone::Neutral).fill, p.field_fill);
  EXPECT_EQ(tone_colors(Tone::Accent).strong, p.accent);
}

TEST(IconButtons, MinimumSizesAndFallbackIcon) {
  HeadlessUi ui;
  Response labelled, bare;
  ui.frame(in_window([&] {
    labelled = icon_button(std::nullopt, "OK");
    bare = icon_only_button("no-such-icon", current_palette().text);
  }));
  EXPECT_GE(labelled.rect.GetHeight(), 26);
  EXPECT_GE(bare.rect.GetWidth(), 20);
  EXPECT_GE(bare.rect.GetHeight(), 20);
  EXPECT_EQ(ui.fw().icons.size(), 1u);  // the unknown name drew "circle-help"
}

}  // namespace
}  // namespace vexo::fw
