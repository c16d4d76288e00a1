// Feeds arbitrary bytes to the JSON reader as the records of the layout (the fusion settings
// among them) and the V3D header.
// Every read must end in a value or an error, never a crash or a hang; a value that reads
// must write back, in both forms, to a text that reads as the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/alias_config_json.h"
#include "data/filter_json.h"
#include "data/fusion_config_json.h"
#include "data/lap_config_json.h"
#include "json/json_record.h"

namespace {

template <class T, class Read, class Write>
void round_trip(std::string_view doc, Read read, Write write) {
  auto value = vexo::json::read_document(doc, read);
  if (!value.ok()) return;
  for (const auto form : {vexo::json::Form::Compact, vexo::json::Form::Pretty}) {
    const std::string text = vexo::json::write_document(*value, form, write);
    auto again = vexo::json::read_document(text, read);
    if (!again.ok() || !(*again == *value)) std::abort();
  }
}

void write_aliases(vexo::json::Writer& w, const std::vector<vexo::AliasConfig>& v) {
  vexo::json::write_list(w, v, vexo::write_alias_config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view doc(reinterpret_cast<const char*>(data), size);
  round_trip<vexo::LapConfig>(doc, vexo::read_lap_config, vexo::write_lap_config);
  round_trip<vexo::Filter>(doc, vexo::read_filter, vexo::write_filter);
  round_trip<vexo::FusionConfig>(doc, vexo::read_fusion_config, vexo::write_fusion_config);
  round_trip<std::vector<vexo::AliasConfig>>(doc, vexo::json::read_list<vexo::read_alias_config>,
                                             write_aliases);
  (void)vexo::json::read_document(doc, [](vexo::json::Reader& r) { return r.skip_value(); });
  return 0;
}
