#include "VexoFramework/keyboard.h"

#include <imgui_internal.h>

#include <utility>

namespace vexo::fw {

std::uint8_t command_modifier() {
#ifdef __APPLE__
  return kSuper;
#else
  return kCtrl;
#endif
}

char32_t us_layout_key_char(int key) {
  if (key >= 'A' && key <= 'Z') return static_cast<char32_t>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<char32_t>(key);
  switch (key) {
    case 32:
      return U' ';
    case 39:
      return U'\'';
    case 44:
      return U',';
    case 45:
      return U'-';
    case 46:
      return U'.';
    case 47:
      return U'/';
    case 59:
      return U';';
    case 61:
      return U'=';
    case 91:
      return U'[';
    case 92:
      return U'\\';
    case 93:
      return U']';
    case 96:
      return U'`';
    case static_cast<int>(Key::KeypadSubtract):
      return U'-';
    case static_cast<int>(Key::KeypadAdd):
      return U'+';
    case static_cast<int>(Key::KeypadEqual):
      return U'=';
    default:
      return 0;
  }
}

namespace {

// ImGui's text fields read their Ctrl/Cmd shortcuts (select all, copy, paste, cut, undo,
// redo) by key code. GLFW names keys by their place on a US keyboard, so on another layout
// (AZERTY's A sits where US keys have Q) each shortcut must follow the key that makes its
// letter: a key pressed takes the letter's slot and leaves any slot of another letter.
void follow_layout_letters(ImGuiIO& io, int key, char32_t ch) {
  static constexpr std::pair<ImGuiKey, char32_t> kSlots[] = {
      {ImGuiKey_A, U'a'}, {ImGuiKey_C, U'c'}, {ImGuiKey_V, U'v'},
      {ImGuiKey_X, U'x'}, {ImGuiKey_Y, U'y'}, {ImGuiKey_Z, U'z'},
  };
  if (ch == 0) return;
  for (const auto& [slot, letter] : kSlots) {
    if (ch == letter) {
      io.KeyMap[slot] = key;
    } else if (io.KeyMap[slot] == key) {
      io.KeyMap[slot] = -1;
    }
  }
}

}  // namespace

void Keyboard::begin_frame(ImGuiIO& io, const KeyNamer& namer) {
  io_ = &io;
  presses_.clear();
  std::uint8_t mods = 0;
  if (io.KeyCtrl) mods |= kCtrl;
  if (io.KeyShift) mods |= kShift;
  if (io.KeyAlt) mods |= kAlt;
  if (io.KeySuper) mods |= kSuper;
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k) {
    if (!io.KeysDown[k]) continue;
    const bool fresh = io.KeysDownDuration[k] == 0.0f;
    if (!fresh && !ImGui::IsKeyPressed(k, true)) continue;
    if (k >= static_cast<int>(Key::LeftShift) && k <= static_cast<int>(Key::RightSuper)) continue;
    KeyPress p;
    p.key = k;
    p.ch = namer ? namer(k) : us_layout_key_char(k);
    if (namer && k < 256) follow_layout_letters(io, k, p.ch);
    p.mods = mods;
    p.repeat = !fresh;
    presses_.push_back(p);
  }
}

bool Keyboard::pressed(Key key, std::uint8_t mods) const {
  for (const auto& p : presses_) {
    if (p.key == static_cast<int>(key) && p.mods == mods && !p.consumed) return true;
  }
  return false;
}

bool Keyboard::consumed(Key key) const {
  for (const auto& p : presses_) {
    if (p.key == static_cast<int>(key) && p.consumed) return true;
  }
  return false;
}

KeyPress* Keyboard::find(const Shortcut& s) {
  for (auto& p : presses_) {
    if (p.consumed) continue;
    if (s.key >= 0) {
      if (p.key == s.key && p.mods == s.mods) return &p;
    } else if (s.ch != 0 && p.ch == s.ch) {
      // Characters ignore Shift: "+" needs it on some layouts and not on others.
      if ((p.mods & ~kShift) == (s.mods & ~kShift)) return &p;
    }
  }
  return nullptr;
}

bool Keyboard::consume_key(Key key, std::uint8_t mods) {
  return consume_shortcut(Shortcut{mods, static_cast<int>(key), 0});
}

bool Keyboard::consume_shortcut(const Shortcut& shortcut) {
  KeyPress* p = find(shortcut);
  if (!p) return false;
  p->consumed = true;
  hide_from_imgui(*p);
  return true;
}

bool Keyboard::consume_key_without(Key key, std::uint8_t excluded) {
  for (auto& p : presses_) {
    if (!p.consumed && p.key == static_cast<int>(key) && (p.mods & excluded) == 0) {
      p.consumed = true;
      hide_from_imgui(p);
      return true;
    }
  }
  return false;
}

void Keyboard::hide_from_imgui(const KeyPress& press) {
  if (!io_) return;
  ImGuiIO& io = *io_;
  // ImGui reads a press as "held for exactly 0 s" and a repeat as crossing a repeat step;
  // a duration just past the repeat delay and inside the first step reads as neither, and
  // the key keeps counting up from there, so it stays unseen until released.
  io.KeysDownDuration[press.key] =
      press.repeat ? io.KeyRepeatDelay + io.KeyRepeatRate * 0.999f : 1e-6f;
  // The character the key typed, if any, must not reach a text field either.
  if (press.ch != 0) {
    auto& q = io.InputQueueCharacters;
    for (int i = 0; i < q.Size; ++i) {
      const char32_t c = q[i];
      if (c == press.ch || (press.ch == U'=' && c == U'+') || (press.ch == U'-' && c == U'_')) {
        q.erase(q.Data + i);
        break;
      }
    }
  }
}

bool text_field_has_focus() {
  const ImGuiContext& g = *GImGui;
  return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

void install_glfw_key_map(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = static_cast<int>(Key::Tab);
  io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(Key::Left);
  io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(Key::Right);
  io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(Key::Up);
  io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(Key::Down);
  io.KeyMap[ImGuiKey_PageUp] = static_cast<int>(Key::PageUp);
  io.KeyMap[ImGuiKey_PageDown] = static_cast<int>(Key::PageDown);
  io.KeyMap[ImGuiKey_Home] = static_cast<int>(Key::Home);
  io.KeyMap[ImGuiKey_End] = static_cast<int>(Key::End);
  io.KeyMap[ImGuiKey_Insert] = 260;
  io.KeyMap[ImGuiKey_Delete] = static_cast<int>(Key::Delete);
  io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(Key::Backspace);
  io.KeyMap[ImGuiKey_Space] = static_cast<int>(Key::Space);
  io.KeyMap[ImGuiKey_Enter] = static_cast<int>(Key::Enter);
  io.KeyMap[ImGuiKey_Escape] = static_cast<int>(Key::Escape);
  io.KeyMap[ImGuiKey_KeyPadEnter] = static_cast<int>(Key::KeypadEnter);
  io.KeyMap[ImGuiKey_A] = 'A';
  io.KeyMap[ImGuiKey_C] = 'C';
  io.KeyMap[ImGuiKey_V] = 'V';
  io.KeyMap[ImGuiKey_X] = 'X';
  io.KeyMap[ImGuiKey_Y] = 'Y';
  io.KeyMap[ImGuiKey_Z] = 'Z';
}

}  // namespace vexo::fw
