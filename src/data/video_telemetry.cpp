/*
 * Turns a GoPro video or a VBOX log into a dataset of channels, with a link to the video when
 * there is one. import_video_telemetry picks the importer by extension; each importer gathers
 * channels on shared time bases and derives, when it can, a clock: the UTC seconds at time zero.
 * new_telemetry_dataset then takes the session's span from the channels' first and last times. The
 * same clock goes into the dataset, the video link and the gps_unix channel, and
 * shift_time_by_hours moves those three together.
 */
#include "data/video_telemetry.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/camera_reader_pool.h"
#include "data/logger_open.h"
#include "i18n/i18n.h"
#include "kelo-gpmf/civil_date.h"
#include "kelo-gpmf/lib.h"
#include "kelo-mp4/boxes.h"
#include "kelo-vbo/lib.h"

namespace vexo {

namespace {

using kelo::gpmf::GpsFix;

// Used for messages and for the dataset's source text. The conversion is lossy, so the result is
// for display and is not a path to open again.
std::string path_text(const std::filesystem::path& p) {
  return unicode::to_utf8_lossy(p.string());
}

// Changes A to Z alone, so the bytes of accented letters in UTF-8 pass through untouched and the
// result does not depend on the locale.
std::string lower_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A channel on a time base that the other channels of its rate share.
Channel telemetry_channel(std::string name, Samples values, SharedTime times,
                          std::string_view unit) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = std::move(values);
  ch.time = std::move(times);
  ch.cal = ChannelCal{1.0, 0.0, std::string(unicode::trim(unit))};
  return ch;
}

// One value per fix, in the fixes' order, so the result has the same length as the time base that
// fix_times makes from the same fixes.
template <class F>
Samples per_fix(const std::vector<GpsFix>& fixes, F&& f) {
  Samples out;
  out.reserve(fixes.size());
  for (const GpsFix& x : fixes) out.push_back(f(x));
  return out;
}

Samples fix_times(const std::vector<GpsFix>& fixes) {
  return per_fix(fixes, [](const GpsFix& f) { return f.time; });
}

// gps_lat, gps_lng, gps_alt, gps_speed_kmh and gps_valid, shared by both sources, on the
// fixes' time base `times`.
void add_position_channels(std::vector<Channel>& out, const std::vector<GpsFix>& fixes,
                           const SharedTime& times) {
  out.push_back(telemetry_channel("gps_lat", per_fix(fixes, [](const GpsFix& f) { return f.lat; }),
                                  times, "°"));
  out.push_back(telemetry_channel("gps_lng", per_fix(fixes, [](const GpsFix& f) { return f.lon; }),
                                  times, "°"));
  out.push_back(telemetry_channel("gps_alt", per_fix(fixes, [](const GpsFix& f) { return f.alt; }),
                                  times, "m"));
  // Metres per second to km/h: a speed_2d of 10 gives 36.
  out.push_back(telemetry_channel("gps_speed_kmh",
                                  per_fix(fixes, [](const GpsFix& f) { return f.speed_2d * 3.6; }),
                                  times, "km/h"));
  // A fix value of 2 or more counts as valid, the same test that import_gopro applies before it
  // takes its clock from a fix.
  out.push_back(telemetry_channel(
      "gps_valid", per_fix(fixes, [](const GpsFix& f) { return f.fix > 1 ? 1.0 : 0.0; }), times,
      ""));
}

// The index c must be below n, as it picks from the fixed tables. For example, component 0 of a
// three-part "accl" becomes "accl_x", of "wrgb" "wrgb_r", and of a two-part stream "_c0" is added.
// A single component keeps the bare stream name.
std::string component_suffix(std::string_view stream, std::uint64_t n, std::uint64_t c) {
  if (n == 1) return {};
  if (n == 3) {
    static constexpr const char* rgb[] = {"_r", "_g", "_b"};
    static constexpr const char* xyz[] = {"_x", "_y", "_z"};
    return stream == "wrgb" ? rgb[c] : xyz[c];
  }
  if (n == 4 && (stream == "cori" || stream == "iori")) {
    static constexpr const char* wxyz[] = {"_w", "_x", "_y", "_z"};
    return wxyz[c];
  }
  return fmt::format("_c{}", c);
}

// [SECTION] GoPro video

Result<TelemetryImport> import_gopro(const std::filesystem::path& path) {
  auto loaded = kelo::gpmf::load_gpmf_telemetry_file(path);
  if (auto* e = std::get_if<kelo::gpmf::GpmfError>(&loaded)) {
    const std::string why = kelo::gpmf::gpmf_error_text(*e);
    return Err(
        is_english()
            ? fmt::format("Unreadable GoPro telemetry in “{}”: {}", path_text(path), why)
            : fmt::format("Télémétrie GoPro illisible dans « {} » : {}", path_text(path), why));
  }
  const auto& tel = std::get<kelo::gpmf::GpmfTelemetry>(loaded);
  std::vector<Channel> channels;
  std::optional<double> clock;
  if (auto fixes = kelo::gpmf::gpmf_gps_fixes(tel)) {
    // The first fix that is valid and carries a UTC time decides the clock, and the loop stops
    // there whether or not its offset is usable. A fix at video time 10.5 with UTC 1700000010.5
    // gives a clock of 1700000000.
    for (const GpsFix& f : *fixes) {
      if (f.fix > 1 && f.utc) {
        const double offset = *f.utc - f.time;
        if (std::isfinite(offset) && offset > 0) clock = offset;
        break;
      }
    }
    const SharedTime times = fix_times(*fixes);
    add_position_channels(channels, *fixes, times);
    channels.push_back(telemetry_channel(
        "gps_dop", per_fix(*fixes, [](const GpsFix& f) { return f.dop; }), times, ""));
    if (clock) {
      const double off = *clock;
      // gps_utc is the time of day in seconds, while gps_unix below keeps the full count. With t
      // one day and 10 seconds, gps_utc is 10.
      channels.push_back(telemetry_channel("gps_utc",
                                           per_fix(*fixes,
                                                   [off](const GpsFix& f) {
                                                     const double t = f.time + off;
                                                     if (!std::isfinite(t)) return kNaN;
                                                     const double r = std::fmod(t, 86400.0);
                                                     // fmod keeps the sign of its argument, so a negative
                                                     // remainder is moved up by a day to stay within 0 to
                                                     // 86400.
                                                     return r < 0 ? r + 86400.0 : r;
                                                   }),
                                           times, "s"));
      channels.push_back(telemetry_channel(
          "gps_unix", per_fix(*fixes, [off](const GpsFix& f) { return f.time + off; }), times,
          "s"));
    }
  }
  // Each series' components are channels on one time base; their values are taken apart
  // side by side, each into pages asked to be large before they are written.
  struct Component {
    const kelo::gpmf::GpmfSeries* series;
    std::uint64_t c;
    std::string name;
    SharedTime times;
    Samples values;
  };
  // The list is complete before the parallel pass starts, and the channels are made from it
  // afterwards in list order. Their order therefore does not depend on which thread finishes
  // first.
  std::vector<Component> components;
  for (const kelo::gpmf::GpmfSeries& s : tel.series) {
    const std::string stream = lower_ascii(kelo::mp4::format_fourcc(s.fourcc));
    const std::uint64_t n = s.components;
    // The GPS streams are left out because their content has already become channels through the
    // fixes above.
    if (stream == "gps9" || stream == "gps5" || n == 0 || s.times.empty()) continue;
    const SharedTime times = to_samples(s.times);
    for (std::uint64_t c = 0; c < n; ++c) {
      // A component is kept when it has a value for every time.
      const std::size_t have = s.values.size() > c ? (s.values.size() - c + n - 1) / n : 0;
      // `have` counts the values at positions c, c + n, c + 2n and so on. Ten values in groups of
      // three give 4, 3 and 3, so with three times component 0 is dropped and the other two stay.
      // The equality also keeps take_apart's reads inside the series.
      if (have != s.times.size()) continue;
      // Holds a pointer into `tel.series`, so `loaded` must stay alive and unchanged until the
      // channels are built.
      components.push_back({&s, c, stream + component_suffix(stream, n, c), times, {}});
    }
  }
  const auto take_apart = [&](std::size_t k) {
    Component& part = components[k];
    const kelo::gpmf::GpmfSeries& s = *part.series;
    const std::uint64_t n = s.components;
    part.values = fresh_samples(s.times.size());
    // Values are interleaved by component: with n = 3, component 1 reads positions 1, 4, 7 and so
    // on.
    const double* from = s.values.data() + part.c;
    for (double& v : part.values) {
      v = *from;
      from += n;
    }
  };
  // Each index writes to its own Component and only reads the series, so the tasks need no lock. A
  // failure here gives up the whole import.
  if (auto done = parallel_for(components.size(), take_apart); !done) {
    return Err(is_english() ? fmt::format("Unreadable GoPro telemetry in “{}”: {}", path_text(path),
                                          done.error())
                            : fmt::format("Télémétrie GoPro illisible dans « {} » : {}",
                                          path_text(path), done.error()));
  }
  for (Component& part : components) {
    const kelo::gpmf::GpmfSeries& s = *part.series;
    std::string_view unit;
    // A single unit applies to every component of the series; otherwise units go by index, and a
    // component past the end of the list gets an empty unit.
    if (s.units.size() == 1) {
      unit = s.units[0];
    } else if (part.c < s.units.size()) {
      unit = s.units[part.c];
    }
    channels.push_back(
        telemetry_channel(std::move(part.name), std::move(part.values), part.times, unit));
  }
  // Reached when there are no GPS fixes and no series with a complete component.
  if (channels.empty()) {
    return Err(is_english()
                   ? fmt::format("No usable telemetry in “{}”.", path_text(path))
                   : fmt::format("Aucune télémétrie exploitable dans « {} ».", path_text(path)));
  }
  TelemetryImport out;
  // The telemetry times are the video's own times, so the link's offset is 0 and one clock serves
  // both. Without device information the video counts as not spherical.
  out.dataset = new_telemetry_dataset(path, std::move(channels), clock);
  out.video = VideoSource{path, clock, 0.0, tel.device_info && tel.device_info->is_360};
  return out;
}

// [SECTION] VBOX log

bool parse_u32(std::string_view s, std::uint32_t& out) {
  // from_chars accepts no plus sign, so one is removed first and a second sign is refused. The end
  // check rejects trailing text such as "12a", and a number too large for the type fails as well.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// As parse_u32, but a leading minus is allowed: "-5" parses and "+-5" does not.
bool parse_i32(std::string_view s, std::int32_t& out) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return false;
  }
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at Unicode white space, decoding one character at a time so that a multi-byte space is
// recognised whole. The words are views into `title`, which must outlive them.
std::vector<std::string_view> title_words(std::string_view title) {
  std::vector<std::string_view> out;
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < title.size()) {
    std::size_t next = pos;
    const bool space = unicode::is_white_space(unicode::decode_utf8(title, next));
    if (space && start != std::string_view::npos) {
      out.push_back(title.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = pos;
    }
    pos = next;
  }
  if (start != std::string_view::npos) out.push_back(title.substr(start));
  return out;
}

// Finds the first word that starts with a digit and holds exactly two separators, such as
// "25/03/2021" for '/' or "14:05:30" for ':'. Two separators imply a non-empty word, so front() is
// valid.
std::optional<std::string_view> word_with_two(const std::vector<std::string_view>& words,
                                              char sep) {
  for (std::string_view w : words) {
    if (std::count(w.begin(), w.end(), sep) == 2 && w.front() >= '0' && w.front() <= '9') return w;
  }
  return std::nullopt;
}

// The month must already be 1 to 12, since it indexes the table. Century years are leap only when
// divisible by 400: 2000 has a 29 February, 1900 does not.
bool date_exists(std::int64_t y, unsigned m, unsigned d) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d >= 1 && d <= days[m - 1] + ((m == 2 && leap) ? 1u : 0u);
}

