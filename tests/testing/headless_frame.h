#pragma once
// The headless host of a view under test: the harness's UI in the language the tests read,
// a fixed window that the view draws into (or none, for a view that opens its own), where
// the view's content lay in the last frame, and the probing of the menus it opens.
//
//   struct MyHost : testing::HeadlessFrame {
//     MyHost() : HeadlessFrame(HostWindow{.name = "my_host"}) {}
//     void view() override { my_plot(w, ds); }
//   };
//   h.ui.frames(2, h.body); h.open_menu(); h.click(0, {"Entry"});

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "testing/headless_item_lookup.h"
#include "testing/scoped_lang.h"

namespace vexo::testing {

// The window a frame opens around the view.
struct HostWindow {
  const char* name = "view_host";
  ImVec2 pos{0, 0};
  std::optional<ImVec2> size = ImVec2{640, 480};  // none: ImGui sizes it
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration;
};

// How a point on a menu item is searched: rows `step` pixels apart from `skip` inside the
// bottom (or top) edge, each tried at the insets from the left edge, or, with `across`, every
// `across` pixels from the first inset to the right edge. From the bottom up by default: a
// submenu opened on the way blocks the plain entries of its parent, and entries below every
// submenu come first; menus with submenus at the bottom are searched from the top.
struct ItemSearch {
  enum class From { Top, Bottom };
  From from = From::Bottom;
  std::vector<float> insets{24.0f};
  float across = 0.0f;
  float skip = 3.0f;
  float step = 4.0f;
  // A submenu the search opens on its way holds the hover while the pointer moves towards
  // it: closed at the start of every frame of the search.
  bool close_deeper = false;
};

class HeadlessFrame {
 public:
  explicit HeadlessFrame(std::optional<HostWindow> window = HostWindow{},
                         std::optional<Lang> lang = Lang::Fr);
  virtual ~HeadlessFrame() = default;
  HeadlessFrame(const HeadlessFrame&) = delete;
  HeadlessFrame& operator=(const HeadlessFrame&) = delete;

 private:
  struct LangScope {
    explicit LangScope(std::optional<Lang> lang) {
      if (lang) scope.emplace(*lang);
    }
    std::optional<ScopedLang> scope;
  };
  LangScope lang_;  // set before the UI is made, restored after it is gone

 public:
  fw::testing::HeadlessUi ui;
  std::optional<HostWindow> window;
  ImRect area;  // the host window's content region in the last frame
  // While set, menus opened below that level are closed at the start of each frame.
  std::optional<std::size_t> probing_level;
  // One frame's body: the host window around the view.
  std::function<void()> body = [this] { host_frame(); };

  // Three frames with the right button: pointer there, down, up; then two for the popup.
  void right_click(ImVec2 at);
  void open_menu() { right_click(area.GetCenter()); }
  bool menu_open() const { return !GImGui->OpenPopupStack.empty(); }
  ImGuiWindow* level(std::size_t depth) const { return popup_level(depth); }

  // A point on the item `path` of a window, or of the menu level `depth`.
  std::optional<ImVec2> find_in(ImGuiWindow* in, const std::vector<IdPart>& path,
                                const ItemSearch& search = {});
  std::optional<ImVec2> find(std::size_t depth, const std::vector<IdPart>& path,
                             const ItemSearch& search = {});
  // Rests the pointer on a submenu entry until its menu is drawn.
  bool enter(std::size_t depth, const std::vector<IdPart>& path, const ItemSearch& search = {});
  // Clicks the item, then runs one more frame.
  bool click(std::size_t depth, const std::vector<IdPart>& path, const ItemSearch& search = {}) {
    return click_at(find(depth, path, search));
  }
  bool click_at(std::optional<ImVec2> at);

  fw::testing::DrawnExtent shapes(ImU32 colour, ImRect within = {}) {
    return fw::testing::drawn_extent(ui, colour, fw::testing::Drawn::Shapes, within);
  }
  fw::testing::DrawnExtent glyphs(ImU32 colour, ImRect within = {}) {
    return fw::testing::drawn_extent(ui, colour, fw::testing::Drawn::Glyphs, within);
  }

 protected:
  // The view under test, drawn inside the host window.
  virtual void view() = 0;

 private:
  void host_frame();
};

}  // namespace vexo::testing
