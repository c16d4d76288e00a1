#pragma once
// The stored form of the interface language: "Fr" or "En".

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "windows/i18n.h"

namespace vexo {

void write_lang(json::Writer& w, Lang lang);
Result<Lang> read_lang(json::Reader& r);

}  // namespace vexo
