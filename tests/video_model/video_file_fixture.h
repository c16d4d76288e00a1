#pragma once
// A folder of its own for each test, holding a stand-in video file (its bytes are never
// decoded) and whatever the test puts beside it, such as the sidecar.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/temp_dir.h"
#include "video_model/video_sidecar.h"

namespace vexo::testing {

class VideoFileFixture : public ::testing::Test {
 protected:
  explicit VideoFileFixture(std::string video_name) : video_name_(std::move(video_name)) {}

  void SetUp() override {
    dir_ = tmp_.path();
    video_ = dir_ / video_name_;
    std::ofstream(video_) << "not a real video";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void put_sidecar(const std::string& text) const {
    std::ofstream(video_sidecar_path(video_), std::ios::binary) << text;
  }

  TempDir tmp_{"vexo-video"};
  std::string video_name_;
  std::filesystem::path dir_;
  std::filesystem::path video_;
};

}  // namespace vexo::testing