// Tells a written "nan", which is returned as NaN, from text that is no number, which gives
// nullopt.
std::optional<double> parse_float(std::string_view s) {
  const double v = kelo::vbo::parse_vbo_number(s);
  if (std::isnan(v)) {
    // parse_vbo_number gives NaN for text that is not a number, and for "nan" itself.
    std::string l = lower_ascii(std::string(s));
    if (!l.empty() && (l[0] == '+' || l[0] == '-')) l.erase(0, 1);
    if (l != "nan") return std::nullopt;
  }
  return v;
}

// UTC seconds at time_rel 0 from the title's date and time words and the first time of day.
std::optional<double> vbo_clock(std::string_view title, double first_time_abs) {
  const auto words = title_words(title);
  const auto date = word_with_two(words, '/');
  if (!date) return std::nullopt;
  const auto s1 = date->find('/');
  const auto s2 = date->find('/', s1 + 1);
  std::uint32_t a = 0, b = 0;
  std::int32_t y = 0;
  if (!parse_u32(date->substr(0, s1), a) || !parse_u32(date->substr(s1 + 1, s2 - s1 - 1), b) ||
      !parse_i32(date->substr(s2 + 1), y)) {
    return std::nullopt;
  }
  std::uint32_t day = a, month = b;
  // Day first is the default; the two are swapped only when the second number cannot be a month.
  // "03/25/2021" becomes 25 March, while "03/04/2021" is read as 3 April.
  if (a <= 12 && b >= 13) day = b, month = a;
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  // Years below 100 are counted from 2000, so 21 means 2021; others are taken as written.
  const std::int64_t year = y < 100 ? std::int64_t{y} + 2000 : y;
  if (!std::isfinite(first_time_abs)) return std::nullopt;
  if (!date_exists(year, month, day)) return std::nullopt;
  // Midnight UTC of the title's date plus the first row's time of day. The next step corrects the
  // day when the title and the first row lie on either side of midnight.
  double clock =
      static_cast<double>(kelo::gpmf::days_from_civil(year, month, day)) * 86400.0 + first_time_abs;
  if (const auto time = word_with_two(words, ':')) {
    const auto c1 = time->find(':');
    const auto c2 = time->find(':', c1 + 1);
    const auto h = parse_float(time->substr(0, c1));
    const auto m = parse_float(time->substr(c1 + 1, c2 - c1 - 1));
    const auto s = parse_float(time->substr(c2 + 1));
    if (h && m && s) {
      // A gap of more than 12 hours means midnight fell between the two. With a title time of
      // 23:59:50 and a first row at 10 s, diff is 86380, so the row belongs to the next day. A NaN
      // part fails both comparisons and leaves the day alone.
      const double diff = *h * 3600.0 + *m * 60.0 + *s - first_time_abs;
      if (diff > 43200.0) clock += 86400.0;
      if (diff < -43200.0) clock -= 86400.0;
    }
  }
  return clock;
}

