#include "data/dataset.h"

#include <algorithm>

#include "base/platform.h"

namespace vexo {

std::span<const double> effective_time(const Dataset& ds, const Channel& ch) {
  return ch.time ? std::span<const double>(*ch.time) : std::span<const double>(ds.time);
}

void prefer_large_pages_for_samples(const Dataset& ds) {
  // Arrays that a reader advised before writing them are on large pages already, and the
  // kernel passes over those: 30 ms for the 800 MB of a 100-channel session against 5 s for
  // the same arrays written without advice. So no record of which arrays were advised is
  // kept; the merge is paid only by arrays made otherwise.
  const auto advise = [](std::span<const double> v) {
    platform::prefer_large_pages(v.data(), v.size() * sizeof(double));
  };
  advise(ds.time);
  for (const Channel& ch : ds.channels) {
    advise(ch.values);
    if (ch.time) advise(*ch.time);
  }
}

Samples fresh_sample_room(std::size_t n) {
  // The allocator asks for large pages under a block of megabytes before handing it out.
  Samples out;
  out.reserve(n);
  return out;
}

Samples fresh_samples(std::size_t n) {
  Samples out = fresh_sample_room(n);
  out.resize(n);
  return out;
}

std::size_t paired_length(const Dataset& ds, const Channel& ch) {
  return std::min(ch.values.size(), effective_time(ds, ch).size());
}

std::optional<std::size_t> find_channel_exact(const Dataset& ds, std::string_view name) {
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    if (ds.channels[i].name == name) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_channel(const Dataset& ds, std::string_view name) {
  if (auto exact = find_channel_exact(ds, name)) return exact;
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const std::string& n = ds.channels[i].name;
    if (n.size() > name.size() && n.compare(n.size() - name.size(), name.size(), name) == 0 &&
        n[n.size() - name.size() - 1] == ':') {
      return i;
    }
  }
  return std::nullopt;
}

namespace {
bool is_computed_fused(const Channel& ch) {
  return ch.is_virtual && ch.name.size() >= 6 && ch.name.starts_with("fused_");
}
}  // namespace

void append_channels(Dataset& ds, std::vector<Channel> channels) {
  ++ds.data_version;
  std::erase_if(ds.channels, is_computed_fused);
  ds.channels.reserve(ds.channels.size() + channels.size());
  for (auto& ch : channels) {
    ch.is_virtual = true;  // what replaces them is replaced by the next run in turn
    ds.channels.push_back(std::move(ch));
  }
}

void set_computed_channel(Dataset& ds, std::string_view name, Samples values, SharedTime time,
                          std::string_view unit) {
  ++ds.data_version;
  for (auto& ch : ds.channels) {
    if (!ch.is_virtual || ch.name != name) continue;
    // Refresh the data; the user's filter, formula and calibration stay.
    ch.values = std::move(values);
    ch.time = std::move(time);
    if (!ch.cal && !unit.empty()) ch.cal = ChannelCal{1.0, 0.0, std::string(unit)};
    return;
  }
  Channel ch;
  ch.name = std::string(name);
  ch.values = std::move(values);
  ch.time = std::move(time);
  ch.is_virtual = true;
  if (!unit.empty()) ch.cal = ChannelCal{1.0, 0.0, std::string(unit)};
  ds.channels.push_back(std::move(ch));
}

double channel_sample_rate(const Dataset& ds, const Channel& ch) {
  const auto t = effective_time(ds, ch);
  const std::size_t n = t.size();
  if (n < 2) return 0.0;
  const std::size_t k = std::min<std::size_t>(n - 1, 129);
  const std::size_t s = (n - 1 - k) / 2;
  std::vector<double> steps;
  steps.reserve(k);
  for (std::size_t i = s; i < s + k; ++i) {
    const double d = t[i + 1] - t[i];
    if (d > 0) steps.push_back(d);  // also drops NaN
  }
  if (steps.empty()) return 0.0;
  const std::size_t mid = steps.size() / 2;
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(mid), steps.end());
  return 1.0 / steps[mid];
}

}  // namespace vexo
