#pragma once
// Colours of decoded NV12 frames at a pixel position or along a direction of a cube map:
// bilinear, full-range BT.709 without black-level offset, RGB in 0 to 1. Every function only
// reads its inputs, so the renderer's workers share them.

#include <array>
#include <cstdint>
#include <vector>

#include "kelo-proj/eac.h"
#include "kelo-video/nv12.h"
#include "stitch/seam.h"

namespace vexo {

using Rgb = std::array<float, 3>;
using Frames = std::vector<kelo::video::Nv12Frame>;

// One frame with pixels, at (x, y); positions outside repeat the border texels.
Rgb nv12_bilinear_rgb(const kelo::video::Nv12Frame& frame, float x, float y);

// frames[track], else frames[0]; black without a frame or with an empty one.
Rgb sample_track_rgb(const Frames& frames, std::uint64_t track, float x, float y);
// The same, reading the eight taps directly when they all lie inside the frame.
Rgb sample_track_rgb_fast(const Frames& frames, std::uint64_t track, float x, float y);

// The seam-aware sampler: past a measured seam the picture is shifted by the lens overlap,
// fading out over 18.75 degrees; elsewhere as sample_eac_edge_aware. Black off the faces.
Rgb sample_eac_direction(const kelo::proj::EacLayout& layout, const Frames& frames,
                         kelo::proj::Vec3 unit_direction, const StitchInput& stitch);

// The sampler without seam data: within 0.03 warped units of a face edge it takes its taps
// across the edge and moves both sides half of their unexplained colour difference towards
// each other. `hint` is carried along a row by the caller (kelo::proj::kNoFace to start).
Rgb sample_eac_edge_aware(const kelo::proj::EacLayout& layout, const Frames& frames,
                          kelo::proj::Vec3 direction, std::uint8_t& hint);

}  // namespace vexo
