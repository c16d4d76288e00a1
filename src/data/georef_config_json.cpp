#include "data/georef_config_json.h"

#include "json/json_record.h"

namespace vexo {

void write_georef(json::Writer& w, const GeoRef& v) {
  w.begin_object();
  w.field_f64("lat", v.lat);
  w.field_f64("lon", v.lon);
  w.field_f64("alt", v.alt);
  w.field_f64("yaw_deg", v.yaw_deg);
  w.field_f64("pitch_deg", v.pitch_deg);
  w.field_f64("roll_deg", v.roll_deg);
  w.field_f64("scale", v.scale);
  w.field_bool("z_up", v.z_up);
  w.field_u8("axes", v.axes);
  w.end_object();
}

Result<GeoRef> read_georef(json::Reader& r) {
  GeoRef v;
  const json::Member members[] = {
      json::required_null_as_nan<json::read_f64>("lat", v.lat),
      json::required_null_as_nan<json::read_f64>("lon", v.lon),
      json::required_null_as_nan<json::read_f64>("alt", v.alt),
      json::required_null_as_nan<json::read_f64>("yaw_deg", v.yaw_deg),
      json::required_null_as_nan<json::read_f64>("pitch_deg", v.pitch_deg),
      json::required_null_as_nan<json::read_f64>("roll_deg", v.roll_deg),
      json::required_null_as_nan<json::read_f64>("scale", v.scale),
      json::with_default<json::read_bool>("z_up", v.z_up),
      json::with_default<json::read_u8>("axes", v.axes),
  };
  return json::value_or_error(json::read_record(r, "struct GeoRef", members), std::move(v));
}

void write_regard(json::Writer& w, const Regard& v) {
  w.begin_object();
  w.field_f32("lacet", v.lacet);
  w.field_f32("tangage", v.tangage);
  w.field_f32("champ", v.champ);
  w.end_object();
}

Result<Regard> read_regard(json::Reader& r) {
  Regard v;
  const json::Member members[] = {
      json::required_null_as_nan<json::read_f32>("lacet", v.lacet),
      json::required_null_as_nan<json::read_f32>("tangage", v.tangage),
      json::required_null_as_nan<json::read_f32>("champ", v.champ),
  };
  return json::value_or_error(json::read_record(r, "struct Regard", members), std::move(v));
}

void write_angles(json::Writer& w, const Angles& v) {
  w.begin_object();
  w.key("vues");
  json::write_list(w, v.vues, write_regard);
  w.field_f32("montage_deg", v.montage_deg);
  w.end_object();
}

Result<Angles> read_angles(json::Reader& r) {
  Angles v;
  const json::Member members[] = {
      json::with_default<json::read_list<read_regard>>("vues", v.vues),
      json::null_as_default<json::read_f32>("montage_deg", v.montage_deg),
  };
  return json::value_or_error(json::read_record(r, "struct Angles", members), std::move(v));
}

std::string georef_document(const GeoRef& v) {
  return json::write_document(v, json::Form::Pretty, write_georef);
}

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
