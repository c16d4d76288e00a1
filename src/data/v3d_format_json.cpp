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
#include "json/json_reader.h"
#include "json/json_record.h"
#include "json/json_writer.h"
#include "windows/i18n.h"

namespace vexo {

namespace {

using json::Reader;
using json::Writer;

// [SECTION] Reading

Result<TimeSegment> read_time_segment(Reader& r) {
  TimeSegment s;
  const json::Member elements[] = {
      json::required<json::read_f64>("start", s.start),
      json::required<json::read_f64>("step", s.step),
      json::required<json::read_u32>("count", s.count),
  };
  return json::value_or_error(json::read_tuple(r, "a tuple of size 3", elements), std::move(s));
}

Result<TimeAxis> read_time_axis(Reader& r) {
  static constexpr json::Variant kVariants[] = {
      {"Shared", json::VariantKind::Unit},
      {"Array", json::VariantKind::Unit},
      {"Segments", json::VariantKind::Newtype},
  };
  std::vector<TimeSegment> segments;
  auto index = json::read_variant(r, kVariants, [&](std::size_t) -> Result<void> {
    auto list = json::read_list<read_time_segment>(r);
    if (!list) return std::move(list).take_error();
    segments = std::move(list).value();
    return Ok();
  });
  if (!index) return std::move(index).take_error();
  switch (*index) {
    case 0:
      return TimeAxis{TimeShared{}};
    case 1:
      return TimeAxis{TimeArray{}};
    default:
      return TimeAxis{TimeSegments{std::move(segments)}};
  }
}

Result<ValEnc> read_val_enc(Reader& r) {
  static constexpr json::Variant kVariants[] = {
      {"U8", json::VariantKind::Struct},  {"U16", json::VariantKind::Struct},
      {"U32", json::VariantKind::Struct}, {"F32", json::VariantKind::Unit},
      {"F64", json::VariantKind::Unit},
  };
  static constexpr std::string_view kDescriptions[] = {
      "struct variant ValEnc::U8", "struct variant ValEnc::U16", "struct variant ValEnc::U32"};
  double scale = 0.0;
  double offset = 0.0;
  auto index = json::read_variant(r, kVariants, [&](std::size_t i) -> Result<void> {
    const json::Member members[] = {
        json::required<json::read_f64>("scale", scale),
        json::required<json::read_f64>("offset", offset),
    };
    return json::read_record(r, kDescriptions[i], members);
  });
  if (!index) return std::move(index).take_error();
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

Result<ChannelCal> read_channel_cal(Reader& r) {
  ChannelCal v;
  const json::Member members[] = {
      json::required<json::read_f64>("scale", v.scale),
      json::required<json::read_f64>("offset", v.offset),
      json::with_default<json::read_text>("unit", v.unit),
  };
  return json::value_or_error(json::read_record(r, "struct ChannelCal", members), std::move(v));
}

Result<ChanMeta> read_chan_meta(Reader& r) {
  ChanMeta v;
  const json::Member members[] = {
      json::required<json::read_text>("name", v.name),
      json::with_default<json::read_bool>("is_virtual", v.is_virtual),
      json::with_default<json::read_optional<read_channel_cal>>("cal", v.cal),
      json::required<read_filter>("filter", v.filter),
      json::with_default<json::read_optional<json::read_text>>("formula", v.formula),
      json::required<json::read_u32>("n", v.n),
      json::required<read_val_enc>("enc", v.enc),
      json::required<read_time_axis>("time", v.time),
  };
  return json::value_or_error(json::read_record(r, "struct ChanMeta", members), std::move(v));
}

Result<Meta> read_meta(Reader& r) {
  Meta v;
  const json::Member members[] = {
      json::required<json::read_u32>("format", v.format),
      json::required<json::read_text>("app_version", v.app_version),
      json::with_default<json::read_text>("source", v.source),
      json::required<read_time_axis>("time", v.time),
      json::required<json::read_list<read_chan_meta>>("channels", v.channels),
      json::with_default<json::read_optional<read_lap_config>>("laps", v.laps),
      json::with_default<json::read_list<read_alias_config>>("aliases", v.aliases),
      json::with_default<json::read_optional<json::read_f64>>("epoch_utc", v.epoch_utc),
      json::with_default<json::read_optional<json::read_f64>>("epoch_hint_utc", v.epoch_hint_utc),
  };
  return json::value_or_error(json::read_record(r, "struct Meta", members), std::move(v));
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
  static constexpr std::string_view kNames[] = {"U8", "U16", "U32", "F32", "F64"};
  const std::string_view name = kNames[enc.index()];
  std::visit(
      [&](const auto& e) {
        if constexpr (requires { e.scale; }) {
          w.begin_variant(name);
          w.begin_object();
          w.field_f64("scale", e.scale);
          w.field_f64("offset", e.offset);
          w.end_object();
          w.end_variant();
        } else {
          w.unit_variant(name);
        }
      },
      enc);
}

void write_channel_cal(Writer& w, const ChannelCal& cal) {
  w.begin_object();
  w.field_f64("scale", cal.scale);
  w.field_f64("offset", cal.offset);
  w.field_string("unit", cal.unit);
  w.end_object();
}

void write_chan_meta(Writer& w, const ChanMeta& c) {
  w.begin_object();
  w.field_string("name", c.name);
  w.field_bool("is_virtual", c.is_virtual);
  w.key("cal");
  json::write_optional(w, c.cal, write_channel_cal);
  w.key("filter");
  write_filter(w, c.filter);
  w.field_opt_string("formula", c.formula);
  w.field_u32("n", c.n);
  w.key("enc");
  write_val_enc(w, c.enc);
  w.key("time");
  write_time_axis(w, c.time);
  w.end_object();
}

// Both optional clocks are written as null when absent or not finite.
std::optional<double> finite_or_absent(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? v : std::nullopt;
}

void write_meta(Writer& w, const Meta& m) {
  w.begin_object();
  w.field_u32("format", m.format);
  w.field_string("app_version", m.app_version);
  w.field_string("source", m.source);
  w.key("time");
  write_time_axis(w, m.time);
  w.key("channels");
  json::write_list(w, m.channels, write_chan_meta);
  w.key("laps");
  json::write_optional(w, m.laps, write_lap_config);
  w.key("aliases");
  json::write_list(w, m.aliases, write_alias_config);
  w.field_opt_f64("epoch_utc", finite_or_absent(m.epoch_utc));
  w.field_opt_f64("epoch_hint_utc", finite_or_absent(m.epoch_hint_utc));
  w.end_object();
}

// [SECTION] Numbers JSON cannot hold. The writer would put null in their place and the
// reader, which wants a number there, would then refuse the whole file.

bool finite(double v) {
  return std::isfinite(v);
}

bool finite_filter(const Filter& f) {
  if (const auto* lp = std::get_if<FilterLowPass>(&f)) return finite(lp->cutoff_hz);
  if (const auto* ma = std::get_if<FilterMovingAverage>(&f)) return finite(ma->window_ms);
  return true;
}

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

bool finite_axis(const TimeAxis& axis) {
  const auto* s = std::get_if<TimeSegments>(&axis);
  if (!s) return true;
  for (const TimeSegment& seg : s->segments) {
    if (!finite(seg.start) || !finite(seg.step)) return false;
  }
  return true;
}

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
  return std::nullopt;
}

}  // namespace

Result<std::string> meta_to_json(const Meta& meta) {
  if (auto bad = non_finite_member(meta)) return Err(std::move(*bad));
  return json::write_document(meta, json::Form::Compact, write_meta);
}

Result<Meta> meta_from_json(std::string_view text) {
  return json::read_document(text, read_meta);
}

}  // namespace vexo