Result<TelemetryImport> import_vbox(const std::filesystem::path& path) {
  auto read = kelo::vbo::read_vbo_file(path);
  if (auto* e = std::get_if<kelo::vbo::VboError>(&read)) {
    const std::string why = kelo::vbo::vbo_error_text(*e);
    return Err(is_english()
                   ? fmt::format("Unreadable VBOX log “{}”: {}", path_text(path), why)
                   : fmt::format("Journal VBOX illisible « {} » : {}", path_text(path), why));
  }
  const auto& log = std::get<kelo::vbo::VboLog>(read);
  // At least two rows are needed for the log to span any time.
  if (log.time_rel.size() < 2) {
    return Err(is_english() ? fmt::format("Empty VBOX log “{}”.", path_text(path))
                            : fmt::format("Journal VBOX vide « {} ».", path_text(path)));
  }
  std::vector<Channel> channels;
  // Every column is a row of the log: one time base for them all.
  const SharedTime rel = to_samples(log.time_rel);
  // Fixes carry their own times and may differ in number from the rows, so their channels do not
  // use `rel`.
  if (!log.fixes.empty()) add_position_channels(channels, log.fixes, fix_times(log.fixes));
  if (log.time_abs.size() == log.time_rel.size()) {
    channels.push_back(telemetry_channel("gps_utc", to_samples(log.time_abs), rel, "s"));
  }
  // Compared with lower-cased names, so "Velocity" is skipped too. Position, speed, height and
  // time of day come from the fixes and time_abs instead.
  static constexpr std::string_view skipped[] = {"lat",      "long",        "time",      "sats",
                                                 "velocity", "latitude",    "longitude", "height",
                                                 "avitime",  "avifileindex"};
  for (const kelo::vbo::VboChannel& col : log.channels) {
    const std::string name = lower_ascii(col.name);
    if (std::find(std::begin(skipped), std::end(skipped), name) != std::end(skipped)) continue;
    // A column of another length cannot share the rows' time base, so it is dropped.
    if (col.values.size() != log.time_rel.size()) continue;
    channels.push_back(telemetry_channel(name, to_samples(col.values), rel, col.unit));
  }
  if (channels.empty()) {
    return Err(is_english() ? fmt::format("No usable channel in “{}”.", path_text(path))
                            : fmt::format("Aucun canal exploitable dans « {} ».", path_text(path)));
  }
  // time_rel counts from the first row with a time, and so does the clock.
  double first_time = kNaN;
  // If no time is finite, first_time stays NaN, and vbo_clock then returns no clock.
  for (double t : log.time_abs) {
    if (std::isfinite(t)) {
      first_time = t;
      break;
    }
  }
  const std::optional<double> clock = vbo_clock(log.title, first_time);
  if (clock) {
    Samples unix_times;
    unix_times.reserve(log.time_rel.size());
    for (double t : log.time_rel) unix_times.push_back(t + *clock);
    channels.push_back(telemetry_channel("gps_unix", std::move(unix_times), rel, "s"));
  }
  TelemetryImport out;
  out.dataset = new_telemetry_dataset(path, std::move(channels), clock);
  if (auto video = kelo::vbo::vbo_video_path(log)) {
    // A log without an offset for its video is taken to start together with it. The path is the
    // one the log gives; nothing here checks that the file exists.
    out.video = VideoSource{*video, clock, kelo::vbo::vbo_video_offset(log).value_or(0.0), false};
  }
  return out;
}

}  // namespace

