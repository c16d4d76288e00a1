// The filter and calibration popups and the alias candidate row in headless frames: the
// filter a click or a drag picks, typed values clamped to their range or refused when they
// are not finite numbers, the calibration request and its reset, and the candidate row's
// marks, channel pick, removal and changed flag.
#include "plot_view/common/channel_popups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "testing/headless_frame.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr double kPopupsNaN = std::numeric_limits<double>::quiet_NaN();

ImVec2 popups_text_at(const HeadlessUi& ui, std::string_view text) {
  return testing::text_centre(ui, text);
}

// Either filter popup in a menu, on a filter that the test owns; the last filter it handed
// back (the channel popup's always names channel 7).
struct PopupsFilterHost {
  bool channel = false;
  Filter current = FilterNone{};
  std::optional<Filter> last;
  bool wrong_channel = false;
  testing::MenuHost host{[this] {
    if (channel) {
      std::optional<ChannelFilterRequest> request;
      channel_filter_popup(current, request, 7);
      if (request) {
        wrong_channel |= request->channel != 7;
        last = request->filter;
      }
    } else {
      std::optional<Filter> result;
      curve_filter_popup(current, result);
      if (result) last = result;
    }
  }};
};

bool popups_same_filter(const Filter& a, const Filter& b) {
  if (a.index() != b.index()) return false;
  if (const auto* low = std::get_if<FilterLowPass>(&a))
    return std::abs(low->cutoff_hz - std::get<FilterLowPass>(b).cutoff_hz) < 1e-9;
  if (const auto* avg = std::get_if<FilterMovingAverage>(&a))
    return std::abs(avg->window_ms - std::get<FilterMovingAverage>(b).window_ms) < 1e-9;
  return true;
}

TEST(FilterPopups, AClickPicksTheRowsFilterWithTheValueItShows) {
  struct Case {
    Filter current;
    const char* shown;  // the edit value of the row clicked
    const char* click;
    Filter want;
  };
  const Case cases[] = {
      {FilterNone{}, "5,00 Hz", "Passe-bas", FilterLowPass{5.0}},
      {FilterNone{}, "100 ms", "Moyenne mobile", FilterMovingAverage{100.0}},
      {FilterLowPass{3.0}, "3,00 Hz", "Aucun", FilterNone{}},
      {FilterLowPass{3.0}, "100 ms", "Moyenne mobile", FilterMovingAverage{100.0}},
      {FilterMovingAverage{250.0}, "5,00 Hz", "Passe-bas", FilterLowPass{5.0}},
      {FilterMovingAverage{250.0}, "250 ms", "Moyenne mobile", FilterMovingAverage{250.0}},
      // A stored cut-off that is not a number is not handed back by a click.
      {FilterLowPass{kPopupsNaN}, "5,00 Hz", "Passe-bas", FilterLowPass{5.0}},
  };
  ScopedLang lang(Lang::Fr);
  for (const bool channel : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(channel ? "channel " : "curve ") + c.click + " from " + c.shown);
      HeadlessUi ui;
      PopupsFilterHost p;
      p.channel = channel;
      p.current = c.current;
      ui.frames(2, p.host.frame());
      EXPECT_FALSE(testing::text_rects(ui, c.shown).empty());
      EXPECT_EQ(testing::text_rects(ui, "Filtre du signal").empty(), channel);
      EXPECT_EQ(testing::text_rects(ui, "Appliqué partout où le canal est affiché").empty(),
                !channel);
      EXPECT_FALSE(p.last);  // nothing before a click
      ui.click(popups_text_at(ui, c.click), p.host.frame());
      ui.frame(p.host.frame());
      ASSERT_TRUE(p.last);
      EXPECT_TRUE(popups_same_filter(*p.last, c.want));
      EXPECT_FALSE(p.wrong_channel);
      EXPECT_TRUE(p.host.open());
    }
  }
}

// Dragging the low-pass value to 12 Hz low-passes at 12 Hz at once, without a click on
// "Passe-bas", even while another filter is on.
TEST(FilterPopups, DraggingAValueSelectsItsFilter) {
  ScopedLang lang(Lang::Fr);
  for (const Filter& current : {Filter{FilterNone{}}, Filter{FilterMovingAverage{40.0}}}) {
    HeadlessUi ui;
    PopupsFilterHost p;
    p.current = current;
    ui.frames(2, p.host.frame());
    testing::drag_field(ui, p.host.frame(), popups_text_at(ui, "5,00 Hz"), 70.0f);
    ASSERT_TRUE(p.last);
    EXPECT_TRUE(popups_same_filter(*p.last, FilterLowPass{12.0}));
  }
}

