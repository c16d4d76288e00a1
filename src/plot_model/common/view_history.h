#pragma once
// The back and forward histories of a window's view: x ranges of the time view, plot bounds
// of the X/Y view. Newest last, at most kViewHistoryLimit entries on either side, so that a
// long session of zooming cannot grow them without bound.

#include <optional>
#include <vector>

#include "plot_model/common/plot_window.h"

namespace vexo {

// Appends, dropping the oldest entries beyond the limit.
template <class T>
void push_view_history(std::vector<T>& history, const T& entry) {
  history.push_back(entry);
  if (history.size() > kViewHistoryLimit) {
    history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(
                                                         history.size() - kViewHistoryLimit));
  }
}

// A new view is about to replace `current`: it goes back, and the forward list is emptied.
template <class T>
void record_view_step(std::vector<T>& back, std::vector<T>& forward, const T& current) {
  push_view_history(back, current);
  forward.clear();
}

// The view to show on undo (its newest back entry), `current` going forward; nothing when
// there is no back entry.
template <class T>
std::optional<T> step_view_back(std::vector<T>& back, std::vector<T>& forward, const T& current) {
  if (back.empty()) return std::nullopt;
  T target = back.back();
  back.pop_back();
  push_view_history(forward, current);
  return target;
}

// The view to show on redo, `current` going back; nothing when there is no forward entry.
template <class T>
std::optional<T> step_view_forward(std::vector<T>& back, std::vector<T>& forward,
                                   const T& current) {
  return step_view_back(forward, back, current);
}

}  // namespace vexo
