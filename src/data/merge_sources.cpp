/*
 * Moves the channels of several datasets into one, with prefixed names and times shifted to a
 * shared zero. merge_sources first makes its checks, then works out the prefixes and the earliest
 * clock without changing the sources. Only then does it empty them one by one, recording each
 * placement and any note for the user.
 */
#include "data/merge_sources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/unicode.h"
#include "data/translated_format.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// A NaN clock tells nothing: such a source is placed by its offset like one without a clock.
bool has_clock(const Dataset& ds) {
  return ds.epoch_utc && !std::isnan(*ds.epoch_utc);
}

}  // namespace

std::string replace_colons(std::string_view text) {
  // The merged name joins prefix and channel with a colon, so one inside the prefix would blur
  // where it ends.
  std::string out(text);
  std::replace(out.begin(), out.end(), ':', '_');
  return out;
}

std::string source_prefix(std::string_view name) {
  std::string p = replace_colons(unicode::trim(name));
  return p.empty() ? std::string("source") : p;
}

std::string format_utc_seconds(double t) {
  // Years beyond four digits are out of the range the note is written for.
  if (!std::isfinite(t) || std::fabs(t) > 253402300799.0) return {};
  // The range test above must come first, since casting NaN or a value beyond int64 is undefined.
  // Truncation drops the fraction toward zero: -0.5 prints as 1970-01-01 00:00:00.
  const auto secs = static_cast<std::int64_t>(std::trunc(t));
  std::int64_t days = secs / 86400;
  std::int64_t rem = secs % 86400;
  // Integer division also truncates toward zero, so times before 1970 leave a negative remainder:
  // -1 gives day 0 and rem -1, corrected to day -1 and 86399, which is 23:59:59 on 1969-12-31.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Civil from days (H. Hinnant's algorithm).
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 10 and 11 are January and February; the year computed next
  // gets 1 added for them.
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  // The range test bounds the magnitude only, so times far enough back still reach negative years
  // here.
  if (y < 0) return {};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", y, m, d, rem / 3600, rem / 60 % 60,
                     rem % 60);
}

