/*
 * Creates plot windows and the GPS map in the active view, and writes and parses the numbered
 * titles they carry. The simple openers go through open_plot_window_of_kind, which stops without a
 * session; the G-G opener makes its own check because it also prepares curves. Both end in
 * add_window, which draws the number from the view's counter. The map has a counter of its own.
 */
#include "session/menus/window_builders.h"

#include <fmt/format.h>

#include <charconv>

#include "VexoFramework/palette.h"
#include "data/position_source.h"
#include "i18n/i18n.h"
#include "map_model/gps_map_state.h"

namespace vexo {

namespace {

CurveColor series_colour(std::size_t i) {
  // The palette index wraps after eight series, so the ninth curve (i = 8) takes the first colour
  // again.
  const fw::Color c = fw::current_palette().series[i % 8];
  return {c.r, c.g, c.b, c.a};
}

void add_window(ViewState& view, PlotKind kind, std::string_view name,
                std::vector<PlotCurve> curves) {
  // The same number serves as the window's id and in its title. The counter moves on only after
  // the window is stored.
  const std::uint64_t id = view.next_window_id;
  PlotWindow w =
      new_plot_window(id, numbered_window_title(name, id), std::move(curves), YLayoutOverlay{});
  w.kind = kind;
  view.windows.push_back(std::move(w));
  ++view.next_window_id;
}

}  // namespace

std::string numbered_window_title(std::string_view name, std::uint64_t number) {
  return fmt::format("{} — #{}", name, number);
}

std::optional<std::uint64_t> window_title_number(std::string_view title) {
  constexpr std::string_view mark = " — #";
  // Searching from the end lets a name contain the mark itself: "A — #2 — #7" gives 7.
  const std::size_t at = title.rfind(mark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = title.substr(at + mark.size());
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Refuses an empty number, a sign, a value beyond 64 bits and trailing text. Leading zeros pass,
  // so "#007" gives 7 and the title cannot be assumed to equal its rebuilt form.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

void open_plot_window_of_kind(const LoadedSession& loaded, ViewState& view, PlotKind kind,
                              std::string_view title) {
  if (!loaded.session) return;
  add_window(view, kind, title, {});
}

void open_time_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Time,
                           translate("Graphe temporel", "Time graph"));
}
void open_xy_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Xy, "X/Y");
}
void open_xyz_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Xyz, "XYZ 3D");
}
void open_table_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Table,
                           translate("Table numérique", "Numeric table"));
}
void open_histogram_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Histogram,
                           translate("Histogramme", "Histogram"));
}
void open_psd_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Psd, translate("Analyse PSD", "PSD analysis"));
}
void open_rainfall_window(const LoadedSession& loaded, ViewState& view) {
  open_plot_window_of_kind(loaded, view, PlotKind::Rainfall, "Rainfall");
}

void open_gg_window(const LoadedSession& loaded, ViewState& view) {
  if (!loaded.session) return;
  // Prefers the dataset on display and falls back to the loaded session. Channel indices below are
  // looked up in the session but used with this dataset, so both must number their channels alike.
  const Dataset& ds = shown_dataset(loaded) ? *shown_dataset(loaded) : *loaded.session;
  std::vector<PlotCurve> curves;
  for (std::string_view name : {"acc_y", "acc_x"}) {
    if (const auto index = find_channel(*loaded.session, name)) {
      // The colour follows the curves added so far, not the channel: without acc_y, acc_x gets the
      // first colour.
      curves.push_back(new_plot_curve(*index, series_colour(curves.size()), ds));
    }
  }
  add_window(view, PlotKind::Gg, translate("Diagramme G-G", "G-G diagram"), std::move(curves));
}

void open_gps_map(const LoadedSession& loaded, ViewState& view) {
  // An existing map is kept with its settings, and the counter does not move.
  if (!loaded.session || view.map_state) return;
  // A session without a usable pair still gets its map: an empty track there says so, and
  // its settings menu is where the user picks the latitude and longitude channels.
  view.map_state = new_gps_map_state_auto(*loaded.session, view.map_counter);
  ++view.map_counter;
}

}  // namespace vexo
