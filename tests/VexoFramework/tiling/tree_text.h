#pragma once
// Tile trees written as short texts for the tests: a pane is its id ("3"), a container its
// kind's letter and children ("H[1,V[2,3]]", "G[...]"), the shown tab of a group starred
// ("T[1,2*]").

#include <string>

#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw::tiling_test {

inline std::string tile_text(const TileTree& tree, TileId id) {
  const Tile* t = tree.find(id);
  if (!t) return "?";
  if (const auto* key = std::get_if<PaneKey>(t)) return std::to_string(key->id);
  const auto& c = std::get<Container>(*t);
  static constexpr char kLetters[] = {'T', 'H', 'V', 'G'};
  std::string s(1, kLetters[static_cast<int>(c.kind)]);
  s += '[';
  for (std::size_t i = 0; i < c.children.size(); ++i) {
    if (i) s += ',';
    s += tile_text(tree, c.children[i]);
    if (c.kind == ContainerKind::Tabs && c.children[i] == shown_child(c)) s += '*';
  }
  return s + ']';
}

inline std::string tree_text(const TileTree& tree) {
  return tree.root ? tile_text(tree, *tree.root) : "";
}

inline PaneKey key(std::uint64_t id) {
  return {0, id};
}

// The reverse of `tree_text`, for well-formed texts only; every share is 1.
class TreeParser {
 public:
  explicit TreeParser(std::string text) : s_(std::move(text)) {}
  TileTree parse() {
    TileTree tree;
    tree.id = "test";
    if (!s_.empty()) tree.root = node(tree);
    return tree;
  }

 private:
  TileId node(TileTree& tree) {
    const char c = s_[pos_];
    if (c >= '0' && c <= '9') {
      std::uint64_t id = 0;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
        id = id * 10 + (s_[pos_++] - '0');
      return tree.insert(key(id));
    }
    Container box;
    box.kind = c == 'T'   ? ContainerKind::Tabs
               : c == 'H' ? ContainerKind::Horizontal
               : c == 'V' ? ContainerKind::Vertical
                          : ContainerKind::Grid;
    pos_ += 2;  // letter and '['
    while (s_[pos_] != ']') {
      const TileId child = node(tree);
      box.children.push_back(child);
      if (s_[pos_] == '*') {
        box.active = child;
        ++pos_;
      }
      if (s_[pos_] == ',') ++pos_;
    }
    ++pos_;
    if (box.kind == ContainerKind::Horizontal || box.kind == ContainerKind::Vertical) {
      box.shares.assign(box.children.size(), 1.0f);
    }
    return tree.insert(std::move(box));
  }

  std::string s_;
  std::size_t pos_ = 0;
};

inline TileTree tree_of(std::string text) {
  return TreeParser(std::move(text)).parse();
}

}  // namespace vexo::fw::tiling_test
