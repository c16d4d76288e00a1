#pragma once
// The frame the instrument, 3D and spectral views draw in: the whole space left as one region
// that senses clicks and drags, the popup a right click on it opens, and the hint an empty
// window shows instead.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string_view>

namespace vexo {

struct ViewRegion {
  ImRect rect;
  ImDrawList* painter = nullptr;  // the window's, not clipped yet
  ImGuiID id = 0;
  bool hovered = false;
  bool active = false;         // held by the primary button
  bool clicked = false;        // primary click released over it, without a drag
  bool right_clicked = false;  // secondary click released over it
  ImVec2 drag{};               // pointer movement of this frame while held
};

// Takes the whole space left under an id made from `prefix` and the window id. Nothing is
// painted; the painter is the window's, for the view to clip to `rect` itself.
ViewRegion take_view_region(std::string_view prefix, std::uint64_t window_id);

// The popup "<prefix><window id>": opened at the pointer when `open`, its body drawn while it
// is open. True while the body runs; call end_view_popup() then.
bool begin_view_popup(std::string_view prefix, std::uint64_t window_id, bool open);
void end_view_popup();

// A text centred in the space left, wrapped to its width so that a narrow pane shows all of
// it, in a font and colour; an item as large as its lines.
void show_centred_hint(std::string_view text, ImFont* font, ImU32 colour);

// The hint of an empty window: a weak label centred in the space left.
void show_drop_hint(std::string_view text);

}  // namespace vexo
