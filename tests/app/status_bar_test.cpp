// The status bar: its summary's nouns agree with their counts, and the version and zoom
// group stays whole at the right edge whatever the zoom and the left group hold.
#include "app/status_bar.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/app_update.h"
#include "app/new_app_state.h"
#include "menus_test_support.h"
#include "shell_test_support.h"
#include "testing/scoped_lang.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Zero is the telling case: French takes the singular and English the plural, so a shared "plural
// unless 1" rule would fail the French zero row.
TEST(StatusBar, SummaryNounsAgreeWithTheirCounts) {
  const struct {
    Lang lang;
    std::size_t samples, channels;
    const char* expected;
  } cases[] = {
      {Lang::Fr, 200, 3, "· 200 échantillons · 3 canaux"},
      {Lang::Fr, 1, 1, "· 1 échantillon · 1 canal"},
      {Lang::Fr, 0, 0, "· 0 échantillon · 0 canal"},
      {Lang::En, 200, 3, "· 200 samples · 3 channels"},
      {Lang::En, 1, 1, "· 1 sample · 1 channel"},
      {Lang::En, 0, 0, "· 0 samples · 0 channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The summary call takes no language argument, so the language must be set before it.
    ScopedLang lang(c.lang);
    EXPECT_EQ(session_summary_text(c.samples, c.channels), c.expected);
  }
}

// Width divided by zoom gives the room left: 1280, 800, 480 and 450 units, so the last two cases
// are the tightest.
TEST(StatusBar, RightGroupStaysAtTheRightEdgeWhenZoomed) {
  const struct {
    float scale;
    float display_width;
  } cases[] = {{1.0f, 1280.0f}, {1.5f, 1200.0f}, {1.5f, 720.0f}, {2.0f, 900.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.display_width);
    testing::TempHome home;
    ScopedLang lang(Lang::En);
    HeadlessUi ui(fw::Settings{}, {c.display_width, 800.0f});
    AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
    s.dialogs.about.open = false;
    s.prefs.settings.scale = c.scale;
    // The long path and the error text below fill the left group, which must not push the right
    // one out.
    s.loaded.session = testing::small_session(
        20, {"rpm"}, "/data/runs/a_rather_long_folder/the_session_of_the_afternoon_run_3.v3d");
    s.status.error_text = "Could not read the layout file next to the session";
    ui.frames(3, [&] { app_update(s); });
    const ImRect bar = ui.window_rect("vexo_status_bar");
    const std::vector<ImRect> zoom_in = testing::icon_rects(ui, "zoom-in", 13);
    // Exactly one match is required before indexing; a miss ends the whole test, including the
    // remaining cases.
    ASSERT_EQ(zoom_in.size(), 1u);
    // The two checks bound the icon from both sides: it may not pass the bar's right edge, nor
    // start 40 pt or more to the left of it.
    EXPECT_LE(zoom_in[0].Max.x, bar.Max.x);
    EXPECT_GT(zoom_in[0].Min.x, bar.Max.x - fw::pt(40));
  }
}

}  // namespace
}  // namespace vexo
