#include "analysis/path_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/delta_channels.h"

namespace vexo {
namespace {

using Point = PathTree::Point;

double distance_to_chord(const Point& a, const Point& b, const Point& p) {
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  const double u =
      len2 > 0.0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - u * vx, p.y - a.y - u * vy);
}

// Room for the rounding of the distances measured here and at query time, relative to the
// size of the coordinates involved.
double rounding_room(const Point& a, const Point& b) {
  constexpr double kRelative = 1e-12;
  return kRelative * (std::abs(a.x) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y) + 1.0);
}

}  // namespace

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
    node.a = points_[begin];
    node.b = points_[end];
    for (std::size_t k = begin + 1; k <= end; ++k) {
      node.x0 = std::min(node.x0, points_[k].x);
      node.y0 = std::min(node.y0, points_[k].y);
      node.x1 = std::max(node.x1, points_[k].x);
      node.y1 = std::max(node.y1, points_[k].y);
      node.spread = std::max(node.spread, distance_to_chord(node.a, node.b, points_[k]));
    }
    // The distance to a segment is convex: the run's segments stray no farther than its points.
    node.spread += rounding_room(node.a, node.b);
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
            b.end,
            a.a,
            b.b};
    // Each child's path lies within its spread of its chord, whose points lie no farther from
    // the parent's chord than the child chord's ends do (convexity again).
    for (const Node* child : {&a, &b}) {
      const double ends = std::max(distance_to_chord(node.a, node.b, child->a),
                                   distance_to_chord(node.a, node.b, child->b));
      node.spread = std::max(node.spread, child->spread + ends);
    }
    node.spread += rounding_room(node.a, node.b);
  }
}

}  // namespace vexo
