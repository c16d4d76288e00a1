#include "app/dialogs/maptiler_key_window.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr const char* kConsoleHint = "cloud.maptiler.com → Account → API keys";

}  // namespace

void maptiler_key_body(std::string& maptiler_key) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(translate(
      "Clé API MapTiler Cloud (offre gratuite) : active le relief Terrain-RGB (~13 m) dans la "
      "vue 3D. Sans clé, le relief retombe sur Open-Meteo (~90 m).",
      "MapTiler Cloud API key (free tier): enables the Terrain-RGB relief (~13 m) in the 3D "
      "view. Without a key, the relief falls back to Open-Meteo (~90 m)."));
  ImGui::PopTextWrapPos();
  ImGui::TextDisabled("%s", kConsoleHint);
  ImGui::SetNextItemWidth(-FLT_MIN);
  // Masked: the key is a credential, kept off the screen and, with the mask, off the
  // clipboard too (ImGui refuses to copy or cut a password field).
  ImGui::InputTextWithHint("##maptiler_key", translate("coller la clé ici", "paste the key here"),
                           &maptiler_key, ImGuiInputTextFlags_Password);
}

}  // namespace vexo
