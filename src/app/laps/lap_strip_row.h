#pragma once
// A left-to-right row of the lap strip whose items are centred on the row's height. ImGui
// lays items out in one pass, before their heights are known, so each item is placed by the
// height it had in the last frame (kept in the toolkit's per-id memory): the row sits right
// from its second frame on.
//
//   CentredRow row("title", pt(28));
//   row.next();            label(...);
//   row.next(right - w);   tone_pill(...);   // at a given x
//   row.end();             // the cursor goes below the row

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string_view>

namespace vexo {

class CentredRow {
 public:
  CentredRow(std::string_view id, float min_height);
  // Before each item: places the cursor after the previous item (or at `x`, screen space).
  void next(std::optional<float> x = std::nullopt);
  void end();

 private:
  void measure_last();
  ImGuiID key(int index) const;

  ImGuiID id_ = 0;
  ImVec2 origin_;
  float min_height_ = 0;
  float height_ = 0;    // as measured in the last frame
  float measured_ = 0;  // this frame
  float right_ = 0;     // right end of the items so far
  int index_ = -1;
};

}  // namespace vexo
