/*
 * Lays out the fixed menus as constant arrays of rows, separators and one submenu, and hands each
 * out as a span. A command's row holds just its id, so moving a row changes the menu's order and
 * nothing else. The arrays have static storage, so the spans and the submenu pointer stay valid
 * for the whole run.
 */
#include "session/commands/menu_items.h"

namespace vexo {

namespace {

using C = CommandId;

constexpr MenuItem kFile[] = {
    menu_row_of(C::OpenFile),
    menu_row_of(C::BrowseFolder),
    kMenuSeparator,
    menu_row_of(C::ImportVideo),
    menu_row_of(C::DownloadF1),
    menu_row_of(C::MergeFiles),
    kMenuSeparator,
    menu_row_of(C::SaveV3d),
    menu_row_of(C::CloseSession),
    kMenuSeparator,
    menu_row_of(C::Quit),
};

constexpr MenuItem kSession[] = {
    menu_row_of(C::LapSplit),
    menu_row_of(C::SplitMode),
    kMenuSeparator,
    menu_row_of(C::CompareMode),
    kMenuSeparator,
    menu_row_of(C::Circuits),
    menu_row_of(C::VehicleProfile),
};

constexpr MenuItem kHelp[] = {menu_row_of(C::UserGuide), menu_row_of(C::About)};

constexpr MenuItem kInstrumentRows[] = {menu_row_of(C::Bargraph), menu_row_of(C::Gauges),
                                        menu_row_of(C::DisplayValues)};
// Has to be a named object at namespace scope, declared before the list that uses it: the submenu
// row stores its address, and a constant can only hold the address of something with static
// storage.
constexpr Submenu kInstruments{"gauge", {"Instruments", "Instruments"}, kInstrumentRows};

// Ends with a separator, unlike the other lists, so rows drawn after these start a group of their
// own.
constexpr MenuItem kPlotWindows[] = {
    menu_row_of(C::TimeGraph),   menu_row_of(C::XyGraph),
    menu_row_of(C::XyzGraph),    menu_row_of(C::NumericTable),
    menu_row_of(C::Histogram),   menu_row_of(C::PsdAnalysis),
    menu_row_of(C::Rainfall),    menu_submenu(kInstruments),
    menu_row_of(C::GgDiagram),   kMenuSeparator,
    menu_row_of(C::LapReport),   menu_row_of(C::CornerReport),
    menu_row_of(C::DeltaReport), menu_row_of(C::SessionSummary),
    menu_row_of(C::LapTrend),    kMenuSeparator,
};

constexpr MenuItem kMapWindows[] = {menu_row_of(C::GpsMap), menu_row_of(C::CircuitThumbnail)};
constexpr MenuItem kView3d[] = {menu_row_of(C::View3d), menu_row_of(C::Render3d)};
constexpr MenuItem kVideoView[] = {menu_row_of(C::VideoView)};

}  // namespace

std::span<const MenuItem> file_menu_items() {
  return kFile;
}
std::span<const MenuItem> session_menu_items() {
  return kSession;
}
std::span<const MenuItem> help_menu_items() {
  return kHelp;
}
std::span<const MenuItem> plot_window_menu_items() {
  return kPlotWindows;
}
std::span<const MenuItem> map_window_menu_items() {
  return kMapWindows;
}
std::span<const MenuItem> view3d_menu_items() {
  return kView3d;
}
std::span<const MenuItem> video_view_menu_items() {
  return kVideoView;
}

}  // namespace vexo
