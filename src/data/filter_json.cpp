/*
 * Converts a Filter to and from its stored JSON variant. Writing picks the name from the
 * alternative held; reading finds the name's index and fills the matching payload through the
 * field table that writing also uses.
 */
#include "data/filter_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

using json::VariantKind;

// Positions matter: read_filter compares the index into this array, so LowPass must stay at 1.
constexpr json::Variant kFilterVariants[] = {
    {"None", VariantKind::Unit},
    {"LowPass", VariantKind::Struct},
    {"MovingAverage", VariantKind::Struct},
};

template <class Self>
auto low_pass_table(Self& v) {
  return json::table(json::required<json::NullAsNan<json::F64>>("cutoff_hz", v.cutoff_hz));
}

template <class Self>
auto moving_average_table(Self& v) {
  return json::table(json::required<json::NullAsNan<json::F64>>("window_ms", v.window_ms));
}

}  // namespace

void write_filter(json::Writer& w, const Filter& filter) {
  if (const auto* lp = std::get_if<FilterLowPass>(&filter)) {
    json::write_struct_variant(w, "LowPass", low_pass_table(*lp));
  } else if (const auto* ma = std::get_if<FilterMovingAverage>(&filter)) {
    json::write_struct_variant(w, "MovingAverage", moving_average_table(*ma));
  } else {
    w.unit_variant("None");
  }
}

Result<Filter> read_filter(json::Reader& r) {
  // "None" carries no payload, so this initial value is its result.
  Filter out = FilterNone{};
  auto index = json::read_variant(r, kFilterVariants, [&](std::size_t i) -> Result<void> {
    if (i == 1) {
      auto& lp = out.emplace<FilterLowPass>();
      return json::read_record(r, "struct variant Filter::LowPass", low_pass_table(lp));
    }
    // Any index but 1 lands here, so a further payload variant needs its own branch above.
    auto& ma = out.emplace<FilterMovingAverage>();
    return json::read_record(r, "struct variant Filter::MovingAverage", moving_average_table(ma));
  });
  if (!index) return std::move(index).take_error();
  return out;
}

}  // namespace vexo
