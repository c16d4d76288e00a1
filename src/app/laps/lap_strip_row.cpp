/*
 * Centres items from remembered heights: the row's height is stored under its own id, an item's
 * under a hash of that id and its index. The constructor reads the first, next() records the
 * previous item before it moves the cursor, and end() stores the tallest height for the following
 * frame.
 */
#include "app/laps/lap_strip_row.h"

#include <algorithm>
#include <cmath>

namespace vexo {

CentredRow::CentredRow(std::string_view id, float min_height) : min_height_(min_height) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  id_ = window->GetID(id.data(), id.data() + id.size());
  origin_ = window->DC.CursorPos;
  height_ = std::max(min_height, ImGui::GetStateStorage()->GetFloat(id_, min_height));
  right_ = origin_.x;
}

ImGuiID CentredRow::key(int index) const {
  return ImHashData(&index, sizeof index, id_);
}

void CentredRow::measure_last() {
  if (index_ < 0) return;
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float h = window->DC.PrevLineSize.y;
  ImGui::GetStateStorage()->SetFloat(key(index_), h);
  measured_ = std::max(measured_, h);
  right_ = std::max(right_, window->DC.CursorPosPrevLine.x);
}

void CentredRow::next(std::optional<float> x) {
  measure_last();
  ++index_;
  // An item with no stored height takes the row's, so it starts at the top; once measured, 16 in a
  // row of 28 starts 6 lower.
  const float h = ImGui::GetStateStorage()->GetFloat(key(index_), height_);
  const float y = origin_.y + std::max(0.0f, (height_ - h) * 0.5f);
  const float left = x ? *x : (index_ == 0 ? origin_.x : right_ + ImGui::GetStyle().ItemSpacing.x);
  ImGui::SetCursorScreenPos({left, std::floor(y)});
}

void CentredRow::end() {
  measure_last();
  ImGui::GetStateStorage()->SetFloat(id_, std::max(min_height_, measured_));
  ImGui::SetCursorScreenPos(origin_);
  ImGui::Dummy({right_ - origin_.x, std::max(height_, measured_)});
}

}  // namespace vexo
