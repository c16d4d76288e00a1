/*
 * Wraps an OpenH264 encoder that turns I420 pictures into one contiguous byte stream per picture.
 * Creation only makes the encoder object; its parameters wait for the first encode call, because
 * they need the picture size. Each later call reuses that setup and gathers the encoder's layers
 * in a member buffer, which the returned span points into.
 */
#include "recorder/h264_encoder.h"

#include <fmt/format.h>
#include <wels/codec_api.h>

#include <algorithm>

namespace vexo {

namespace {

constexpr int kBitRate = 120'000;
constexpr char kMaxResolution[] =
    "Encoder max resolution 3840x2160 horizontal or 2160x3840 vertical";

}  // namespace

// Runs only for a non-null pointer, as unique_ptr skips its deleter on null. The encoder is shut
// down before it is destroyed, also when it was never initialised.
void H264Encoder::Destroy::operator()(ISVCEncoder* encoder) const {
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
}

H264Encoder::H264Encoder(std::unique_ptr<ISVCEncoder, Destroy> encoder)
    : encoder_(std::move(encoder)) {}
H264Encoder::H264Encoder(H264Encoder&&) noexcept = default;
H264Encoder& H264Encoder::operator=(H264Encoder&&) noexcept = default;
H264Encoder::~H264Encoder() = default;

Result<H264Encoder> H264Encoder::create() {
  ISVCEncoder* raw = nullptr;
  // A null encoder counts as failure even with a return code of 0.
  if (const int rc = WelsCreateSVCEncoder(&raw); rc != 0 || raw == nullptr) {
    return Err(fmt::format("WelsCreateSVCEncoder {}", rc));
  }
  // Owned from here on, so each later return releases the encoder.
  std::unique_ptr<ISVCEncoder, Destroy> owned(raw);
  int quiet = WELS_LOG_QUIET;
  owned->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
  return H264Encoder(std::move(owned));
}

// Leaves `initialised_` false on failure, so the next encode call tries again from the default
// parameters.
Result<void> H264Encoder::initialise(int width, int height) {
  SEncParamExt p{};
  if (const int rc = encoder_->GetDefaultParams(&p); rc != 0) {
    return Err(fmt::format("GetDefaultParams {}", rc));
  }
  p.iUsageType = CAMERA_VIDEO_REAL_TIME;
  p.iPicWidth = width;
  p.iPicHeight = height;
  p.iTargetBitrate = kBitRate;
  p.iMaxBitrate = kBitRate;
  p.iRCMode = RC_QUALITY_MODE;
  // Lets the rate control drop pictures; encode then reports an empty stream rather than an error.
  p.bEnableFrameSkip = true;
  p.iMinQp = 0;
  p.iMaxQp = 51;
  // 0 means no periodic intra pictures.
  p.uiIntraPeriod = 0;
  p.eSpsPpsIdStrategy = CONSTANT_ID;
  p.iMultipleThreadIdc = 0;
  p.iComplexityMode = MEDIUM_COMPLEXITY;
  p.bEnableSceneChangeDetect = true;
  p.bEnableAdaptiveQuant = true;
  p.bEnableBackgroundDetection = true;
  p.bEnableDenoise = false;
  p.bEnableLongTermReference = false;
  p.iSpatialLayerNum = 1;
  p.iTemporalLayerNum = 1;
  // The single spatial layer repeats the picture's size and bit rate.
  SSpatialLayerConfig& layer = p.sSpatialLayers[0];
  layer.iVideoWidth = width;
  layer.iVideoHeight = height;
  layer.iSpatialBitrate = kBitRate;
  layer.iMaxSpatialBitrate = kBitRate;
  if (const int rc = encoder_->InitializeExt(&p); rc != 0) {
    return Err(fmt::format("InitializeExt {}", rc));
  }
  int format = videoFormatI420;
  encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
  initialised_ = true;
  return Ok();
}

Result<std::span<const std::uint8_t>> H264Encoder::encode(I420Picture& picture) {
  const std::size_t larger = std::max(picture.width, picture.height);
  // Comparing the longer and shorter sides accepts both orientations: 2160x3840 passes, while
  // 2200x2200 fails on its shorter side. The bounds also keep the casts to int below in range.
  const std::size_t smaller = std::min(picture.width, picture.height);
  if (larger > 3840 || smaller > 2160) return Err(kMaxResolution);
  const int w = static_cast<int>(picture.width);
  const int h = static_cast<int>(picture.height);
  if (!initialised_) {
    if (auto ready = initialise(w, h); !ready) return std::move(ready).take_error();
  }
  SSourcePicture src{};
  src.iColorFormat = videoFormatI420;
  src.iPicWidth = w;
  src.iPicHeight = h;
  // Strides equal the plane widths, so rows must lie packed without padding, chroma at half the
  // luma width.
  src.iStride[0] = w;
  src.iStride[1] = w / 2;
  src.iStride[2] = w / 2;
  src.pData[0] = picture.y().data();
  src.pData[1] = picture.u().data();
  src.pData[2] = picture.v().data();
  SFrameBSInfo info{};
  if (const int rc = encoder_->EncodeFrame(&src, &info); rc != cmResultSuccess) {
    return Err(fmt::format("EncodeFrame {}", rc));
  }
  // Ends the life of the span given by the previous call; the vector's capacity stays for reuse.
  stream_.clear();
  if (info.eFrameType == videoFrameTypeSkip) return std::span<const std::uint8_t>(stream_);
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    // A layer's units lie one after another in its buffer, so the sum of their lengths is the size
    // to copy.
    std::size_t bytes = 0;
    for (int n = 0; n < layer.iNalCount; ++n)
      bytes += static_cast<std::size_t>(layer.pNalLengthInByte[n]);
    stream_.insert(stream_.end(), layer.pBsBuf, layer.pBsBuf + bytes);
  }
  return std::span<const std::uint8_t>(stream_);
}

}  // namespace vexo
