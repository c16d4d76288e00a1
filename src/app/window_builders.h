#pragma once
// The Windows menu's builders: one new empty plot window of a kind in the active tab, titled
// "<name> — #<n>" with n taken from `next_window_id`. Without a session they do nothing and
// consume no number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace vexo {

void open_plot_window_of_kind(AppState& state, PlotKind kind, std::string_view title);

void open_time_window(AppState& state);
void open_xy_window(AppState& state);
void open_xyz_window(AppState& state);
void open_table_window(AppState& state);
void open_histogram_window(AppState& state);
void open_psd_window(AppState& state);
void open_rainfall_window(AppState& state);
// The G-G diagram starts with acc_y (lateral) and acc_x (longitudinal), those of them the
// session has.
void open_gg_window(AppState& state);

// "<name> — #<n>".
std::string numbered_window_title(std::string_view name, std::uint64_t number);
// The n of a title ending in " — #<n>", as numbered_window_title writes it; none otherwise.
std::optional<std::uint64_t> window_title_number(std::string_view title);

}  // namespace vexo
