// The function reference: which sections and entries a query keeps (both languages searched,
// examples and titles not), and the window in headless frames: shown without a session,
// narrowed by typing, cleared by its "x", closed by its title bar.
#include "app/computed_channels/function_reference_window.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "session/computed_channels/formula_reference_data.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kFrefWindow = "###vexo_function_reference";

// Section index → kept entry indices.
std::map<std::size_t, std::vector<std::size_t>> fref_kept(std::string_view typed) {
  std::map<std::size_t, std::vector<std::size_t>> out;
  for (const KeptReferenceSection& s : kept_reference_sections(reference_match_query(typed))) {
    out[s.section] = s.entries;
  }
  return out;
}

TEST(FunctionReference, QueryKeepsMatchingEntries) {
  std::size_t total = 0;
  for (const FormulaReferenceSection& s : formula_reference_sections()) total += s.entries.size();
  EXPECT_EQ(formula_reference_sections().size(), 9u);
  EXPECT_EQ(total, 39u);

  std::map<std::size_t, std::vector<std::size_t>> everything;
  for (std::size_t s = 0; s < 9; ++s) {
    for (std::size_t e = 0; e < formula_reference_sections()[s].entries.size(); ++e) {
      everything[s].push_back(e);
    }
  }
  struct Case {
    const char* typed;
    std::map<std::size_t, std::vector<std::size_t>> kept;
  };
  const Case cases[] = {
      {"", everything},
      {" \t ", everything},
      {"LAG", {{5, {2}}}},
      // French words are found whatever the interface language.
      {"vitesse", {{8, {1, 2}}}},
      // Titles are not searched.
      {"Trigonométrie", {}},
      // Examples are not searched: "[Speed FL] * 3.6", "deriv(…/ 3.6)" and "integ(…/ 3.6)".
      {"3.6", {{8, {1, 2}}}},
      {"  SQRT ", {{3, {1}}, {8, {0}}}},
      // Full Unicode lower-casing of both sides.
      {"ÉCART", {{6, {2}}}},
      {"(ou t)", {{1, {3}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(fref_kept(c.typed), c.kept) << "\"" << c.typed << "\"";
}

class FunctionReferenceWindow : public ::testing::Test {
 protected:
  std::function<void()> body() {
    return [this] { shown = show_function_reference_window(editor); };
  }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }

  HeadlessUi ui;
  VirtualChannelEditor editor;
  bool shown = false;
};

TEST_F(FunctionReferenceWindow, OpensWithoutSessionAndCloses) {
  ScopedLang lang(Lang::Fr);
  ui.frames(2, body());
  EXPECT_FALSE(shown);
  EXPECT_EQ(ui.window_rect(kFrefWindow).GetWidth(), 0.0f);

  editor.reference_open = true;
  ui.frames(2, body());
  EXPECT_TRUE(shown);
  const ImRect window = ui.window_rect(kFrefWindow);
  EXPECT_NEAR(window.GetWidth(), 560.0f, 1.0f);
  EXPECT_NEAR(window.GetHeight(), 560.0f, 1.0f);
  EXPECT_TRUE(drawn("Canaux virtuels — référence des fonctions"));
  EXPECT_TRUE(drawn("Référencer un canal"));
  EXPECT_TRUE(drawn("→ acc_x * 2"));

  ui.click(testing::close_button_centre(ui, kFrefWindow), body());
  EXPECT_FALSE(editor.reference_open);
  EXPECT_FALSE(shown);
  // The query outlives the window.
  editor.reference_query = "lag";
  editor.reference_open = true;
  ui.frames(2, body());
  EXPECT_EQ(editor.reference_query, "lag");
}

TEST_F(FunctionReferenceWindow, TypingNarrowsAndTheCrossClears) {
  ScopedLang lang(Lang::Fr);
  editor.reference_open = true;
  ui.frames(2, body());
  EXPECT_TRUE(drawn("Rechercher (nom, mot-clé)…"));
  ui.click(testing::icon_centre(ui, "search") + ImVec2(60, 0), body());
  ui.type("LAG");
  ui.frames(2, body());
  EXPECT_EQ(editor.reference_query, "LAG");
  EXPECT_TRUE(drawn("Signal"));
  EXPECT_TRUE(drawn("lag(x, dt) / lead(x, dt)"));
  EXPECT_FALSE(drawn("Constantes"));
  EXPECT_FALSE(drawn("deriv(x)"));

  // The cross is the 13-point icon of a 20-point button at the row's end.
  ui.click(testing::icon_centre(ui, "x", 13), body());
  ui.frames(2, body());
  EXPECT_EQ(editor.reference_query, "");
  EXPECT_TRUE(drawn("Constantes"));
}

TEST_F(FunctionReferenceWindow, ShowsTheInterfaceLanguage) {
  ScopedLang lang(Lang::En);
  editor.reference_open = true;
  editor.reference_query = "vitesse";
  ui.frames(2, body());
  EXPECT_TRUE(drawn("Virtual channels — function reference"));
  EXPECT_TRUE(drawn("Useful recipes"));
  EXPECT_TRUE(drawn("Longitudinal acceleration, from the GPS speed derivative (m/s²)."));
  EXPECT_FALSE(drawn("Accélération longitudinale"));
  EXPECT_FALSE(drawn("Signal"));

  editor.reference_query = "  Trigonométrie ";
  ui.frames(2, body());
  EXPECT_TRUE(drawn("No results."));
  EXPECT_FALSE(drawn("Trigonometry"));
}

}  // namespace
}  // namespace vexo
