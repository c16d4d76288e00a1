// The corner report's rows on generated circuits: one row per corner for one lap, groups per
// corner when comparing (the reference first, laps without a path or too short left out),
// the cache and what rebuilds it (including a change of the speed or position channels), and
// the cells' texts, tones and hover text, and the columns that fit a narrow pane.

#include "plot_model/reports/corner_report_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "plot_view/frame_testing.h"
#include "plot_view/report_tracks.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::Bend;
using testing::drive_circuit;
using testing::make_circuit;
using testing::report_session;

// Two bends, left then right, with the speed dipping to 60 km/h through each apex.
testing::Circuit cr_circuit(double top_kmh) {
  const auto speed = [top_kmh](double s) {
    const double d = std::min(std::abs(s - 263.0), std::abs(s - 589.0));
    return d < 100.0 ? 60.0 + (top_kmh - 60.0) * d / 100.0 : top_kmh;
  };
  return make_circuit({{200, 90, 40}, {200, -90, 40}}, 300, speed);
}

std::vector<ReportLap> cr_report_laps(const std::vector<Lap>& laps) {
  std::vector<ReportLap> out;
  for (const Lap& l : laps)
    out.push_back({"main.v3d",
                   "Lap " + std::to_string(l.number),
                   l.start,
                   l.end,
                   {static_cast<std::uint8_t>(l.number), 0, 0, 255}});
  return out;
}

std::vector<CornerRow> cr_rows(const testing::ReportSession& s,
                               const std::vector<ReportLap>& laps) {
  const std::vector<const Dataset*> sessions(laps.size(), &s.ds);
  return corner_report_rows(laps, sessions, "gps_lat", "gps_lng", CornerConfig{});
}

TEST(CornerReportRows, OneLapOneRowPerCornerInPathOrder) {
  const auto s = report_session({drive_circuit(cr_circuit(120))});
  const auto laps = cr_report_laps(s.laps);
  const auto rows = cr_rows(s, laps);
  ASSERT_EQ(rows.size(), 2u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CornerRow& r = rows[i];
    EXPECT_EQ(r.corner.number, static_cast<int>(i + 1));
    EXPECT_FALSE(r.not_reference);
    EXPECT_TRUE(r.starts_group);
    EXPECT_EQ(r.lap_label, "Lap 1");
    EXPECT_EQ(r.lap_colour, laps[0].colour);
    EXPECT_NEAR(r.metrics.v_min_kmh, 60.0, 2.0);
    EXPECT_GT(r.metrics.duration_s, 0.0);
  }
  EXPECT_TRUE(rows[0].corner.left);
  EXPECT_FALSE(rows[1].corner.left);
  EXPECT_EQ(corner_count(rows), 2);
  EXPECT_EQ(corner_count({}), 0);
}

TEST(CornerReportRows, GroupsPerCornerAgainstTheFirstLapWithAPath) {
  // Lap 1 fast, lap 2 slower; a lap outside the fixes has no path.
  const auto s = report_session({drive_circuit(cr_circuit(120)), drive_circuit(cr_circuit(90))});
  std::vector<ReportLap> laps = cr_report_laps(s.laps);
  const ReportLap none{"main.v3d", "none", 9000, 9100, {}};

  // Three laps, the second without a path: the third measured against the first.
  const auto rows = cr_rows(s, {laps[0], none, laps[1]});
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); i += 2) {
    EXPECT_EQ(rows[i].lap_label, "Lap 1");
    EXPECT_FALSE(rows[i].not_reference);
    EXPECT_TRUE(rows[i].starts_group);
    EXPECT_EQ(rows[i + 1].lap_label, "Lap 2");
    EXPECT_TRUE(rows[i + 1].not_reference);
    EXPECT_FALSE(rows[i + 1].starts_group);
    EXPECT_EQ(rows[i + 1].corner, rows[i].corner);
    EXPECT_DOUBLE_EQ(rows[i + 1].delta,
                     rows[i + 1].metrics.duration_s - rows[i].metrics.duration_s);
    EXPECT_GT(rows[i + 1].delta, 0.0);
  }

  // The first entry without a path: the next becomes the reference.
  const auto shifted = cr_rows(s, {none, laps[1], laps[0]});
  ASSERT_EQ(shifted.size(), 4u);
  EXPECT_EQ(shifted[0].lap_label, "Lap 2");
  EXPECT_FALSE(shifted[0].not_reference);
  EXPECT_LT(shifted[1].delta, 0.0);

  // No lap with a path at all: no rows.
  EXPECT_TRUE(cr_rows(s, {none}).empty());
}

