#pragma once
// Where the six faces of an equi-angular cube map lie when a GoPro 360 camera spreads it over
// two video tracks: a strip of three square faces in each picture, centred with equal
// borders, at row 0.

#include <array>
#include <cstdint>
#include <optional>

#include "kelo-video/lib.h"

namespace kelo::video {

// The fixed orientation of each face, in face order.
const std::array<EacFace, 6>& eac_faces();

// The layout for tracks of `width` × `height` whose projection's mode values are
// (`border`, `span`): the face side is span − 2 × border. Absent when those values cannot
// describe three faces in such a picture (a negative or zero side, a side taller than the
// picture, a strip wider than it, or borders that cannot be equal).
std::optional<EacLayout> eac_layout_for(std::uint32_t width, std::uint32_t height,
                                        std::uint32_t border, std::uint32_t span);

}  // namespace kelo::video
