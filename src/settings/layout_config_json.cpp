/*
 * Stores a layout, its tabs and their panes as JSON, with one table of fields per record that
 * serves reading and writing alike. The text is produced in two ways: the plain writers walk the
 * whole table, while the keeping writer puts the tabs and their windows by hand, reusing window
 * texts from its last call, and lets the tables supply the members that follow. Both have to agree
 * on the stored form, so static assertions pin the members that are replaced by hand. The kept
 * texts belong to the caller and are matched by tab and window index.
 */
#include "settings/layout_config_json.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "data/alias_config_json.h"
#include "data/corner_config_json.h"
#include "data/engine_speed_config_json.h"
#include "data/fusion_config_json.h"
#include "data/lang_json.h"
#include "data/lap_config_json.h"
#include "data/vehicle_config_json.h"
#include "json/json_record.h"
#include "settings/channel_settings_json.h"
#include "settings/plot_settings_json.h"
#include "settings/video_config_json.h"
#include "settings/window_config_json.h"

namespace vexo {
namespace {

using WindowList = json::List<json::Codec<read_window_config, write_window_config>>;

template <class Self>
auto pane_config_table(Self& v) {
  using Rect = json::Codec<read_optional_stored_rect, write_optional_stored_rect>;
  // A pane means nothing without its kind and id, so both keys are required; a missing rect only
  // leaves the place unset.
  return json::table(json::required<json::U64>("kind", v.kind),
                     json::required<json::U64>("id", v.id),
                     json::with_default<Rect>("rect", v.rect));
}

void write_pane_config(json::Writer& w, const PaneConfig& v) {
  json::write_record(w, pane_config_table(v));
}

Result<PaneConfig> read_pane_config(json::Reader& r) {
  return json::read_with<PaneConfig>(r, "struct PaneConfig", pane_config_table<PaneConfig>);
}

// The map's settings are members of the tab's own flat object: their table is spliced into
// the tab's.
template <class Self>
auto map_settings_table(Self& v) {
  using json::Optional;
  using json::with_default;
  using OptionalText = Optional<json::Text>;
  using OptionalNumber = Optional<json::F64>;
  using Rect = json::Codec<read_optional_stored_rect, write_optional_stored_rect>;
  using Corners = Optional<json::Codec<read_corner_config, write_corner_config>>;
  using Background = Optional<json::Codec<read_map_background, write_map_background>>;
  // These keys sit beside the tab's own in one object, so none may repeat a name used there:
  // `map_open` is the tab's, the 14 here are the settings'.
  return json::table(with_default<Rect>("map_rect", v.map_rect),
                     with_default<OptionalText>("map_lat", v.map_lat),
                     with_default<OptionalText>("map_lng", v.map_lng),
                     with_default<json::Bool>("map_gps_manual", v.map_gps_manual),
                     with_default<json::Bool>("map_car", v.map_car),
                     with_default<OptionalText>("map_slip", v.map_slip),
                     with_default<OptionalNumber>("map_slip_sign", v.map_slip_sign),
                     with_default<OptionalText>("map_color", v.map_color),
                     with_default<Optional<json::Bool>>("map_color_auto", v.map_color_auto),
                     with_default<OptionalNumber>("map_color_lo", v.map_color_lo),
                     with_default<OptionalNumber>("map_color_hi", v.map_color_hi),
                     with_default<Optional<json::Bool>>("map_corners", v.map_corners),
                     with_default<Corners>("map_corner_cfg", v.map_corner_cfg),
                     with_default<Background>("map_background", v.map_background));
}

template <class Self>
auto tab_config_table(Self& v) {
  using json::with_default;
  using Panes =
      json::OmittedWhenEmpty<json::List<json::Codec<read_pane_config, write_pane_config>>>;
  // The order here is the order in the file, and `write_tab_keeping` relies on it: it takes the
  // name at 0 and the windows at 1, then resumes at 2.
  return std::tuple_cat(json::table(with_default<json::Text>("name", v.name),
                                    with_default<WindowList>("windows", v.windows),
                                    with_default<json::Bool>("map_open", v.map_open)),
                        map_settings_table(v.map),
                        // Left out while empty: files without such panes keep their exact text.
                        json::table(with_default<Panes>("panes", v.panes)));
}

template <class Self>
auto layout_config_table(Self& v) {
  using json::Codec;
  using json::List;
  using json::Optional;
  using json::with_default;
  using Cals = List<Codec<read_channel_cal_config, write_channel_cal_config>>;
  using Filters = List<Codec<read_channel_filter_config, write_channel_filter_config>>;
  using Virtuals = List<Codec<read_virtual_channel_config, write_virtual_channel_config>>;
  using Glossary = List<Codec<read_glossary_entry, write_glossary_entry>>;
  using Vehicle = Optional<Codec<deserialize_vehicle_config, write_vehicle_config>>;
  using Analyseur = Optional<Codec<read_analyseur_config, write_analyseur_config>>;
  // No key is required: an empty object reads as a layout with the defaults of its struct, such as
  // tiled windows and no tabs. The tabs must stay first, since the keeping writer puts them by
  // hand and resumes at member 1.
  return json::table(
      with_default<List<Codec<read_tab_config, write_tab_config>>>("tabs", v.tabs),
      with_default<json::U64>("active_tab", v.active_tab),
      with_default<Codec<read_window_arrangement, write_window_arrangement>>("mode", v.mode),
      with_default<Codec<read_lang, write_lang>>("lang", v.lang),
      // Older files chose the starting theme with it.
      with_default<json::ReadOnly<Optional<json::Text>>>("theme", v.theme),
      // A fusion record of a form this program does not read is dropped alone.
      with_default<
          json::AbsentWhenUnreadable<Optional<Codec<read_fusion_config, write_fusion_config>>>>(
          "fusion", v.fusion),
      with_default<Vehicle>("vehicle", v.vehicle),
      with_default<Optional<Codec<read_video_config, write_video_config>>>("video", v.video),
      with_default<Cals>("channel_cals", v.channel_cals),
      with_default<Filters>("channel_filters", v.channel_filters),
      with_default<Virtuals>("virtual_channels", v.virtual_channels),
      // The user's key lives in the protected per-user store; a layout file, which may be
      // shared, never carries it.
      with_default<json::WrittenEmpty<json::Text>>("maptiler_key", v.maptiler_key),
      with_default<Codec<read_lap_config, write_lap_config>>("laps", v.laps),
      with_default<json::Bool>("channel_sort_az", v.channel_sort_az),
      with_default<Optional<Codec<read_minimap_config, write_minimap_config>>>("minimap",
                                                                               v.minimap),
      with_default<Analyseur>("analyseur_son", v.analyseur_son),
      with_default<List<json::Text>>("pins", v.pins),
      with_default<List<Codec<read_alias_config, write_alias_config>>>("aliases", v.aliases),
      with_default<Glossary>("glossary", v.glossary),
      with_default<WindowList>("windows", v.windows),
      with_default<json::Bool>("map_open", v.map_open),
      // Left out while absent, so that a layout saved without a session reads as before.
      with_default<json::OmittedWhenEmpty<Optional<json::Text>>>("session_file", v.session_file));
}

// 3 members of the tab, 14 of the map and the panes make 18. The count watches the table, not the
// struct: a new struct member is stored only once it has a field in the table, and the number here
// then has to follow.
static_assert(std::tuple_size_v<decltype(tab_config_table(std::declval<TabConfig&>()))> == 18);
static_assert(std::tuple_size_v<decltype(layout_config_table(std::declval<LayoutConfig&>()))> ==
              22);

// The fold over the comma operator runs from left to right, so the members come out in table
// order.
template <std::size_t First, class Members, std::size_t... I>
void write_members_at(json::Writer& w, const Members& members, std::index_sequence<I...>) {
  (json::write_member(w, std::get<First + I>(members)), ...);
}

// The table's members from `First` on, as write_record writes them.
template <std::size_t First, class... Fs>
void write_members_from(json::Writer& w, const std::tuple<Fs...>& members) {
  // `First` may not exceed the number of fields. For a tab, 18 fields from 2 on give the offsets 0
  // to 15, which are members 2 to 17.
  write_members_at<First>(w, members, std::make_index_sequence<sizeof...(Fs) - First>{});
}

// The splicing writers below write the tabs and the windows in place of those members.
static_assert(std::is_same_v<
              std::tuple_element_t<1, decltype(tab_config_table(std::declval<const TabConfig&>()))>,
              json::Field<WindowList, const std::vector<WindowConfig>>>);
// The codec is pinned along with the position: the writer that puts this array by hand bypasses
// the field, so a wrapper added to it, say one that omits an empty list, would have to be repeated
// there.
static_assert(
    std::is_same_v<
        std::tuple_element_t<0, decltype(layout_config_table(std::declval<const LayoutConfig&>()))>,
        json::Field<json::List<json::Codec<read_tab_config, write_tab_config>>,
                    const std::vector<TabConfig>>>);

// Gives the compact text of a window, written again only when its configuration differs from the
// one kept. The reference points into `kept` and holds until that entry is rewritten or its vector
// resized.
const std::string& kept_window_text(const WindowConfig& v, KeptWindowTexts::Window& kept) {
  // An empty text marks an entry not written yet, as a JSON object takes at least its two braces.
  // A NaN in a compared number never equals itself, so such a window is simply written again at
  // each call.
  if (kept.text.empty() || !(kept.config == v)) {
    // The configuration and the text are replaced together: the next comparison vouches for the
    // text only if it was written from exactly this configuration.
    kept.config = v;
    kept.text.clear();
    json::Writer w(kept.text, json::Form::Compact);
    write_window_config(w, v);
  }
  return kept.text;
}

// Writes the same members as `write_tab_config`, in the same order, but takes each window's text
// from `kept`.
void write_tab_keeping(json::Writer& w, const TabConfig& v,
                       std::vector<KeptWindowTexts::Window>& kept) {
  const auto members = tab_config_table(v);
  w.begin_object();
  json::write_member(w, std::get<0>(members));
  w.key(std::get<1>(members).name);
  w.begin_array();
  // Entries follow the index, not the window. When the first of three differing windows is closed,
  // entries 0 and 1 no longer match and are rewritten, and entry 2 is dropped.
  kept.resize(v.windows.size());
  for (std::size_t i = 0; i < v.windows.size(); ++i) {
    // The kept text is in compact form, so `w` must be a compact writer too, as the one caller's
    // is.
    w.compact_text(kept_window_text(v.windows[i], kept[i]));
  }
  w.end_array();
  write_members_from<2>(w, members);
  w.end_object();
}

}  // namespace

void write_tab_config(json::Writer& w, const TabConfig& v) {
  json::write_record(w, tab_config_table(v));
}

Result<TabConfig> read_tab_config(json::Reader& r) {
  return json::read_with<TabConfig>(r, "struct TabConfig", tab_config_table<TabConfig>);
}

void write_layout_config(json::Writer& w, const LayoutConfig& v) {
  json::write_record(w, layout_config_table(v));
}

Result<LayoutConfig> read_layout_config(json::Reader& r) {
  return json::read_with<LayoutConfig>(r, "struct LayoutConfig", layout_config_table<LayoutConfig>);
}

void write_layout_config_compact_into(std::string& out, const LayoutConfig& v) {
  // The caller may pass the same string again and again; what it held is dropped first.
  out.clear();
  json::Writer w(out, json::Form::Compact);
  write_layout_config(w, v);
}

// Keeps only the windows inside tabs: the older top-level `windows` list is written anew with the
// rest of the table.
void write_layout_config_compact_into(std::string& out, const LayoutConfig& v,
                                      KeptWindowTexts& kept) {
  out.clear();
  json::Writer w(out, json::Form::Compact);
  const auto members = layout_config_table(v);
  w.begin_object();
  w.key(std::get<0>(members).name);
  w.begin_array();
  // Entries of tabs that are gone are dropped, and a new tab starts with none, so its windows are
  // all written in full the first time.
  kept.tabs.resize(v.tabs.size());
  for (std::size_t i = 0; i < v.tabs.size(); ++i) write_tab_keeping(w, v.tabs[i], kept.tabs[i]);
  w.end_array();
  write_members_from<1>(w, members);
  w.end_object();
}

std::string write_layout_config_compact(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Compact, write_layout_config);
}

// Goes through the whole table, since the kept window texts exist in compact form only.
std::string write_layout_config_pretty(const LayoutConfig& v) {
  return json::write_document(v, json::Form::Pretty, write_layout_config);
}

Result<LayoutConfig> read_layout_document(std::string_view bytes) {
  // Compact and pretty texts read alike, as white space between JSON tokens carries no meaning.
  return json::read_document(bytes, read_layout_config);
}

}  // namespace vexo