// For callers with a channel that has a time base of its own.
Channel new_telemetry_channel(std::string name, Samples values, Samples times,
                              std::string_view unit) {
  return telemetry_channel(std::move(name), std::move(values), std::move(times), unit);
}

Dataset new_telemetry_dataset(const std::filesystem::path& path, std::vector<Channel> channels,
                              std::optional<double> clock) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const Channel& ch : channels) {
    if (!ch.time || ch.time->empty()) continue;
    // Looks at the first and last time only, so each channel's times must be in ascending order.
    lo = std::fmin(lo, ch.time->front());  // fmin/fmax ignore a NaN time
    hi = std::fmax(hi, ch.time->back());
  }
  Dataset ds;
  // Without usable times, or when they span nothing, a one-microsecond range stands in so that the
  // end still lies after the start. A lone sample at 5 s gives 0 to 0.000001, not 5 to 5.
  ds.time = (std::isfinite(lo) && std::isfinite(hi) && hi > lo) ? Samples{lo, hi}
                                                                : Samples{0.0, 0.000001};
  ds.source = path_text(path);
  ds.epoch_utc = clock;
  ds.channels = std::move(channels);
  return ds;
}

bool goes_to_video_telemetry(const std::filesystem::path& path) {
  const std::string ext = logger_extension(path).value_or("");
  return ext == "360" || ext == "mp4" || ext == "mov" || ext == "lrv" || ext == "vbo" ||
         ext == "avi";
}

