// JSON forms of the V3D header records.
//   Meta         format, app_version, source, time, channels, laps, aliases, epoch_utc,
//                epoch_hint_utc
//   ChanMeta     name, is_virtual, cal, filter, formula, n, enc, time
//   ChannelCal   scale, offset, unit
//   ValEnc       "F32" | "F64" | {"U8"|"U16"|"U32": {"scale":…, "offset":…}}
//   TimeAxis     "Shared" | "Array" | {"Segments": [[start, step, count], …]}

#include <fmt/core.h>

#include <array>
#include <cmath>

#include "data/alias_config_json.h"
#include "data/filter_json.h"
#include "data/lap_config_json.h"
#include "data/v3d_format.h"
#include "i18n/i18n.h"
#include "json/json_reader.h"
#include "json/json_record.h"
#include "json/json_writer.h"

namespace vexo {

namespace {

using json::Reader;
using json::Writer;

// The payload of a quantised encoding: the grid from codes to values.
template <class Self>
auto grid_table(Self& v) {
  // Self is deduced as const or not, so this one table serves both directions: reading fills the
  // local grid of read_val_enc, writing takes an EncGrid.
  return json::table(json::required<json::F64>("scale", v.scale),
                     json::required<json::F64>("offset", v.offset));
}

// [SECTION] Reading

Result<TimeSegment> read_time_segment(Reader& r) {
  TimeSegment s;
  // The elements are positional: start, step, count. The names are not in the array itself, and
  // write_time_axis must emit the same order.
  const json::Member elements[] = {
      json::required<json::read_f64>("start", s.start),
      json::required<json::read_f64>("step", s.step),
      json::required<json::read_u32>("count", s.count),
  };
  return json::value_or_error(json::read_tuple(r, "a tuple of size 3", elements), std::move(s));
}

// Reads the variant's name first, then a payload only for Segments, the one kind that carries any.
Result<TimeAxis> read_time_axis(Reader& r) {
  static constexpr json::Variant kVariants[] = {
      {"Shared", json::VariantKind::Unit},
      {"Array", json::VariantKind::Unit},
      {"Segments", json::VariantKind::Newtype},
  };
  // Lives outside the callback so that the list it reads is still there when the axis is built
  // from the returned index.
  std::vector<TimeSegment> segments;
  auto index = json::read_variant(r, kVariants, [&](std::size_t) -> Result<void> {
    auto list = json::read_list<read_time_segment>(r);
    if (!list) return std::move(list).take_error();
    segments = std::move(list).value();
    return Ok();
  });
  if (!index) return std::move(index).take_error();
  // The index is the position in kVariants, so these cases and that table must change together.
  switch (*index) {
    case 0:
      return TimeAxis{TimeShared{}};
    case 1:
      return TimeAxis{TimeArray{}};
    default:
      return TimeAxis{TimeSegments{std::move(segments)}};
  }
}

// The three integer codes share one payload shape, so a single local grid receives scale and
// offset whichever of them is read, and the index then picks the type. For F32 and F64 the grid
// stays unused.
Result<ValEnc> read_val_enc(Reader& r) {
  static constexpr json::Variant kVariants[] = {
      {"U8", json::VariantKind::Struct},  {"U16", json::VariantKind::Struct},
      {"U32", json::VariantKind::Struct}, {"F32", json::VariantKind::Unit},
      {"F64", json::VariantKind::Unit},
  };
  // Indexed by the variant's position but filled only for the struct variants, which therefore
  // have to come first in kVariants.
  static constexpr std::string_view kDescriptions[] = {
      "struct variant ValEnc::U8", "struct variant ValEnc::U16", "struct variant ValEnc::U32"};
  struct {
    double scale = 0.0;
    double offset = 0.0;
  } grid;
  auto index = json::read_variant(r, kVariants, [&](std::size_t i) -> Result<void> {
    return json::read_record(r, kDescriptions[i], grid_table(grid));
  });
  if (!index) return std::move(index).take_error();
  const auto [scale, offset] = grid;
  switch (*index) {
    case 0:
      return ValEnc{EncU8{scale, offset}};
    case 1:
      return ValEnc{EncU16{scale, offset}};
    case 2:
      return ValEnc{EncU32{scale, offset}};
    case 3:
      return ValEnc{EncF32{}};
    default:
      return ValEnc{EncF64{}};
  }
}

// [SECTION] Writing

void write_time_axis(Writer& w, const TimeAxis& axis) {
  if (std::holds_alternative<TimeShared>(axis)) {
    w.unit_variant("Shared");
  } else if (std::holds_alternative<TimeArray>(axis)) {
    w.unit_variant("Array");
  } else {
    w.begin_variant("Segments");
    json::write_list(w, std::get<TimeSegments>(axis).segments, [](Writer& w, const TimeSegment& s) {
      w.begin_array();
      w.f64(s.start);
      w.f64(s.step);
      w.u64(s.count);
      w.end_array();
    });
    w.end_variant();
  }
}

void write_val_enc(Writer& w, const ValEnc& enc) {
  // Indexed by the position in ValEnc, so the names must follow the order of its alternatives.
  // EncU16{0.5, 10} has index 1 and is written under "U16" with scale 0.5 and offset 10.
  static constexpr std::string_view kNames[] = {"U8", "U16", "U32", "F32", "F64"};
  const std::string_view name = kNames[enc.index()];
  std::visit(
      [&](const auto& e) {
        // Only the grid encodings have a scale; the float ones carry no parameters and are written
        // as a bare name.
        if constexpr (requires { e.scale; }) {
          json::write_struct_variant(w, name, grid_table(e));
        } else {
          w.unit_variant(name);
        }
      },
      enc);
}

// [SECTION] Records

template <class Self>
auto channel_cal_table(Self& v) {
  return json::table(json::required<json::F64>("scale", v.scale),
                     json::required<json::F64>("offset", v.offset),
                     json::with_default<json::Text>("unit", v.unit));
}

Result<ChannelCal> read_channel_cal(Reader& r) {
  return json::read_with<ChannelCal>(r, "struct ChannelCal", channel_cal_table<ChannelCal>);
}

void write_channel_cal(Writer& w, const ChannelCal& v) {
  json::write_record(w, channel_cal_table(v));
}

// The one list of a channel's members, used by both read_chan_meta and write_chan_meta, so a
// member added here is read and written alike. Codec pairs the two functions of a nested record.
template <class Self>
auto chan_meta_table(Self& v) {
  using json::Codec;
  using json::required;
  using json::with_default;
  using Time = Codec<read_time_axis, write_time_axis>;
  return json::table(
      required<json::Text>("name", v.name), with_default<json::Bool>("is_virtual", v.is_virtual),
      with_default<json::Optional<Codec<read_channel_cal, write_channel_cal>>>("cal", v.cal),
      required<Codec<read_filter, write_filter>>("filter", v.filter),
      with_default<json::Optional<json::Text>>("formula", v.formula), required<json::U32>("n", v.n),
      required<Codec<read_val_enc, write_val_enc>>("enc", v.enc), required<Time>("time", v.time));
}

Result<ChanMeta> read_chan_meta(Reader& r) {
  return json::read_with<ChanMeta>(r, "struct ChanMeta", chan_meta_table<ChanMeta>);
}

void write_chan_meta(Writer& w, const ChanMeta& v) {
  json::write_record(w, chan_meta_table(v));
}

// Ties the whole header together: the channel, lap and alias records are nested here through their
// own reader and writer pairs. The dataset's time axis uses the same codec functions as a
// channel's.
template <class Self>
auto meta_table(Self& v) {
  using json::Codec;
  using json::required;
  using json::with_default;
  // Both optional clocks are written as null when absent or not finite.
  using Clock = json::Optional<json::F64>;
  return json::table(
      required<json::U32>("format", v.format), required<json::Text>("app_version", v.app_version),
      with_default<json::Text>("source", v.source),
      required<Codec<read_time_axis, write_time_axis>>("time", v.time),
      required<json::List<Codec<read_chan_meta, write_chan_meta>>>("channels", v.channels),
      with_default<json::Optional<Codec<read_lap_config, write_lap_config>>>("laps", v.laps),
      with_default<json::List<Codec<read_alias_config, write_alias_config>>>("aliases", v.aliases),
      with_default<Clock>("epoch_utc", v.epoch_utc),
      with_default<Clock>("epoch_hint_utc", v.epoch_hint_utc));
}

Result<Meta> read_meta(Reader& r) {
  return json::read_with<Meta>(r, "struct Meta", meta_table<Meta>);
}

void write_meta(Writer& w, const Meta& v) {
  json::write_record(w, meta_table(v));
}

// [SECTION] Numbers JSON cannot hold. The writer would put null in their place and the
// reader, which wants a number there, would then refuse the whole file.

bool finite(double v) {
  return std::isfinite(v);
}

// Filters other than these two are accepted without a look at their contents.
bool finite_filter(const Filter& f) {
  if (const auto* lp = std::get_if<FilterLowPass>(&f)) return finite(lp->cutoff_hz);
  if (const auto* ma = std::get_if<FilterMovingAverage>(&f)) return finite(ma->window_ms);
  return true;
}

// Encodings without a scale have no number that could fail, so they pass.
bool finite_grid(const ValEnc& enc) {
  return std::visit(
      [](const auto& e) {
        if constexpr (requires { e.scale; }) {
          return finite(e.scale) && finite(e.offset);
        } else {
          return true;
        }
      },
      enc);
}

// Shared and Array hold no numbers in the header, and a segment's count is an integer, so only
// start and step need a test.
bool finite_axis(const TimeAxis& axis) {
  const auto* s = std::get_if<TimeSegments>(&axis);
  if (!s) return true;
  for (const TimeSegment& seg : s->segments) {
    if (!finite(seg.start) || !finite(seg.step)) return false;
  }
  return true;
}

// The trigger, gate and lap0 settings are optional and tested only when present; the manual times
// and min_lap_s are always tested.
bool finite_laps(const LapConfig& laps) {
  for (const double t : laps.manual) {
    if (!finite(t)) return false;
  }
  if (laps.trigger && !finite(laps.trigger->threshold)) return false;
  if (laps.gate) {
    for (const double v : {laps.gate->a[0], laps.gate->a[1], laps.gate->b[0], laps.gate->b[1]}) {
      if (!finite(v)) return false;
    }
  }
  if (laps.lap0 && (!finite(laps.lap0->stop_kmh) || !finite(laps.lap0->go_kmh))) return false;
  return finite(laps.min_lap_s);
}

// The first number of the header that JSON cannot hold, described; none when all are finite.
std::optional<std::string> non_finite_member(const Meta& m) {
  // The checks stop at the first bad number, so the message names one culprit even when there are
  // several: the dataset's time axis first, then each channel in order, the lap settings and last
  // the aliases.
  if (!finite_axis(m.time)) {
    return std::string(translate("l'axe de temps n'est pas fini.", "the time axis is not finite."));
  }
  for (const ChanMeta& c : m.channels) {
    if (c.cal && (!finite(c.cal->scale) || !finite(c.cal->offset))) {
      return fmt::format(
          fmt::runtime(translate("le canal « {} » a un étalonnage non fini.",
                                 "channel “{}” has a calibration that is not finite.")),
          c.name);
    }
    if (!finite_filter(c.filter)) {
      return fmt::format(
          fmt::runtime(translate("le canal « {} » a un filtre non fini.",
                                 "channel “{}” has a filter setting that is not finite.")),
          c.name);
    }
    // The value grid and the channel's own time axis share one message.
    if (!finite_grid(c.enc) || !finite_axis(c.time)) {
      return fmt::format(
          fmt::runtime(translate("le canal « {} » a un codage non fini.",
                                 "channel “{}” has an encoding that is not finite.")),
          c.name);
    }
  }
  if (m.laps && !finite_laps(*m.laps)) {
    return std::string(translate("les réglages de tours contiennent un nombre non fini.",
                                 "the lap settings hold a number that is not finite."));
  }
  for (const AliasConfig& a : m.aliases) {
    for (const AliasCandidate& c : a.candidates) {
      if (!finite(c.scale) || !finite(c.offset)) {
        return fmt::format(
            fmt::runtime(translate("l'alias « {} » a un coefficient non fini.",
                                   "alias “{}” has a coefficient that is not finite.")),
            a.target);
      }
    }
  }
  // The two epoch clocks are left out of these checks on purpose: a clock that is not finite is
  // written as null, which an optional member allows.
  return std::nullopt;
}

}  // namespace

// Checks the numbers before any text is produced, so a header with a NaN scale gives an error that
// names the channel and no JSON. A new floating-point member of the header needs its own test in
// non_finite_member, unless null is a valid value for it.
Result<std::string> meta_to_json(const Meta& meta) {
  if (auto bad = non_finite_member(meta)) return Err(std::move(*bad));
  return json::write_document(meta, json::Form::Compact, write_meta);
}

// Checks the form of the header, not its sense: the format number, each channel's n and the
// segment counts are passed on as read, for the caller to judge.
Result<Meta> meta_from_json(std::string_view text) {
  return json::read_document(text, read_meta);
}

}  // namespace vexo