TEST(CornerReportRows, ALapEndingBeforeACornersExitHasNoRowThere) {
  const testing::Circuit full = cr_circuit(120);
  const auto s = report_session({drive_circuit(full), drive_circuit(full)});
  std::vector<ReportLap> laps = cr_report_laps(s.laps);
  // Lap 2 cut short 500 m along: past the first corner, before the second one's exit.
  laps[1].end = laps[1].start + full.t[500];
  const auto rows = cr_rows(s, laps);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].corner.number, 1);
  EXPECT_EQ(rows[1].lap_label, "Lap 2");
  EXPECT_NEAR(rows[1].delta, 0.0, 1e-9);
  EXPECT_EQ(rows[2].corner.number, 2);
  EXPECT_TRUE(rows[2].starts_group);
}

TEST(CornerReportRows, ASessionWithoutSpeedStillHasItsCorners) {
  ScopedLang lang(Lang::En);
  const auto s = report_session({drive_circuit(cr_circuit(120))}, false);
  const auto rows = cr_rows(s, cr_report_laps(s.laps));
  ASSERT_EQ(rows.size(), 2u);
  const CornerRow& r = rows[0];
  EXPECT_EQ(corner_cell(r, CornerColumn::SpeedEntry, false).text, "0.0");
  EXPECT_EQ(corner_cell(r, CornerColumn::SpeedApex, false).text, "0.0");
  EXPECT_EQ(corner_cell(r, CornerColumn::LateralG, false).text, "0.00");
  EXPECT_EQ(corner_cell(r, CornerColumn::Brake, false).text, "\u2014");
  EXPECT_EQ(corner_cell(r, CornerColumn::BrakeLength, false).text, "\u2014");
}

// [SECTION] Cache

struct CrCacheFixture : ::testing::Test {
  testing::ReportSession s = report_session({drive_circuit(cr_circuit(120))});
  PlotWindow w = new_plot_window(3, "c", {}, YLayoutOverlay{});
  std::vector<ReportLap> laps = cr_report_laps(s.laps);
  std::vector<Seg> split_lines;
  FrameContext ctx = testing::context_of(s.ds);
  CrCacheFixture() { w.kind = PlotKind::CornerReport; }
  void mark() { w.view_caches.corner_report->rows[0].lap_label = "mark"; }
  bool rebuilt() {
    ctx.split_lines = split_lines;
    return corner_report_cache(w, ctx, laps, s.ds).rows[0].lap_label != "mark";
  }
};

TEST_F(CrCacheFixture, KeptUntilTheLapsTheThresholdsOrTheInputChannelsChange) {
  ASSERT_EQ(corner_report_cache(w, ctx, laps, s.ds).rows.size(), 2u);
  struct Case {
    const char* what;
    std::function<void(CrCacheFixture&)> edit;
    bool rebuilds;
  };
  const Case cases[] = {
      {"nothing", [](CrCacheFixture&) {}, false},
      {"the cutting of the delta report",
       [](CrCacheFixture& f) { f.w.settings.time.seg_step_m = 50; }, false},
      {"split lines", [](CrCacheFixture& f) { f.split_lines.push_back({}); }, false},
      {"the max radius", [](CrCacheFixture& f) { f.w.settings.time.corner_cfg->r_enter = 140; },
       true},
      {"the max radius back as it was",
       [](CrCacheFixture& f) { f.w.settings.time.corner_cfg->r_enter = 150; }, true},
      {"the min angle", [](CrCacheFixture& f) { f.w.settings.time.corner_cfg->min_angle_deg = 30; },
       true},
      {"the merge gap", [](CrCacheFixture& f) { f.w.settings.time.corner_cfg->merge_gap_m = 20; },
       true},
      {"a lap's label", [](CrCacheFixture& f) { f.laps[0].label = "Lap 0"; }, true},
      {"a lap's source", [](CrCacheFixture& f) { f.laps[0].source = "x"; }, true},
      {"the speed's calibration",
       [](CrCacheFixture& f) {
         f.s.ds.channels[2].cal = ChannelCal{0.9, 0.0, "km/h"};
       },
       true},
      {"the latitude's values in place",
       [](CrCacheFixture& f) {
         for (double& v : f.s.ds.channels[0].values) v += 1e-6;
       },
       true},
  };
  for (const Case& c : cases) {
    mark();
    c.edit(*this);
    EXPECT_EQ(rebuilt(), c.rebuilds) << c.what;
  }
  // A speed calibration is read by the rows, not only by the key.
  const double before = w.view_caches.corner_report->rows[0].metrics.v_min_kmh;
  s.ds.channels[2].cal = ChannelCal{0.5, 0.0, "km/h"};
  EXPECT_NEAR(corner_report_cache(w, ctx, laps, s.ds).rows[0].metrics.v_min_kmh, before / 0.9 * 0.5,
              1e-6);
}

