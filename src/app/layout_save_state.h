#pragma once
// What the automatic layout save keeps between frames besides the last written bytes.

namespace vexo {

struct LayoutSaveState {};

}  // namespace vexo