Result<MergedSession> merge_sources(std::vector<MergeSource>& sources,
                                    const MergeProgress& progress) {
  if (sources.empty()) return Err(translate("Aucune source à fusionner.", "No source to merge."));
  // Decided before anything is moved, so a failed merge leaves the sources whole.
  const bool any_channel = std::any_of(sources.begin(), sources.end(), [](const MergeSource& s) {
    return !s.dataset.channels.empty();
  });
  if (!any_channel)
    return Err(
        translate("Les sources ne contiennent aucun canal.", "The sources contain no channel."));

  std::vector<std::string> prefixes;
  std::unordered_map<std::string, unsigned> seen;
  for (const MergeSource& s : sources) {
    std::string p = source_prefix(s.name);
    const unsigned k = ++seen[p];
    // The first source of a name keeps it plain and repeats are numbered: two sources called run
    // give "run" and "run (2)".
    prefixes.push_back(k < 2 ? std::move(p) : fmt::format("{} ({})", p, k));
  }

  std::optional<double> t0;
  for (const MergeSource& s : sources) {
    if (has_clock(s.dataset) && (!t0 || *s.dataset.epoch_utc < *t0)) t0 = s.dataset.epoch_utc;
  }

  MergedSession out;
  std::size_t total = 0;
  double total_samples = 0.0;
  for (const MergeSource& s : sources) {
    total += s.dataset.channels.size();
    for (const Channel& ch : s.dataset.channels)
      total_samples += static_cast<double>(ch.values.size());
  }
  out.dataset.channels.reserve(total);
  double placed_samples = 0.0;
  double first = std::numeric_limits<double>::infinity();
  double last = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Dataset& src = sources[i].dataset;
    const std::string& prefix = prefixes[i];
    const bool clocked = has_clock(src);
    // With clocks at 1000 and 1012.5 the sources land at 0 and 12.5. A source with a clock ignores
    // its offset_s.
    const double offset = clocked ? *src.epoch_utc - *t0 : sources[i].offset_s;
    out.placements.push_back(MergePlacement{prefix, offset});
    if (!clocked && t0) {
      out.notes.push_back(tr("« {} » n'a pas d'horloge UTC : placée à {} s du début (réglable).",
                             "“{}” has no UTC clock: placed at {} s from the start (adjustable).",
                             prefix,
                             localize_numbers(fmt::format("{:+.3f}", sources[i].offset_s))));
    }
    // The merged time bases of this source by the times they were made from (a channel's own
    // storage, or the dataset's time base): a logger's channels of one rate keep one time base
    // between them instead of a copy each.
    std::unordered_map<const Samples*, SharedTime> placed;
    const auto placed_times = [&](const Channel& ch) -> SharedTime {
      // The address is the key. The source's time arrays all exist before the channel loop, so an
      // address freed by the reset below can't return as another channel's times.
      const Samples* from = ch.time ? &*ch.time : &src.time;
      if (const auto it = placed.find(from); it != placed.end()) return it->second;
      SharedTime times;
      if (ch.time && offset == 0.0) {
        times = ch.time;  // unchanged times: shared, not copied
      } else {
        // The dataset's own time base also comes here at offset 0: it is a plain array, copied
        // once and then shared through placed.
        Samples& shifted = times.emplace();
        shifted = *from;
        if (offset != 0.0) {
          for (double& t : shifted) t += offset;
        }
      }
      placed.emplace(from, times);
      return times;
    };
    for (Channel& ch : src.channels) {
      Channel m;
      m.name = fmt::format("{}:{}", prefix, ch.name);
      // Counted before the next line moves the values away.
      placed_samples += static_cast<double>(ch.values.size());
      m.values = std::move(ch.values);
      const std::size_t time_count = ch.time ? ch.time->size() : src.time.size();
      if (time_count == m.values.size()) {
        m.time = placed_times(ch);
      } else {
        // Stretching values over invented times would misplace every sample: keep the pairs
        // that exist and say so.
        const std::size_t n = std::min(time_count, m.values.size());
        // Written before the resize below, so it shows the original count: 100 values for 90
        // times, cut to 90.
        out.notes.push_back(tr("« {} » : {} valeurs pour {} instants, ramené à {} échantillons.",
                               "“{}”: {} values for {} times, cut to {} samples.", m.name,
                               m.values.size(), time_count, n));
        const Samples& from = ch.time ? *ch.time : src.time;
        Samples& times = m.time.emplace();
        times.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
        if (offset != 0.0) {
          for (double& t : times) t += offset;
        }
        m.values.resize(n);
      }
      const Samples& times = *m.time;
      if (!times.empty()) {
        // Only the two ends are looked at, which bound the channel as long as its times ascend.
        if (!std::isnan(times.front())) first = std::min(first, times.front());
        if (!std::isnan(times.back())) last = std::max(last, times.back());
      }
      m.cal = std::move(ch.cal);
      m.filter = ch.filter;
      out.dataset.channels.push_back(std::move(m));
      // Lets go of the source's times at once, so arrays replaced by shifted copies need not last
      // until the merge ends.
      ch.time.reset();
      // When no channel holds a sample the total is 0, and 1.0 is reported instead of dividing by
      // it.
      if (progress && !progress(total_samples > 0.0 ? placed_samples / total_samples : 1.0)) {
        return Err(translate("Fusion interrompue.", "Merge stopped."));
      }
    }
    src.channels.clear();
  }

  // Without a usable end, first and last are still infinite, and a tiny non-empty range stands in.
  out.dataset.time =
      std::isfinite(first) && std::isfinite(last) ? Samples{first, last} : Samples{0.0, 1e-6};
  out.dataset.epoch_utc = t0;
  if (t0) {
    out.notes.push_back(tr("Origine commune (UTC la plus ancienne) : {}.",
                           "Common origin (earliest UTC): {}.", format_utc_seconds(*t0)));
  } else {
    out.notes.push_back(
        translate("Aucune horloge UTC commune : fichiers alignés au départ (décalages manuels).",
                  "No common UTC clock: files aligned at the start (manual offsets)."));
  }
  // The first source is named and the others counted: a, b and c give "a + 2 source(s)".
  out.dataset.source = fmt::format("{} + {} source(s)", prefixes.front(), sources.size() - 1);
  return out;
}

}  // namespace vexo
