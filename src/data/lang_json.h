#pragma once
// The stored form of the interface language: "Fr" or "En".

#include "base/result.h"
#include "i18n/i18n.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_lang(json::Writer& w, Lang lang);
Result<Lang> read_lang(json::Reader& r);

}  // namespace vexo
