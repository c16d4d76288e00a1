#pragma once
// The persisted settings of the bars view.

namespace vexo {

struct BarsSettings {
  bool bars_follow = true;
  bool operator==(const BarsSettings&) const = default;
};

}  // namespace vexo
