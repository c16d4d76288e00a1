/*
 * Turns the JSON bodies of two elevation services into plain height lists. Each answer has a
 * private struct and a member table that binds JSON names to its fields; the public readers run
 * the table over the whole body and move the result out, or pass the parser's error on.
 */
#include "map_model/elevation_answer.h"

#include <limits>

#include "json/json_reader.h"
#include "json/json_record.h"

namespace vexo {

namespace {

struct OpenMeteoResp {
  std::vector<double> elevation;
};

struct TopoResult {
  // NaN marks a height as absent; 0 would read as sea level.
  double elevation = std::numeric_limits<double>::quiet_NaN();
};

template <class Self>
auto open_meteo_table(Self& v) {
  return json::table(json::required<json::List<json::F64>>("elevation", v.elevation));
}

template <class Self>
auto topo_result_table(Self& v) {
  return json::table(json::with_default<json::NullAsNan<json::F64>>("elevation", v.elevation));
}

// A named function rather than a lambda at the call, because topo_table passes it to json::Codec
// as a template argument.
Result<TopoResult> read_topo_result(json::Reader& r) {
  return json::read_with<TopoResult>(r, "struct TopoResult", topo_result_table<TopoResult>);
}

struct TopoResp {
  std::vector<TopoResult> results;
  std::optional<std::string> status;
};

template <class Self>
auto topo_table(Self& v) {
  return json::table(
      json::required<json::List<json::Codec<read_topo_result>>>("results", v.results),
      json::with_default<json::Optional<json::Text>>("status", v.status));
}

}  // namespace

Result<std::vector<double>> read_open_meteo_answer(std::string_view body) {
  auto resp = json::read_document(body, [](json::Reader& r) {
    return json::read_with<OpenMeteoResp>(r, "struct OpenMeteoResp",
                                          open_meteo_table<OpenMeteoResp>);
  });
  if (!resp) return std::move(resp).take_error();
  return std::move(resp->elevation);
}

Result<TopoAnswer> read_topo_answer(std::string_view body) {
  auto resp = json::read_document(body, [](json::Reader& r) {
    return json::read_with<TopoResp>(r, "struct TopoResp", topo_table<TopoResp>);
  });
  if (!resp) return std::move(resp).take_error();
  TopoAnswer out;
  out.heights.reserve(resp->results.size());
  // NaN heights are copied too, so each height keeps the index of its result.
  for (const TopoResult& result : resp->results) out.heights.push_back(result.elevation);
  out.status = std::move(resp->status);
  return out;
}

}  // namespace vexo
