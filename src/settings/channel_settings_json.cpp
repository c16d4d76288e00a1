/*
 * Maps the channel setting records to and from JSON objects. Each record has one table of fields
 * that both directions share, so a key or codec changed there changes reading and writing
 * together. A writer passes the table of a constant record to `write_record`; a reader passes the
 * table function itself to `read_with`. The list and glossary functions are built on these
 * single-record ones.
 */
#include "settings/channel_settings_json.h"

#include "data/filter_json.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// `Self` is a const type when writing and a mutable one when reading, so one table serves both.
template <class Self>
auto channel_cal_config_table(Self& v) {
  using Number = json::NullAsNan<json::F64>;
  // JSON has no literal for NaN, so scale and offset go through a codec where null stands for it;
  // their keys stay required all the same.
  return json::table(
      json::required<json::Text>("channel", v.channel), json::required<Number>("scale", v.scale),
      json::required<Number>("offset", v.offset), json::with_default<json::Text>("unit", v.unit));
}

template <class Self>
auto channel_filter_config_table(Self& v) {
  // The filter's stored form belongs to this pair of functions: a change in either one changes
  // this record's text too.
  return json::table(json::required<json::Text>("channel", v.channel),
                     json::required<json::Codec<read_filter, write_filter>>("filter", v.filter));
}

template <class Self>
auto virtual_channel_config_table(Self& v) {
  return json::table(json::required<json::Text>("channel", v.channel),
                     json::required<json::Text>("formula", v.formula));
}

template <class Self>
auto glossary_entry_table(Self& v) {
  return json::table(json::required<json::Text>("channel", v.channel),
                     json::required<json::Text>("description", v.description));
}

}  // namespace

void write_channel_cal_config(json::Writer& w, const ChannelCalConfig& v) {
  json::write_record(w, channel_cal_config_table(v));
}

Result<ChannelCalConfig> read_channel_cal_config(json::Reader& r) {
  // Naming the plain type picks the instantiation over a mutable record, whose members the reader
  // can fill.
  return json::read_with<ChannelCalConfig>(r, "struct ChannelCalConfig",
                                           channel_cal_config_table<ChannelCalConfig>);
}

void write_channel_filter_config(json::Writer& w, const ChannelFilterConfig& v) {
  json::write_record(w, channel_filter_config_table(v));
}

Result<ChannelFilterConfig> read_channel_filter_config(json::Reader& r) {
  return json::read_with<ChannelFilterConfig>(r, "struct ChannelFilterConfig",
                                              channel_filter_config_table<ChannelFilterConfig>);
}

void write_virtual_channel_config(json::Writer& w, const VirtualChannelConfig& v) {
  json::write_record(w, virtual_channel_config_table(v));
}

Result<VirtualChannelConfig> read_virtual_channel_config(json::Reader& r) {
  return json::read_with<VirtualChannelConfig>(r, "struct VirtualChannelConfig",
                                               virtual_channel_config_table<VirtualChannelConfig>);
}

Result<std::vector<ChannelCalConfig>> read_channel_cal_config_list(json::Reader& r) {
  return json::read_list<read_channel_cal_config>(r);
}

Result<std::vector<ChannelFilterConfig>> read_channel_filter_config_list(json::Reader& r) {
  return json::read_list<read_channel_filter_config>(r);
}

Result<std::vector<VirtualChannelConfig>> read_virtual_channel_config_list(json::Reader& r) {
  return json::read_list<read_virtual_channel_config>(r);
}

void write_glossary_entry(json::Writer& w, const GlossaryEntry& v) {
  json::write_record(w, glossary_entry_table(v));
}

Result<GlossaryEntry> read_glossary_entry(json::Reader& r) {
  return json::read_with<GlossaryEntry>(r, "struct GlossaryEntry",
                                        glossary_entry_table<GlossaryEntry>);
}

std::string write_glossary_list_pretty(const std::vector<GlossaryEntry>& entries) {
  return json::write_document(entries, json::Form::Pretty,
                              [](json::Writer& w, const std::vector<GlossaryEntry>& list) {
                                // `write_document` takes one writer for the whole value; the
                                // lambda adapts `write_list`, which needs the element writer as
                                // well.
                                json::write_list(w, list, write_glossary_entry);
                              });
}

Result<std::vector<GlossaryEntry>> read_glossary_document(std::string_view bytes) {
  // The list reader gets the document itself, so the array must be the root, with no object around
  // it.
  return json::read_document(bytes, json::read_list<read_glossary_entry>);
}

}  // namespace vexo
