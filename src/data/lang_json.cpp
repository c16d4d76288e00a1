/*
 * Writes and reads the interface language by name; both directions share one table, so written
 * names read back.
 */
#include "data/lang_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {
constexpr std::array<std::string_view, 2> kLangNames = {"Fr", "En"};
}

void write_lang(json::Writer& w, Lang lang) {
  json::write_unit_enum(w, kLangNames, lang);
}

Result<Lang> read_lang(json::Reader& r) {
  return json::read_unit_enum<Lang>(r, kLangNames);
}

}  // namespace vexo
