#include "video360/render_360.h"

// Stub for the parallel work: replaced by the processor renderer.
namespace vexo {

std::optional<RgbaImage> render_360_views(ViewCache&, const Frames&, std::uint32_t,
                                          std::uint32_t, ViewAngles, const std::optional<Quat>&) {
  return std::nullopt;
}
std::optional<RgbaImage> render_360_views_eac(ViewCache&, const kelo::proj::EacLayout&,
                                              const Frames&, ViewAngles, std::uint32_t,
                                              std::uint32_t, const std::optional<StitchInput>&,
                                              const std::optional<Quat>&) {
  return std::nullopt;
}
std::array<bool, 2> tracks_for_view(const kelo::proj::EacLayout&, ViewAngles, std::uint32_t,
                                    std::uint32_t, const std::optional<Quat>&) {
  return {true, true};
}
std::vector<RowBand> row_band_items(std::uint32_t, std::uint32_t) { return {}; }
void render_table_rows(const RayTable&, const kelo::proj::EacLayout*, const Frames&,
                       const std::optional<StitchInput>&, RowBand, std::span<std::uint8_t>) {}
void render_eac_rows(const kelo::proj::EacLayout&, const Frames&, const CameraRays&,
                     std::uint32_t, const std::optional<StitchInput>&, RowBand,
                     std::span<std::uint8_t>) {}

}  // namespace vexo
