#pragma once
// The second row of a video view: five seconds back, the slider over the whole video, five
// seconds forward and the time shown out of the length; and the text a view shows until its
// first picture.

#include <optional>

#include "kelo-video/backends.h"

namespace vexo {

// `shown_s` lies in [0, `length_s`]; `wanted_s` starts equal to it and takes what the user
// asks, possibly outside the range (the pane clamps it when it applies it).
void video_timeline(double shown_s, double length_s, double& wanted_s);

// Centred in the space left: the decoder's error in the danger colour, else "Décodage…".
void picture_placeholder(const std::optional<kelo::video::DecoderStatus>& status);

}  // namespace vexo