TEST_F(CrCacheFixture, EmptyRowsAreKept) {
  w.settings.time.corner_cfg->min_angle_deg = 170;  // no bend turns that much
  EXPECT_TRUE(corner_report_cache(w, ctx, laps, s.ds).rows.empty());
  ASSERT_TRUE(w.view_caches.corner_report);
  EXPECT_EQ(w.view_caches.corner_report->key.corner_cfg.min_angle_deg, 170);
}

// [SECTION] Cells

CornerRow cr_row(double delta, bool not_reference, bool starts_group) {
  CornerRow r;
  r.metrics = {12.4, 30.6, 101.25, 58.04, 95.96, 0.876, 4.0625, 10, 14.0625};
  r.not_reference = not_reference;
  r.delta = delta;
  r.lap_label = "other · 2";
  r.corner = {3, 120.4, 160, 240.6, 38.7, 92.4, true};
  r.starts_group = starts_group;
  return r;
}

TEST(CornerCells, TextsAndTonesOfEveryColumn) {
  ScopedLang lang(Lang::Fr);
  const CornerRow r = cr_row(-0.123, true, true);
  struct Case {
    CornerColumn column;
    const char* text;
    CornerTone tone;
  };
  const Case cases[] = {
      {CornerColumn::Corner, "T3 G", CornerTone::Highlight},
      {CornerColumn::Lap, "other · 2", CornerTone::Lap},
      {CornerColumn::Entry, "120", CornerTone::Text},
      {CornerColumn::SpeedEntry, "101,2", CornerTone::Text},
      {CornerColumn::SpeedApex, "58,0", CornerTone::Lap},
      {CornerColumn::SpeedExit, "96,0", CornerTone::Text},
      {CornerColumn::Brake, "12", CornerTone::Text},
      {CornerColumn::BrakeLength, "31", CornerTone::Text},
      {CornerColumn::LateralG, "0,88", CornerTone::Text},
      {CornerColumn::Time, "4,062", CornerTone::Text},
      {CornerColumn::Delta, "\u22120,123", CornerTone::Gain},
  };
  for (const Case& c : cases) {
    const CornerCell cell = corner_cell(r, c.column, true);
    EXPECT_EQ(cell.text, c.text) << static_cast<int>(c.column);
    EXPECT_EQ(cell.tone, c.tone) << static_cast<int>(c.column);
  }
}

TEST(CornerCells, DeltaSignsTheReferenceAndTheGroupTag) {
  ScopedLang lang(Lang::En);
  struct Case {
    const char* what;
    CornerRow row;
    const char* delta;
    CornerTone tone;
  };
  const Case cases[] = {
      {"reference", cr_row(0.0, false, true), "réf", CornerTone::Text},
      {"exactly as fast", cr_row(0.0, true, false), "+0.000", CornerTone::Gain},
      {"slower", cr_row(0.25, true, false), "+0.250", CornerTone::Loss},
      {"faster", cr_row(-0.123, true, false), "-0.123", CornerTone::Gain},
      {"not a number", cr_row(std::nan(""), true, false), "\u2014", CornerTone::Text},
  };
  for (const Case& c : cases) {
    const CornerCell cell = corner_cell(c.row, CornerColumn::Delta, true);
    EXPECT_EQ(cell.text, c.delta) << c.what;
    EXPECT_EQ(cell.tone, c.tone) << c.what;
  }
  // The corner tag shows on a group's first row only when comparing, on every row otherwise.
  EXPECT_EQ(corner_cell(cr_row(0, true, false), CornerColumn::Corner, true).text, "");
  EXPECT_EQ(corner_cell(cr_row(0, false, false), CornerColumn::Corner, false).text, "T3 G");
  CornerRow right = cr_row(0, false, true);
  right.corner.left = false;
  EXPECT_EQ(corner_tag(right.corner), "T3 D");
  CornerRow odd = cr_row(0, false, true);
  odd.metrics.lat_g = std::numeric_limits<double>::infinity();
  EXPECT_EQ(corner_cell(odd, CornerColumn::LateralG, false).text, "\u2014");
}

