/*
 * Draws the page from top to bottom in immediate mode, so only the logo texture survives from one
 * frame to the next. about_dialog_body is the entry point: it runs about_credits inside a
 * scrolling child region, where credit_row draws one line per component. The logo is decoded from
 * the embedded images on the first draw that finds a texture backend, and the caller's AboutLogo
 * holds it from then on. Fonts and colours come from the framework context, so its ImGui context
 * must be current.
 */
#include "VexoFramework/about.h"

#include <gio/gio.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/embedded_file.h"
#include "VexoFramework/image_decode.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"

namespace vexo::fw {

AboutLogo::~AboutLogo() {
  // Both pointers are null until load() sets them, so a logo never drawn frees nothing. The
  // texture goes back to the backend that made it, which therefore has to outlive this object.
  if (owner_ && texture_) owner_->destroy(texture_);
}

void AboutLogo::load(TextureBackend& textures) {
  if (loaded()) return;
  std::optional<RgbaImage> img;
  for (std::size_t i = 0; i < assets::images_count; ++i) {
    if (std::string_view(assets::images[i].name) == "veltrane_logo") {
      img = decode_image(assets::images[i].data, assets::images[i].size);
    }
  }
  if (!img) img = RgbaImage{1, 1, {0, 0, 0, 0}};  // tried once; a clear pixel stands in
  texture_ = textures.create(*img, true);
  size_ = {static_cast<float>(img->width), static_cast<float>(img->height)};
  owner_ = &textures;
}

namespace {
// The views point at string literals, so the span handed out below stays valid for the whole run.
constexpr CreditRow kBuiltinRows[] = {
    {"Dear ImGui", "MIT"},
    {"GLFW", "Zlib"},
    {"Geist, Geist Mono (Vercel)", "OFL-1.1"},
    {"DejaVu fonts", "Bitstream-Vera"},
    {"Lucide icons", "ISC"},
    {"librsvg, cairo, GdkPixbuf, GLib", "LGPL-2.1-or-later"},
    {"libepoxy", "MIT"},
    {"{fmt}", "MIT"},
    {"ICU", "Unicode-DFS-2016"},
};
}  // namespace

std::span<const CreditRow> builtin_credit_rows() {
  return kBuiltinRows;
}

namespace {

void space(float points) {
  // ImGui adds ItemSpacing.y after the dummy, so it is taken off the height: with 10 pixels asked
  // and a spacing of 4, the dummy is 6 high and the cursor moves on by 10. A request below the
  // spacing still moves by the spacing.
  ImGui::Dummy({0, std::max(0.0f, pt(points) - ImGui::GetStyle().ItemSpacing.y)});
}

void separator_block() {
  space(10);
  ImGui::Separator();
  space(8);
}

void strong_text(std::string_view text, Color color) {
  label(text, medium_font(context().text_styles.body.size), color);
}

void wrapped(std::string_view text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

void centred_wrapped(std::string_view text, float width) {
  // ImGui wraps left-aligned; each wrapped line is measured and centred by hand.
  ImFont* f = ImGui::GetFont();
  const char* s = text.data();
  const char* end = text.data() + text.size();
  while (s < end) {
    const char* line_end = f->CalcWordWrapPositionA(1.0f, s, end, width);
    // A width too narrow for one character gives back s itself; stepping on keeps the loop from
    // running forever.
    if (line_end == s) line_end = s + 1;
    const ImVec2 size = ImGui::CalcTextSize(s, line_end);
    // A line of 200 pixels in a width of 300 starts 50 pixels in; one wider than the width starts
    // at the left edge.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - size.x) * 0.5f));
    ImGui::TextUnformatted(s, line_end);
    // Spaces at the break are dropped, or they would count in the next line's width and push it
    // off centre.
    s = line_end;
    while (s < end && *s == ' ') ++s;
  }
}

}  // namespace

void credit_row(const CreditRow& row) {
  ImGui::TextUnformatted(row.name.data(), row.name.data() + row.name.size());
  const float w =
      ImGui::CalcTextSize(row.licence.data(), row.licence.data() + row.licence.size()).x;
  // The licence ends at the right edge: with the edge at 400 and a width of 60 it starts at 340.
  // The cursor is already back at the left margin here, so the max stops a very wide licence from
  // starting before it.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
  label(row.licence, context().text_styles.body, current_palette().text_muted);
}

void about_credits(const AboutInfo& info) {
  strong_text(translate("Livré avec l'application", "Shipped with the application"),
              current_palette().text);
  for (const CreditRow& r : builtin_credit_rows()) credit_row(r);
  for (const CreditRow& r : info.shipped_with) credit_row(r);
  // Without services the heading goes too, so it never stands over an empty list.
  if (!info.services.empty()) {
    space(6);
    strong_text(
        translate("Services et données consultés en ligne", "Services and data used online"),
        current_palette().text);
    for (const CreditRow& r : info.services) credit_row(r);
  }
  space(6);
  ImGui::PushStyleColor(ImGuiCol_Text, to_im_vec4(current_palette().text_muted));
  wrapped(translate(
      "Le texte intégral de chaque licence accompagne le composant concerné, dans le dossier "
      "d'installation.",
      "The full text of each licence travels with the component it covers, in the installation "
      "folder."));
  ImGui::PopStyleColor();
}

void about_dialog_body(AboutLogo& logo, const AboutInfo& info) {
  FrameworkContext& ctx = context();
  const Palette& pal = current_palette();
  separator_block();
  strong_text(translate("Logiciel expérimental, en cours de développement",
                        "Experimental software, under development"),
              pal.danger);
  space(3);
  wrapped(translate(
      "Il n'est destiné ni à un environnement de production, ni à un usage critique. Son "
      "utilisation se fait aux risques de l'utilisateur : aucune garantie n'est donnée, ni sur "
      "son fonctionnement, ni sur l'exactitude de ce qu'il affiche ou exporte. Vérifiez toute "
      "valeur avant d'en tirer une décision technique.",
      "It is intended neither for production nor for safety-critical use. You use it at your "
      "own risk: no warranty is given, either that it works or that what it shows or exports is "
      "correct. Check any value before making an engineering decision from it."));
  separator_block();
  strong_text("Licences", pal.text);
  space(4);
  // The fixed height makes a long list scroll inside instead of pushing the card down. EndChild is
  // due whatever BeginChild returns.
  ImGui::BeginChild("vexo_about_licences", {0, pt(150)}, false);
  about_credits(info);
  ImGui::EndChild();
  separator_block();

  if (!logo.loaded() && ctx.textures) logo.load(*ctx.textures);

  // The card keeps its light fill whatever the theme: the logo is drawn for a light ground.
  const float width = ImGui::GetContentRegionAvail().x;
  ImVec2 fit{pt(260), pt(57)};
  const ImVec2 px = logo.pixel_size();
  // An unloaded logo measures 0 by 0: the full box is kept, which avoids dividing by zero and
  // still gives the empty card a height.
  if (px.x > 0 && px.y > 0) {
    // The smaller ratio keeps the whole logo in the box with its proportions: at one pixel per
    // point, 520 by 57 gives min(0.5, 1) and is drawn 260 by 28.5.
    const float k = std::min(fit.x / px.x, fit.y / px.y);
    fit = {px.x * k, px.y * k};
  }
  const ImVec2 card_min = ImGui::GetCursorScreenPos();
  const ImVec2 card_max{card_min.x + width, card_min.y + pt(10) + fit.y + pt(10)};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(card_min, card_max, IM_COL32(247, 247, 248, 255), pt(8));
  if (logo.loaded()) {
    const ImVec2 at{card_min.x + (width - fit.x) * 0.5f, card_min.y + pt(10)};
    dl->AddImage(logo.texture(), at, {at.x + fit.x, at.y + fit.y});
  }
  // Draw list calls do not move the layout cursor; this item reserves the card's area so that the
  // text starts below it.
  ImGui::Dummy({width, card_max.y - card_min.y});

  space(6);
  centred_wrapped(translate("Veltrane est un autre logiciel du même éditeur.",
                            "Veltrane is another product from the same publisher."),
                  width);
  space(4);
  const ImVec2 link_size = text_size(ImGui::GetFont(), kVeltraneLinkText);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - link_size.x) * 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, to_im_vec4(ctx.visuals.hyperlink));
  ImGui::TextUnformatted(kVeltraneLinkText.data(),
                         kVeltraneLinkText.data() + kVeltraneLinkText.size());
  ImGui::PopStyleColor();
  // Both tests refer to the last item submitted, so no other item may come between them and the
  // link text.
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (ImGui::IsItemClicked()) {
    // A fixed address of ours, never outside input.
    g_app_info_launch_default_for_uri(std::string(kVeltraneUrl).c_str(), nullptr, nullptr);
  }
}

}  // namespace vexo::fw
