#pragma once
// The common lower part of the About window: the experimental-software warning, the
// credits and licences, and the card presenting Veltrane.

#include <imgui.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "VexoFramework/textures.h"

namespace vexo::fw {

struct CreditRow {
  std::string_view name;
  std::string_view licence;
};

struct AboutInfo {
  std::vector<CreditRow> shipped_with;  // the application's own components
  std::vector<CreditRow> services;      // online services and data, with their terms
};

// The logo texture, made on the first frame the body is drawn; released with the slot.
class AboutLogo {
 public:
  AboutLogo() = default;
  ~AboutLogo();
  AboutLogo(const AboutLogo&) = delete;
  AboutLogo& operator=(const AboutLogo&) = delete;

  bool loaded() const { return texture_ != nullptr; }
  ImTextureID texture() const { return texture_; }
  ImVec2 pixel_size() const { return size_; }
  void load(TextureBackend& textures);

 private:
  TextureBackend* owner_ = nullptr;
  ImTextureID texture_ = nullptr;
  ImVec2 size_{0, 0};
};

// The framework's own components, always listed first.
std::span<const CreditRow> builtin_credit_rows();

void about_dialog_body(AboutLogo& logo, const AboutInfo& info);
void about_credits(const AboutInfo& info);
void credit_row(const CreditRow& row);

inline constexpr std::string_view kVeltraneLinkText = "veltrane.com";
inline constexpr std::string_view kVeltraneUrl = "https://veltrane.com";

}  // namespace vexo::fw
