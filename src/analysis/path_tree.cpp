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
constexpr double kRoomRelative = 1e-12;
double rounding_room(const Point& a, const Point& b) {
  return kRoomRelative * (std::abs(a.x) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y) + 1.0);
}

struct Box {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = -1.0;
  double y1 = -1.0;
  bool empty() const { return x1 < x0; }
};

Box box_of(const PathTree::Node& n) {
  return {n.x0, n.y0, n.x1, n.y1};
}

Box united(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

double gap_d2(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double dy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return dx * dx + dy * dy;
}

// How far the middle half of node k lies from every leaf outside the node, by boxes.
double clearance_of(std::span<const PathTree::Node> nodes, std::size_t first_leaf, std::size_t k,
                    const Box& middle) {
  const PathTree::Node& self = nodes[k];
  double best = std::numeric_limits<double>::infinity();
  std::size_t stack[128];
  double stack_d2[128];
  std::size_t depth = 0;
  stack[depth] = 1;
  stack_d2[depth++] = 0.0;
  while (depth > 0) {
    --depth;
    if (stack_d2[depth] >= best) continue;
    const std::size_t m = stack[depth];
    if (m >= first_leaf) {
      best = stack_d2[depth];
      continue;
    }
    std::size_t child[2] = {2 * m, 2 * m + 1};
    double d2[2];
    for (int c = 0; c < 2; ++c) {
      const PathTree::Node& n = nodes[child[c]];
      const bool inside = n.begin >= self.begin && n.end <= self.end;
      // An overflowed gap is at least the largest finite square: still a lower bound.
      d2[c] = n.x1 < n.x0 || n.end == 0 || inside
                  ? best
                  : std::min(gap_d2(middle, box_of(n)), std::numeric_limits<double>::max());
    }
    if (d2[1] < d2[0]) {  // the nearer child goes on top, to be opened first
      std::swap(child[0], child[1]);
      std::swap(d2[0], d2[1]);
    }
    for (int c = 1; c >= 0; --c) {
      if (d2[c] >= best) continue;
      stack[depth] = child[c];
      stack_d2[depth++] = d2[c];
    }
  }
  if (!(best < std::numeric_limits<double>::infinity())) return best;  // nothing outside
  const double room = kRoomRelative * (std::abs(middle.x0) + std::abs(middle.y0) +
                                       std::abs(middle.x1) + std::abs(middle.y1) + 1.0);
  return std::max(0.0, std::sqrt(best) - room);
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
  for (Node& node : nodes_) {
    const double len2 = (node.b.x - node.a.x) * (node.b.x - node.a.x) +
                        (node.b.y - node.a.y) * (node.b.y - node.a.y);
    node.inv_length2 = len2 > 0.0 ? 1.0 / len2 : 0.0;
  }
  clearances_.resize(first_leaf_ / 2);
  for (std::size_t k = 1; k < clearances_.size(); ++k) {
    const Node& g1 = nodes_[4 * k + 1];
    const Node& g2 = nodes_[4 * k + 2];
    if (g1.end == 0) continue;  // beyond the last segment
    const Box middle = united(box_of(g1), g2.end == 0 ? Box{} : box_of(g2));
    clearances_[k] = {g1.begin, g2.end == 0 ? g1.end : g2.end,
                      clearance_of(nodes_, first_leaf_, k, middle)};
  }
}

}  // namespace vexo
