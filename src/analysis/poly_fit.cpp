#include "analysis/poly_fit.h"

namespace vexo {}  // namespace vexo
