#pragma once
// The Windows menu's builders: one new empty plot window of a kind in the active tab, titled
// "<name> — #<n>" with n taken from `next_window_id`. Without a session they do nothing and
// consume no number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

void open_plot_window_of_kind(const LoadedSession& loaded, ViewState& view, PlotKind kind,
                              std::string_view title);

void open_time_window(const LoadedSession& loaded, ViewState& view);
void open_xy_window(const LoadedSession& loaded, ViewState& view);
void open_xyz_window(const LoadedSession& loaded, ViewState& view);
void open_table_window(const LoadedSession& loaded, ViewState& view);
void open_histogram_window(const LoadedSession& loaded, ViewState& view);
void open_psd_window(const LoadedSession& loaded, ViewState& view);
void open_rainfall_window(const LoadedSession& loaded, ViewState& view);
// The G-G diagram starts with acc_y (lateral) and acc_x (longitudinal), those of them the
// session has.
void open_gg_window(const LoadedSession& loaded, ViewState& view);

// A map only on a session with a position pair, and never a second one over the tab's map.
void open_gps_map(const LoadedSession& loaded, ViewState& view);

// "<name> — #<n>".
std::string numbered_window_title(std::string_view name, std::uint64_t number);
// The n of a title ending in " — #<n>", as numbered_window_title writes it; none otherwise.
std::optional<std::uint64_t> window_title_number(std::string_view title);

}  // namespace vexo