std::string opened_video_telemetry_error(const std::filesystem::path& path) {
  const std::string name = platform::path_display(path.filename());
  // The sentence is picked by language at run time, so fmt::runtime is needed in place of a
  // checked constant format. Both texts must keep exactly one placeholder.
  if (logger_extension(path) == "vbo")
    return fmt::format(
        fmt::runtime(translate("« {} » est un journal VBOX : il s'ouvre par Fichier → « Importer "
                               "vidéo (GoPro / VBOX)… ».",
                               "“{}” is a VBOX log: open it with File → “Import video (GoPro / "
                               "VBOX)…”.")),
        name);
  return fmt::format(fmt::runtime(translate(
                         "« {} » est une vidéo de caméra : elle s'ouvre par Fichier → « Importer "
                         "vidéo (GoPro / VBOX)… ».",
                         "“{}” is a camera video: open it with File → “Import video (GoPro / "
                         "VBOX)…”.")),
                     name);
}

Result<TelemetryImport> import_video_telemetry(const std::filesystem::path& path) {
  use_worker_pool_for_camera_readers();
  // The same extension rule as the logger importers: after the last ".", ASCII lower-cased.
  if (logger_extension(path) == "vbo") return import_vbox(path);
  // Whatever is not "vbo" goes to the GoPro reader, a path without an extension included; its
  // error then names the file.
  return import_gopro(path);
}

// Zero, NaN and infinite shifts change nothing. Two hours add 7200 s to both epochs and to
// gps_unix, which must move together to keep naming the same instant; channel time bases and
// gps_utc stay as they are.
void shift_time_by_hours(TelemetryImport& import, double hours) {
  const double d = hours * 3600.0;
  if (d == 0 || !std::isfinite(d)) return;
  if (import.dataset.epoch_utc) *import.dataset.epoch_utc += d;
  if (import.video && import.video->epoch_utc) *import.video->epoch_utc += d;
  for (Channel& ch : import.dataset.channels) {
    if (ch.name != "gps_unix") continue;
    for (double& v : ch.values) v += d;
    break;
  }
}

}  // namespace vexo