TEST(CornerCells, ColumnsAndHoverText) {
  ScopedLang lang(Lang::Fr);
  float all = 0.0f;
  for (const auto& c : corner_columns(true)) all += c.width;
  EXPECT_EQ(all, 750.0f);
  EXPECT_EQ(corner_columns(true).size(), 11u);
  const auto alone = corner_columns(false);
  ASSERT_EQ(alone.size(), 9u);
  EXPECT_EQ(alone[1].column, CornerColumn::Entry);
  EXPECT_EQ(alone.back().column, CornerColumn::Time);

  const Corner c = cr_row(0, false, true).corner;
  EXPECT_EQ(corner_hover_text(c),
            "T3 G \u2014 gauche \u00b7 rayon 39 m \u00b7 92\u00b0 \u00b7 longueur 120 m\n"
            "Clic : zoomer les courbes sur ce virage");
  lang.set(Lang::En);
  Corner r = c;
  r.left = false;
  r.radius = std::numeric_limits<double>::infinity();
  EXPECT_EQ(corner_hover_text(r),
            "T3 D \u2014 right \u00b7 radius \u2014 m \u00b7 92\u00b0 \u00b7 length 120 m\n"
            "Click: zoom the plots on this corner");
}

// A pane narrower than the table: the lap labels narrow first, then the columns go from the
// least telling on, and only once nothing else can go do all narrow alike; never wider than
// the pane, the order kept, the corner, the apex speed and the time always there.
TEST(CornerColumnsFit, NarrowPanesKeepWhatMattersMost) {
  using C = CornerColumn;
  struct Case {
    bool comparing;
    float available;
    std::vector<C> shown;
    float lap_width;  // 0: no lap column
  };
  const std::vector<C> all{C::Corner,    C::Lap,       C::Entry, C::SpeedEntry,
                           C::SpeedApex, C::SpeedExit, C::Brake, C::BrakeLength,
                           C::LateralG,  C::Time,      C::Delta};
  const std::vector<Case> cases{
      {false,
       1000,
       {C::Corner, C::Entry, C::SpeedEntry, C::SpeedApex, C::SpeedExit, C::Brake, C::BrakeLength,
        C::LateralG, C::Time},
       0},
      {true, 750, all, 150},
      {true, 0, all, 150},  // no limit known yet
      {true, 700, all, 100},
      // 672 with the narrowest labels: the braking length and the entry go, the labels widen.
      {true,
       600,
       {C::Corner, C::Lap, C::SpeedEntry, C::SpeedApex, C::SpeedExit, C::Brake, C::LateralG,
        C::Time, C::Delta},
       124},
      {false, 380, {C::Corner, C::SpeedEntry, C::SpeedApex, C::SpeedExit, C::LateralG, C::Time}, 0},
      {false, 300, {C::Corner, C::SpeedEntry, C::SpeedApex, C::SpeedExit, C::Time}, 0},
      // 306 even with nothing else left to drop: all narrow by 300 / 306.
      {true, 300, {C::Corner, C::Lap, C::SpeedApex, C::Time, C::Delta}, 72.0f * 300 / 306},
  };
  for (const Case& c : cases) {
    const std::vector<CornerColumnInfo> fitted = fitted_corner_columns(c.comparing, c.available);
    std::vector<C> shown;
    float total = 0.0f;
    float lap = 0.0f;
    for (const CornerColumnInfo& f : fitted) {
      shown.push_back(f.column);
      total += f.width;
      if (f.column == C::Lap) lap = f.width;
    }
    EXPECT_EQ(shown, c.shown) << c.available;
    EXPECT_NEAR(lap, c.lap_width, 1e-3) << c.available;
    if (c.available > 0) EXPECT_LE(total, c.available + 1e-3f) << c.available;
  }
}

}  // namespace
}  // namespace vexo
