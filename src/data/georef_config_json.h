#pragma once
// Stored forms of the sidecar records, always written pretty:
//   GeoRef  lat, lon, alt, yaw_deg, pitch_deg, roll_deg, scale required; z_up (false),
//           axes (0, an integer of 0 to 255)
//   Angles  vues ([]), montage_deg (0.0)
//   Regard  lacet, tangage, champ, all required
// A required number given as null (the writers' form of a non-finite value) reads as NaN.

#include <string>
#include <string_view>

#include "base/result.h"
#include "data/georef_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_georef(json::Writer& w, const GeoRef& v);
Result<GeoRef> read_georef(json::Reader& r);

void write_regard(json::Writer& w, const Regard& v);
Result<Regard> read_regard(json::Reader& r);

void write_angles(json::Writer& w, const Angles& v);
Result<Angles> read_angles(json::Reader& r);

// The whole sidecar files: their pretty text, and the reading of their bytes (only white
// space may follow the record).
std::string georef_document(const GeoRef& v);
Result<GeoRef> read_georef_document(std::string_view bytes);
std::string angles_document(const Angles& v);
Result<Angles> read_angles_document(std::string_view bytes);

}  // namespace vexo
