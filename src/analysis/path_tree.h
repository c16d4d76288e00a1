#pragma once
// The reference lap's path as a tree of bounding boxes over runs of consecutive segments,
// so that the segment closest to a fix is found by looking only at the few boxes near it.
// Each run also keeps its chord (first to last point) and how far its path strays from it:
// along a gently bending path that bound is far tighter than the box, whose corners stick
// out towards a fix beside a diagonal run.

#include <cstdint>
#include <span>
#include <vector>

namespace vexo {

struct RefPoint;

class PathTree {
 public:
  static constexpr std::size_t kLeaf = 8;  // segments per leaf
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };
  // Node 1 is the root, node k has the children 2k and 2k + 1; the leaves come last.
  struct Node {
    double x0 = 0.0;  // box of every end point of the node's segments
    double y0 = 0.0;
    double x1 = -1.0;  // x1 < x0: no segment
    double y1 = -1.0;
    std::uint32_t begin = 0;  // segments [begin, end)
    std::uint32_t end = 0;
    Point a;                   // first point of the run
    Point b;                   // last point
    double spread = 0.0;       // m: every segment of the run lies this close to the chord a-b
    double inv_length2 = 0.0;  // 1 / |b - a|², 0 when a = b
  };

  // The middle half of a node's run (the segments of its two middle grandchildren) and a
  // lower bound on the distance from them to any segment outside the node: a point within
  // half of it of the middle half is closer to the node's segments than to any other.
  struct Clearance {
    std::uint32_t begin = 0;  // segments [begin, end); empty when end <= begin
    std::uint32_t end = 0;
    double metres = 0.0;
  };

  PathTree() = default;
  explicit PathTree(std::span<const RefPoint> points);

  bool empty() const { return nodes_.empty(); }
  std::size_t segment_count() const { return points_.size() < 2 ? 0 : points_.size() - 1; }
  std::size_t first_leaf() const { return first_leaf_; }
  std::span<const Node> nodes() const { return nodes_; }
  std::span<const Point> points() const { return points_; }
  // Per node below first_leaf() / 2 (those with grandchildren), by node number.
  std::span<const Clearance> clearances() const { return clearances_; }

 private:
  std::vector<Point> points_;
  std::vector<Node> nodes_;
  std::vector<Clearance> clearances_;
  std::size_t first_leaf_ = 0;
};

}  // namespace vexo
