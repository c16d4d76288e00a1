#pragma once
// Stored form of the preferences record. Written (pretty) with exactly six members in this
// order: appearance, lang, last_file (null when none), vbo_utc_offset_h,
// hide_about_on_startup, lap0 (null when none). The legacy `theme` name is read, never
// written. Every member may be absent and takes the record's default.

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/prefs.h"

namespace vexo {

void write_prefs(json::Writer& w, const Prefs& v);
Result<Prefs> read_prefs(json::Reader& r);

}  // namespace vexo