// Typed values are clamped to the row's range; a typed text that is not a finite number
// ("nan", "inf", one too large for a double) is refused and hands back nothing.
TEST(FilterPopups, TypedValuesAreClampedAndNonFiniteOnesRefused) {
  struct Case {
    const char* field;
    const char* typed;
    std::optional<Filter> want;
  };
  const Case cases[] = {
      {"5,00 Hz", "0", FilterLowPass{0.01}},
      {"5,00 Hz", "12,5", FilterLowPass{12.5}},
      {"100 ms", "100000", FilterMovingAverage{60000.0}},
      {"5,00 Hz", "nan", std::nullopt},
      {"5,00 Hz", "inf", std::nullopt},
      {"100 ms", "1e999", std::nullopt},
      {"100 ms", "−infinity", std::nullopt},
  };
  ScopedLang lang(Lang::Fr);
  for (const bool channel : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " ← " + c.typed);
      HeadlessUi ui;
      PopupsFilterHost p;
      p.channel = channel;
      ui.frames(2, p.host.frame());
      testing::type_into_field(ui, p.host.frame(), popups_text_at(ui, c.field), 2, c.typed);
      EXPECT_EQ(p.last.has_value(), c.want.has_value());
      if (p.last && c.want) EXPECT_TRUE(popups_same_filter(*p.last, *c.want));
      EXPECT_TRUE(ui.fw().pending_texts.empty());
      EXPECT_TRUE(p.host.open());
    }
  }
}

// The calibration popup as its caller uses it: the values lent each frame come from the
// calibration the test holds, and every request is applied to it at once.
struct PopupsCalHost {
  std::optional<ChannelCal> cal;
  std::optional<CalibrationRequest> last;
  int requests = 0;
  double lent_slope = 1.0;  // used when there is no calibration
  testing::MenuHost host{[this] {
    double slope = cal ? cal->scale : lent_slope;
    double offset = cal ? cal->offset : 0.0;
    std::string unit = cal ? cal->unit : std::string();
    std::optional<CalibrationRequest> request;
    channel_calibration_popup(slope, offset, unit, request, 4, cal.has_value());
    if (request) {
      last = request;
      ++requests;
      cal = request->cal;
    }
  }};
};

// Without a calibration: slope 1, offset 0, an empty unit and no reset button; typing only a
// unit makes a calibration of slope 1 and offset 0.
TEST(CalibrationPopup, AUnitAloneMakesACalibrationOfSlopeOne) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  PopupsCalHost p;
  ui.frames(2, p.host.frame());
  EXPECT_FALSE(testing::text_rects(ui, "affiché = pente × brut + offset").empty());
  EXPECT_FALSE(testing::text_rects(ui, "1,0000").empty());
  EXPECT_FALSE(testing::text_rects(ui, "0,000").empty());
  EXPECT_TRUE(testing::text_rects(ui, "Remettre en brut").empty());
  EXPECT_EQ(p.requests, 0);
  testing::type_into_field(ui, p.host.frame(), popups_text_at(ui, "m/s², bar…"), 1, "bar");
  ASSERT_TRUE(p.last);
  EXPECT_EQ(*p.last, (CalibrationRequest{4, ChannelCal{1.0, 0.0, "bar"}}));
}

// A drag asks for the calibration as it then stands; "Remettre en brut" removes it entirely
// (not slope 1 and offset 0) and closes the menu.
TEST(CalibrationPopup, DragThenResetToRaw) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  PopupsCalHost p;
  p.cal = ChannelCal{2.0, 1.0, "km/h"};
  ui.frames(2, p.host.frame());
  testing::drag_field(ui, p.host.frame(), popups_text_at(ui, "2,0000"), 100.0f);
  ASSERT_TRUE(p.cal);
  EXPECT_NEAR(p.cal->scale, 2.1, 1e-9);
  EXPECT_EQ(p.cal->offset, 1.0);
  EXPECT_EQ(p.cal->unit, "km/h");
  ui.click(popups_text_at(ui, "Remettre en brut"), p.host.frame());
  ui.frame(p.host.frame());
  EXPECT_EQ(p.last, (CalibrationRequest{4, std::nullopt}));
  EXPECT_FALSE(p.cal);
  EXPECT_FALSE(p.host.open());
}

