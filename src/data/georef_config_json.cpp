/*
 * Maps the two sidecar records, and the view directions nested in one of them, to and from JSON. A
 * field table per record drives both directions, and the document functions at the end wrap the
 * record functions to handle a whole file's text.
 */
#include "data/georef_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

template <class Self>
auto georef_table(Self& v) {
  using json::required;
  using Number = json::NullAsNan<json::F64>;
  // The scale must be stored although the struct starts it at 1.0. An axes code such as 7 is read
  // without complaint, and model_axes then falls back to z_up.
  return json::table(required<Number>("lat", v.lat), required<Number>("lon", v.lon),
                     required<Number>("alt", v.alt), required<Number>("yaw_deg", v.yaw_deg),
                     required<Number>("pitch_deg", v.pitch_deg),
                     required<Number>("roll_deg", v.roll_deg), required<Number>("scale", v.scale),
                     json::with_default<json::Bool>("z_up", v.z_up),
                     json::with_default<json::U8>("axes", v.axes));
}

template <class Self>
auto regard_table(Self& v) {
  using Angle = json::NullAsNan<json::F32>;
  return json::table(json::required<Angle>("lacet", v.lacet),
                     json::required<Angle>("tangage", v.tangage),
                     json::required<Angle>("champ", v.champ));
}

template <class Self>
auto angles_table(Self& v) {
  using Views = json::List<json::Codec<read_regard, write_regard>>;
  // The list of views may be missing and is then empty, yet each view present must carry all three
  // of its angles, as regard_table requires them.
  return json::table(
      json::with_default<Views>("vues", v.vues),
      json::with_default<json::NullAsDefault<json::F32>>("montage_deg", v.montage_deg));
}

}  // namespace

void write_georef(json::Writer& w, const GeoRef& v) {
  json::write_record(w, georef_table(v));
}

Result<GeoRef> read_georef(json::Reader& r) {
  return json::read_with<GeoRef>(r, "struct GeoRef", georef_table<GeoRef>);
}

void write_regard(json::Writer& w, const Regard& v) {
  json::write_record(w, regard_table(v));
}

Result<Regard> read_regard(json::Reader& r) {
  return json::read_with<Regard>(r, "struct Regard", regard_table<Regard>);
}

void write_angles(json::Writer& w, const Angles& v) {
  json::write_record(w, angles_table(v));
}

Result<Angles> read_angles(json::Reader& r) {
  return json::read_with<Angles>(r, "struct Angles", angles_table<Angles>);
}

std::string georef_document(const GeoRef& v) {
  return json::write_document(v, json::Form::Pretty, write_georef);
}

// Takes the bytes already loaded; opening the sidecar file and handling its absence are left to
// the caller.
Result<GeoRef> read_georef_document(std::string_view bytes) {
  return json::read_document(bytes, read_georef);
}

std::string angles_document(const Angles& v) {
  return json::write_document(v, json::Form::Pretty, write_angles);
}

Result<Angles> read_angles_document(std::string_view bytes) {
  return json::read_document(bytes, read_angles);
}

}  // namespace vexo
