#pragma once
// The process-wide language and the French/English text switch. Every visible text is
// written as a French/English pair at its call site and picked here, every frame, so a
// language change shows in full on the next frame.

#include <cstdint>
#include <string>
#include <string_view>

namespace vexo {

enum class Lang : std::uint8_t { Fr = 0, En = 1 };

// Written only by the UI thread; read from any thread (workers word their errors with it).
void set_language(Lang lang);
Lang current_language();

bool is_english();

// Returns one of its arguments unchanged: no copy, no allocation.
inline const char* translate(const char* fr, const char* en) { return is_english() ? en : fr; }
inline std::string_view translate(std::string_view fr, std::string_view en) { return is_english() ? en : fr; }

// In French a number's leading minus becomes U+2212 and a decimal point between digits a
// comma; in English the text comes back as it is.
std::string localize_numbers(std::string text);

}  // namespace vexo