// A typed "nan", "inf" or overflowing number in the slope or offset never reaches a request,
// and the calibration keeps its value; a finite number does.
TEST(CalibrationPopup, NonFiniteTypedValuesNeverReachARequest) {
  struct Case {
    const char* field;
    const char* typed;
    std::optional<ChannelCal> want;  // the request's calibration; none: no request
  };
  const Case cases[] = {
      {"2,0000", "nan", std::nullopt},
      {"2,0000", "inf", std::nullopt},
      {"1,000", "1e400", std::nullopt},
      {"1,000", "-Infinity", std::nullopt},
      {"2,0000", "2,5", ChannelCal{2.5, 1.0, "km/h"}},
      {"1,000", "−3", ChannelCal{2.0, -3.0, "km/h"}},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " ← " + c.typed);
    HeadlessUi ui;
    PopupsCalHost p;
    p.cal = ChannelCal{2.0, 1.0, "km/h"};
    ui.frames(2, p.host.frame());
    testing::type_into_field(ui, p.host.frame(), popups_text_at(ui, c.field), 2, c.typed);
    if (c.want) {
      EXPECT_EQ(p.last, (CalibrationRequest{4, c.want}));
    } else {
      EXPECT_EQ(p.requests, 0);
      EXPECT_EQ(p.cal, (ChannelCal{2.0, 1.0, "km/h"}));
    }
  }
  // A slope lent as NaN stays out of the request of a unit edit.
  HeadlessUi ui;
  PopupsCalHost p;
  p.lent_slope = kPopupsNaN;
  ui.frames(2, p.host.frame());
  testing::type_into_field(ui, p.host.frame(), popups_text_at(ui, "m/s², bar…"), 1, "bar");
  EXPECT_EQ(p.requests, 0);
}

// One alias candidate line in a window, over a session of "speed" and "rpm", at position 3.
struct PopupsAliasHost : testing::HeadlessFrame {
  PopupsAliasHost()
      : HeadlessFrame(
            testing::HostWindow{.name = "alias_rows", .size = ImVec2{1000, 300}, .flags = 0},
            std::nullopt) {}
  Dataset data = testing::small_session(10, {"speed", "rpm"});
  AliasCandidate candidate;
  std::optional<std::size_t> remove;
  bool changed_ever = false;
  void view() override {
    bool changed = false;
    alias_candidate_row(candidate, 3, remove, changed, data);
    changed_ever |= changed;
  }
};

// The name shown and the "(absent)" mark: exact names only, and none for an empty candidate.
TEST(AliasCandidateRow, ShowsThePickedNameAndMarksAMissingChannel) {
  struct Case {
    const char* channel;
    const char* shown;
    bool missing;
  };
  const Case cases[] = {
      {"", "(choisir un canal…)", false},
      {"speed", "speed", false},
      {"Speed", "Speed", true},
      {"gps_lat", "gps_lat", true},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PopupsAliasHost p;
    p.candidate = {c.channel, 1.5, -2.0};
    p.ui.frames(3, p.body);
    EXPECT_FALSE(testing::text_rects(p.ui, c.shown).empty());
    EXPECT_EQ(!testing::text_rects(p.ui, "(absent)").empty(), c.missing);
    EXPECT_EQ(p.candidate, (AliasCandidate{c.channel, 1.5, -2.0}));  // kept as it is
    EXPECT_FALSE(p.changed_ever);
    EXPECT_FALSE(p.remove);
  }
}

TEST(AliasCandidateRow, PickSlopeAndRemove) {
  ScopedLang lang(Lang::Fr);
  PopupsAliasHost p;
  p.ui.frames(2, p.body);
  p.ui.click(popups_text_at(p.ui, "(choisir un canal…)"), p.body);
  p.ui.frames(2, p.body);
  p.ui.click(popups_text_at(p.ui, "rpm"), p.body);
  p.ui.frame(p.body);
  EXPECT_EQ(p.candidate, (AliasCandidate{"rpm", 1.0, 0.0}));
  EXPECT_TRUE(p.changed_ever);
  EXPECT_FALSE(p.remove);

  p.changed_ever = false;
  testing::drag_field(p.ui, p.body, popups_text_at(p.ui, "1,0000"), 50.0f);
  EXPECT_NEAR(p.candidate.scale, 1.05, 1e-9);
  EXPECT_TRUE(p.changed_ever);
  p.changed_ever = false;
  testing::type_into_field(p.ui, p.body, popups_text_at(p.ui, "0,000"), 2, "inf");
  EXPECT_EQ(p.candidate.offset, 0.0);
  EXPECT_FALSE(p.changed_ever);

  p.ui.click(popups_text_at(p.ui, "×"), p.body);
  EXPECT_EQ(p.remove, 3u);
  EXPECT_EQ(p.candidate.channel, "rpm");
}

}  // namespace
}  // namespace vexo
