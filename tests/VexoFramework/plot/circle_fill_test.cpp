// Filled circles written in bulk against ImGui's own AddCircleFilled: the same vertices,
// indices and command counts, byte for byte.
#include "VexoFramework/plot/circle_fill.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <random>
#include <vector>

#include "VexoFramework/testing/headless.h"

namespace vexo::fw::plot {
namespace {

using testing::HeadlessUi;

// What a list gained since `vtx_from` / `idx_from`, indices counted from the first new vertex.
struct Gained {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  unsigned elements = 0;
};

Gained gained(const ImDrawList& list, int vtx_from, int idx_from, unsigned elems_from) {
  Gained g;
  g.vertices.assign(list.VtxBuffer.Data + vtx_from, list.VtxBuffer.Data + list.VtxBuffer.Size);
  g.indices.assign(list.IdxBuffer.Data + idx_from, list.IdxBuffer.Data + list.IdxBuffer.Size);
  for (ImDrawIdx& i : g.indices) i -= static_cast<ImDrawIdx>(vtx_from);
  g.elements = list.CmdBuffer.back().ElemCount - elems_from;
  return g;
}

// Paints the centres both ways, each on a list of its own, and compares what they gained.
void expect_as_imgui(const std::vector<ImVec2>& centres, float radius, ImU32 col,
                     ImDrawListFlags flags = ~0) {
  ImDrawList* theirs = ImGui::GetBackgroundDrawList();
  ImDrawList* ours = ImGui::GetForegroundDrawList();
  const ImDrawListFlags their_flags = theirs->Flags, our_flags = ours->Flags;
  theirs->Flags &= flags;
  ours->Flags &= flags;
  const int tv = theirs->VtxBuffer.Size, ti = theirs->IdxBuffer.Size;
  const int ov = ours->VtxBuffer.Size, oi = ours->IdxBuffer.Size;
  const unsigned te = theirs->CmdBuffer.back().ElemCount, oe = ours->CmdBuffer.back().ElemCount;
  ASSERT_EQ(theirs->_VtxCurrentIdx, static_cast<unsigned>(tv));
  for (const ImVec2& c : centres) theirs->AddCircleFilled(c, radius, col);
  std::vector<ImVec2> outline;
  fill_circles(ours, centres, radius, col, outline);
  const Gained a = gained(*theirs, tv, ti, te), b = gained(*ours, ov, oi, oe);
  theirs->Flags = their_flags;
  ours->Flags = our_flags;
  EXPECT_EQ(theirs->_VtxCurrentIdx - tv, ours->_VtxCurrentIdx - ov);
  EXPECT_EQ(a.elements, b.elements);
  ASSERT_EQ(a.vertices.size(), b.vertices.size()) << "radius " << radius;
  ASSERT_EQ(a.indices.size(), b.indices.size());
  // An empty list may hold no storage at all, which memcmp must not be handed.
  EXPECT_TRUE(a.vertices.empty() || std::memcmp(a.vertices.data(), b.vertices.data(),
                                                a.vertices.size() * sizeof(ImDrawVert)) == 0)
      << "radius " << radius;
  EXPECT_EQ(a.indices, b.indices) << "radius " << radius;
}

TEST(CircleFill, WritesWhatImGuiWritesForEveryRadiusAndPlace) {
  HeadlessUi ui;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-40.0f, 1400.0f);
  ui.frame([&] {
    // The radii markers take, and some between; the centres anywhere, on pixel edges too.
    for (const float radius : {0.3f, 1.0f, 2.0f, 2.5f, 3.5f, 4.0f, 6.0f, 11.0f, 40.0f, 300.0f}) {
      std::vector<ImVec2> centres;
      for (int i = 0; i < 3000; ++i) centres.push_back({place(rng), place(rng)});
      centres.push_back({100.0f, 100.0f});
      centres.push_back({100.5f, 99.5f});
      centres.push_back({0.0f, 0.0f});
      expect_as_imgui(centres, radius, IM_COL32(20, 200, 90, 255));
    }
    std::vector<ImVec2> some{{10.0f, 20.0f}, {30.25f, 40.75f}, {500.0f, 3.0f}};
    expect_as_imgui(some, 2.0f, IM_COL32(255, 0, 0, 128));  // translucent: the fringe's alpha
    expect_as_imgui(some, 2.0f, IM_COL32(255, 0, 0, 0));    // nothing at all
    expect_as_imgui(some, 0.0f, IM_COL32(255, 0, 0, 255));
    expect_as_imgui(some, 2.0f, IM_COL32_WHITE, ~ImDrawListFlags_AntiAliasedFill);
    expect_as_imgui({{7.0f, 9.0f}}, 2.0f, IM_COL32_WHITE);  // one circle alone
  });
}

TEST(CircleFill, MoreThanOneSliceKeepsItsIndicesRunning) {
  HeadlessUi ui;
  ui.frame([&] {
    std::vector<ImVec2> centres;
    for (int i = 0; i < 10'000; ++i) {
      centres.push_back({static_cast<float>(i % 1200) + 0.37f, static_cast<float>(i / 13)});
    }
    expect_as_imgui(centres, 2.0f, IM_COL32(1, 2, 3, 255));
  });
}

}  // namespace
}  // namespace vexo::fw::plot
