/*
 * Runs a view through headless ImGui frames and locates its menu items by moving the pointer until
 * ImGui reports the wanted id as hovered. Each probe costs a frame of `body`, by default
 * host_frame, which draws the view again. A successful search leaves the pointer on the item, and
 * enter relies on that to get the submenu opened.
 */
#include "testing/headless_frame.h"

namespace vexo::testing {

HeadlessFrame::HeadlessFrame(std::optional<HostWindow> window, std::optional<Lang> lang)
    : lang_(lang), window(window) {}

void HeadlessFrame::host_frame() {
  // With level 0 and two popups open, 2 > 1 holds and the stack is cut to one, leaving the menu
  // itself.
  if (probing_level && GImGui->OpenPopupStack.Size > static_cast<int>(*probing_level) + 1) {
    ImGui::ClosePopupToLevel(static_cast<int>(*probing_level) + 1, true);
  }
  if (!window) {
    view();
    return;
  }
  ImGui::SetNextWindowPos(window->pos);
  if (window->size) ImGui::SetNextWindowSize(*window->size);
  ImGui::Begin(window->name, nullptr, window->flags);
  // Read before view() runs, since drawing moves the cursor and changes the region left.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  area = ImRect(at, {at.x + avail.x, at.y + avail.y});
  view();
  ImGui::End();
}

void HeadlessFrame::right_click(ImVec2 at) {
  ui.mouse_move(at);
  ui.frame(body);
  ui.mouse_down(1);
  ui.frame(body);
  ui.mouse_up(1);
  ui.frames(2, body);
}

std::optional<ImVec2> HeadlessFrame::find_in(ImGuiWindow* in, const std::vector<IdPart>& path,
                                             const ItemSearch& search) {
  if (!in) return std::nullopt;
  const ImGuiID id = window_item_id(in, path);
  const ImRect r = in->Rect();
  std::vector<float> xs;
  if (search.across > 0.0f) {
    const float first = search.insets.empty() ? search.across : search.insets.front();
    for (float x = r.Min.x + first; x < r.Max.x; x += search.across) xs.push_back(x);
  } else {
    for (const float inset : search.insets) xs.push_back(r.Min.x + inset);
  }
  const bool down = search.from == ItemSearch::From::Top;
  std::optional<ImVec2> found;
  // `step` must be positive, or a search that misses never ends. With the defaults and a bottom
  // edge at 200, the rows are 197, 193, 189.
  for (float y = down ? r.Min.y + search.skip : r.Max.y - search.skip;
       !found && (down ? y < r.Max.y : y > r.Min.y); y += down ? search.step : -search.step) {
    for (const float x : xs) {
      if (hovers_item(ui, body, {x, y}, id)) {
        found = ImVec2{x, y};
        break;
      }
    }
  }
  return found;
}

std::optional<ImVec2> HeadlessFrame::find(std::size_t depth, const std::vector<IdPart>& path,
                                          const ItemSearch& search) {
  const std::optional<std::size_t> saved = probing_level;
  if (search.close_deeper) probing_level = depth;
  const auto at = find_in(level(depth), path, search);
  // Put back once the search ends, so later frames let a deeper menu stay open, as enter needs.
  probing_level = saved;
  return at;
}

bool HeadlessFrame::enter(std::size_t depth, const std::vector<IdPart>& path,
                          const ItemSearch& search) {
  if (!find(depth, path, search)) return false;
  ui.frames(2, body);
  return level(depth + 1) != nullptr;
}

bool HeadlessFrame::click_at(std::optional<ImVec2> at) {
  if (!at) return false;
  ui.click(*at, body);
  ui.frame(body);
  return true;
}

}  // namespace vexo::testing
