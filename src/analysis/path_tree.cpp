#include "analysis/path_tree.h"

#include <algorithm>
#include <limits>

#include "analysis/delta_channels.h"

namespace vexo {

PathTree::PathTree(std::span<const RefPoint> points) {
  const std::size_t n = points.size();
  if (n < 2 || n > std::numeric_limits<std::uint32_t>::max()) return;
  points_.reserve(n);
  for (const RefPoint& p : points) points_.push_back({p.x, p.y});
  const std::size_t segments = n - 1;
  const std::size_t leaves = (segments + kLeaf - 1) / kLeaf;
  first_leaf_ = 1;
  while (first_leaf_ < leaves) first_leaf_ <<= 1;
  nodes_.resize(2 * first_leaf_);
  for (std::size_t l = 0; l < leaves; ++l) {
    Node& node = nodes_[first_leaf_ + l];
    const std::size_t begin = l * kLeaf;
    const std::size_t end = std::min(segments, begin + kLeaf);
    node = {points_[begin].x,
            points_[begin].y,
            points_[begin].x,
            points_[begin].y,
            static_cast<std::uint32_t>(begin),
            static_cast<std::uint32_t>(end)};
    for (std::size_t k = begin + 1; k <= end; ++k) {
      node.x0 = std::min(node.x0, points_[k].x);
      node.y0 = std::min(node.y0, points_[k].y);
      node.x1 = std::max(node.x1, points_[k].x);
      node.y1 = std::max(node.y1, points_[k].y);
    }
  }
  for (std::size_t k = first_leaf_; k-- > 1;) {
    const Node& a = nodes_[2 * k];
    const Node& b = nodes_[2 * k + 1];
    Node& node = nodes_[k];
    if (b.end == 0) {  // beyond the last segment: the right child holds none
      node = a;
      continue;
    }
    node = {std::min(a.x0, b.x0),
            std::min(a.y0, b.y0),
            std::max(a.x1, b.x1),
            std::max(a.y1, b.y1),
            a.begin,
            b.end};
  }
}

}  // namespace vexo
