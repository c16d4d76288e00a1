#pragma once
// A picture on the GPU that the interface keeps from frame to frame (the estimator's rainfall,
// "analyseur_rainfall"), updated in place while its size stays.

#include <memory>

namespace vexo {

struct KeptTexture {
  std::shared_ptr<void> texture;  // released through the backend that made it
  int width = 0;
  int height = 0;
};

}  // namespace vexo
