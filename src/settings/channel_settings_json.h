#pragma once
// Stored forms of the channel settings that travel with a layout:
//   ChannelCalConfig      channel, scale, offset required; unit ("")
//   ChannelFilterConfig   channel, filter required
//   VirtualChannelConfig  channel, formula required
//   GlossaryEntry         channel, description required
// and the glossary export file: a bare pretty array of GlossaryEntry.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

void write_channel_cal_config(json::Writer& w, const ChannelCalConfig& v);
Result<ChannelCalConfig> read_channel_cal_config(json::Reader& r);

void write_channel_filter_config(json::Writer& w, const ChannelFilterConfig& v);
Result<ChannelFilterConfig> read_channel_filter_config(json::Reader& r);

void write_virtual_channel_config(json::Writer& w, const VirtualChannelConfig& v);
Result<VirtualChannelConfig> read_virtual_channel_config(json::Reader& r);

// The lists of the layout's `channel_cals`, `channel_filters` and `virtual_channels`: the
// first element that fails fails the list.
Result<std::vector<ChannelCalConfig>> read_channel_cal_config_list(json::Reader& r);
Result<std::vector<ChannelFilterConfig>> read_channel_filter_config_list(json::Reader& r);
Result<std::vector<VirtualChannelConfig>> read_virtual_channel_config_list(json::Reader& r);

void write_glossary_entry(json::Writer& w, const GlossaryEntry& v);
Result<GlossaryEntry> read_glossary_entry(json::Reader& r);

// The export file's text ("[]" when empty) and the import's reading of a whole file.
std::string write_glossary_list_pretty(const std::vector<GlossaryEntry>& entries);
Result<std::vector<GlossaryEntry>> read_glossary_document(std::string_view bytes);

}  // namespace vexo
