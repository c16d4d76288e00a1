#pragma once
// The estimator's rainfall picture on the GPU ("analyseur_rainfall"), kept for as long as the
// program runs and updated in place while its size stays.

#include <memory>

namespace vexo {

struct RainfallTexture {
  std::shared_ptr<void> texture;  // released through the backend that made it
  int width = 0;
  int height = 0;
};

}  // namespace vexo
