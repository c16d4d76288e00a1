#include "data/filter_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

using json::VariantKind;

constexpr json::Variant kFilterVariants[] = {
    {"None", VariantKind::Unit},
    {"LowPass", VariantKind::Struct},
    {"MovingAverage", VariantKind::Struct},
};

// Writes {"Name":{"field":value}}.
void write_one_field_variant(json::Writer& w, std::string_view name, std::string_view field,
                             double value) {
  w.begin_variant(name);
  w.begin_object();
  w.field_f64(field, value);
  w.end_object();
  w.end_variant();
}

}  // namespace

void write_filter(json::Writer& w, const Filter& filter) {
  if (const auto* lp = std::get_if<FilterLowPass>(&filter)) {
    write_one_field_variant(w, "LowPass", "cutoff_hz", lp->cutoff_hz);
  } else if (const auto* ma = std::get_if<FilterMovingAverage>(&filter)) {
    write_one_field_variant(w, "MovingAverage", "window_ms", ma->window_ms);
  } else {
    w.unit_variant("None");
  }
}

Result<Filter> read_filter(json::Reader& r) {
  Filter out = FilterNone{};
  auto index = json::read_variant(r, kFilterVariants, [&](std::size_t i) -> Result<void> {
    double value = 0.0;
    const bool low_pass = i == 1;
    const json::Member fields[] = {
        json::required_null_as_nan<json::read_f64>(low_pass ? "cutoff_hz" : "window_ms", value)};
    auto ok = json::read_record(
        r, low_pass ? "struct variant Filter::LowPass" : "struct variant Filter::MovingAverage",
        fields);
    if (!ok) return ok;
    if (low_pass) {
      out = FilterLowPass{value};
    } else {
      out = FilterMovingAverage{value};
    }
    return Ok();
  });
  if (!index) return std::move(index).take_error();
  return out;
}

}  // namespace vexo
