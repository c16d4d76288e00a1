/*
 * Turns the window's record and the loaded session into the two jobs. A run must first pass the
 * enabling rule; its base, fallback bases and request are then read from the record before the
 * last result and log are dropped. Each start stores the job and the session's serial together, so
 * that the answer can later be matched to the session it was asked for.
 */
#include "session/rtk/rtk_run_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/dataset.h"
#include "i18n/i18n.h"
#include "rtk/corrected_channels.h"
#include "session/rtk/rtk_answers.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

std::optional<double> channel_median(const Dataset& ds, std::string_view name) {
  const auto index = find_channel_exact(ds, name);
  if (!index) return std::nullopt;
  std::vector<double> values = rtk::finite_nonzero_values(ds.channels[*index].values);
  if (values.empty()) return std::nullopt;
  // Index size / 2 of the values 1, 2, 3, 4 is 2, which gives 3. The partial ordering works on the
  // local list, so the channel's samples keep their order.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

std::vector<rtk::BaseStation> nearby_archive_bases(const std::vector<rtk::BaseStation>& bases,
                                                   const rtk::BaseStation& chosen) {
  std::vector<rtk::BaseStation> out;
  for (const rtk::BaseStation& b : bases) {
    if (b.has_archive && b.id != chosen.id) out.push_back(b);
  }
  return out;
}

bool rtk_run_enabled(const RtkWindowState& s, const Dataset& ds,
                     const std::optional<double>& start) {
  // The row is checked against the list before it is used as an index. `start` is tested for
  // presence, so a start of 0.0 counts as read.
  return s.selected && *s.selected < s.bases.size() && s.bases[*s.selected].has_archive && start &&
         find_channel_exact(ds, s.lat_channel) && find_channel_exact(ds, s.lon_channel) &&
         !s.run_rx;
}

rtk::RtkRequest rtk_request_for(const RtkWindowState& s, const Dataset& ds, double start) {
  // The bounds start inverted: the first finite time replaces both, and if there is none `first`
  // stays above `last`, which the test after the loop detects.
  double first = std::numeric_limits<double>::infinity();
  double last = -std::numeric_limits<double>::infinity();
  if (const auto lat = find_channel_exact(ds, s.lat_channel)) {
    for (const double t : effective_time(ds, ds.channels[*lat])) {
      if (!std::isfinite(t)) continue;
      first = std::min(first, t);
      last = std::max(last, t);
    }
  }
  if (first > last) first = last = 0.0;
  return rtk::RtkRequest{.session_epoch = start,
                         .t_first = first,
                         .t_last = last,
                         .smoothing_s = s.smoothing_s,
                         .absolute = s.absolute};
}

void start_rtk_search(RtkWindowState& s, const rtk::RtkAddresses& addresses, double lat, double lon,
                      std::uint64_t serial) {
  s.error.reset();
  s.catalogue_rx = s.jobs.search(addresses, lat, lon);
  s.catalogue_serial = serial;
}

void start_rtk_run(RtkWindowState& s, const Dataset& ds, double start,
                   const rtk::RtkAddresses& addresses, std::uint64_t serial) {
  if (!rtk_run_enabled(s, ds, start)) return;
  // A copy, since the base is moved into the job while the record keeps its list. The fallback
  // bases are picked before that move because they are compared with its id.
  rtk::BaseStation base = s.bases[*s.selected];
  std::vector<rtk::BaseStation> nearby = nearby_archive_bases(s.bases, base);
  const rtk::RtkRequest request = rtk_request_for(s, ds, start);
  s.run_epoch = start;
  s.error.reset();
  s.result.reset();
  s.log.clear();
  append_rtk_log(
      s.log, localize_numbers(fmt::format("{} {} ({:.1f} km)…", translate("Base", "Base"), base.id,
                                          base.distance_km)));
  // From here `rtk_run_enabled` is false until `run_rx` is emptied, so a second call starts
  // nothing.
  s.run_rx = s.jobs.run(addresses, std::move(base), std::move(nearby), request);
  s.run_serial = serial;
}

}  // namespace vexo
