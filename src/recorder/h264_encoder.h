#pragma once
// OpenH264 behind a small owner: one encoder, set up at its first picture for that picture's
// size, turning I420 pictures into Annex B byte streams (units behind start codes).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.h"
#include "recorder/rgb_to_i420.h"

class ISVCEncoder;

namespace vexo {

class H264Encoder {
 public:
  // Fails with OpenH264's error when no encoder can be made.
  static Result<H264Encoder> create();
  H264Encoder(H264Encoder&&) noexcept;
  H264Encoder& operator=(H264Encoder&&) noexcept;
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;
  ~H264Encoder();

  // The encoded picture as an Annex B stream, valid until the next call; empty when the rate
  // control skipped the picture. Every picture must have the first one's size.
  Result<std::span<const std::uint8_t>> encode(I420Picture& picture);

 private:
  struct Destroy {
    void operator()(ISVCEncoder* encoder) const;
  };
  explicit H264Encoder(std::unique_ptr<ISVCEncoder, Destroy> encoder);
  Result<void> initialise(int width, int height);

  std::unique_ptr<ISVCEncoder, Destroy> encoder_;
  bool initialised_ = false;
  std::vector<std::uint8_t> stream_;
};

}  // namespace vexo
