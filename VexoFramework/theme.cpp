/*
 * Turns the appearance settings into an installed look in stages: the theme picks a palette index,
 * the palette gives Visuals, and those are written into an ImGuiStyle. apply_theme runs the whole
 * chain and leaves its results in the context, where font(), pt() and theme_window_padding() read
 * them back. apply_theme_if_changed compares the settings with the memo of the last run, so an
 * unchanged frame does no styling work. The ImGui context must be current before the style is
 * touched, which is why the installing functions begin with make_current.
 */
#include "VexoFramework/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "i18n/i18n.h"

namespace vexo::fw {

// The result indexes kPalettes in apply_theme, so these numbers must follow the order of that
// table.
std::uint8_t palette_index_for(Theme theme, std::optional<bool> system_dark) {
  switch (theme) {
    case Theme::System:
      return system_dark.value_or(false) ? 1 : 0;
    case Theme::Paper:
      return 0;
    case Theme::Night:
      return 1;
    case Theme::Oscilloscope:
      return 2;
    case Theme::Lab:
      return 3;
    case Theme::Draft:
      return 4;
  }
  // Reached only by a value outside the enum, which falls back to the Paper palette.
  return 0;
}

std::string_view theme_display_name(Theme theme) {
  switch (theme) {
    case Theme::System:
      return translate("Système", "System");
    case Theme::Paper:
      return translate("Veltrane Papier", "Veltrane Paper");
    case Theme::Night:
      return translate("Veltrane Nuit", "Veltrane Night");
    case Theme::Oscilloscope:
      return "Oscilloscope";
    case Theme::Lab:
      return translate("Laboratoire (papier millimétré)", "Lab (graph paper)");
    case Theme::Draft:
      return translate("Brouillon (manuscrit)", "Draft (handwritten)");
  }
  return "";
}

// Copies palette colours into the roles widgets ask for; the only choices made here depend on the
// plot style and the button style.
Visuals visuals_from_palette(const Palette& p, ButtonStyle buttons) {
  constexpr Color kTransparent{0, 0, 0, 0};
  Visuals v;
  v.dark = p.dark == 1;
  v.weak_text = p.text_muted;
  v.text_edit_fill = p.field_fill;
  v.panel_fill = p.panel_fill;
  v.window_fill = p.window_fill;
  v.window_outline = p.border;
  v.window_outline_width = 1.0f;
  v.window_rounding = 10.0f;
  v.menu_rounding = 6.0f;
  v.window_shadow = {0, 20, 50, 0, p.shadow};
  v.popup_shadow = {0, 6, 20, 0, p.shadow};
  v.faint_fill = p.faint_fill;
  // Any plot style other than Plain gets a transparent fill here, so whatever lies beneath it
  // stays visible.
  v.extreme_fill = p.plot_style != PlotStyle::Plain ? kTransparent : p.field_fill;
  v.code_fill = p.field_fill;
  v.hyperlink = p.accent;
  v.warning_text = p.warning;
  v.error_text = p.danger;
  v.selection_fill = p.accent_tint;
  v.selection_outline = p.accent;
  v.indent_line = false;
  v.striped_rows = false;
  v.slider_trailing_fill = true;
  // Sets the colours of one state; outline width, corner radius and expansion keep the
  // WidgetVisuals defaults, so they are equal in all five states.
  const auto state = [](Color fill, Color outline, Color fg) {
    WidgetVisuals w;
    w.fill = fill;
    w.weak_fill = fill;
    w.outline = outline;
    w.foreground = fg;
    return w;
  };
  v.noninteractive = state(p.panel_fill, p.border_faint, p.text);
  // The button style changes only the resting state. Hovered and active keep their fills, so an
  // unfilled button still responds to the pointer.
  v.inactive =
      state(buttons == ButtonStyle::Filled ? p.field_fill : kTransparent, p.border, p.text);
  v.hovered = state(p.hover_fill, p.border_strong, p.text);
  v.active = state(p.accent_tint, p.accent, p.text);
  v.open = state(p.field_fill, p.accent, p.accent);
  return v;
}

FontId TextStyles::of(TextStyle style) const {
  switch (style) {
    case TextStyle::Small:
      return small;
    case TextStyle::Body:
      return body;
    case TextStyle::Button:
      return button;
    case TextStyle::Heading:
      return heading;
    case TextStyle::Monospace:
      return monospace;
    case TextStyle::Micro:
      return micro;
  }
  return body;
}

// Derives all styles from one base size. A base of 13 gives small 11, heading 16 and monospace 12;
// a base of 9 gives heading 12 and monospace 8, while small is held at 9 instead of 7. Micro is 10
// whatever the base.
TextStyles text_styles_for(float font_size) {
  // The finite test comes first because std::clamp would let NaN through; such a size counts as
  // 13.
  const float s = std::clamp(std::isfinite(font_size) ? font_size : 13.0f, 9.0f, 24.0f);
  TextStyles t;
  t.small = {std::max(s - 2.0f, 9.0f), Family::Proportional};
  t.body = {s, Family::Proportional};
  t.button = {s, Family::Proportional};
  t.heading = {s + 3.0f, Family::GeistSemiBold};
  t.monospace = {s - 1.0f, Family::Monospace};
  t.micro = {10.0f, Family::GeistSemiBold};
  return t;
}

float zoom_for_scale(float scale) {
  // An infinite scale gives 1 and not the upper limit, since the finite test runs before the
  // clamp.
  return std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f;
}

namespace {

// Fills ImGui's colour table from the visuals, going to the palette directly for colours that have
// no role there, such as the menu bar and the scrollbar grab. A slot not set here keeps its value
// from the dark or light base style that apply_theme loads first.
void install_colors(const Visuals& v, const Palette& p, ImGuiStyle& style) {
  constexpr Color kNone{0, 0, 0, 0};
  ImVec4* c = style.Colors;
  const auto set = [c](ImGuiCol_ slot, Color col) { c[slot] = to_im_vec4(col); };
  set(ImGuiCol_Text, v.inactive.foreground);
  set(ImGuiCol_TextDisabled, v.weak_text);
  set(ImGuiCol_WindowBg, v.window_fill);
  set(ImGuiCol_ChildBg, kNone);
  set(ImGuiCol_PopupBg, v.window_fill);
  set(ImGuiCol_Border, v.window_outline);
  set(ImGuiCol_BorderShadow, kNone);
  set(ImGuiCol_FrameBg, v.text_edit_fill);
  set(ImGuiCol_FrameBgHovered, v.hovered.fill);
  set(ImGuiCol_FrameBgActive, v.active.fill);
  set(ImGuiCol_TitleBg, v.window_fill);
  set(ImGuiCol_TitleBgActive, v.window_fill);
  set(ImGuiCol_TitleBgCollapsed, v.window_fill);
  set(ImGuiCol_MenuBarBg, p.bar_fill);
  set(ImGuiCol_ScrollbarBg, kNone);
  set(ImGuiCol_ScrollbarGrab, p.border);
  set(ImGuiCol_ScrollbarGrabHovered, p.border_strong);
  set(ImGuiCol_ScrollbarGrabActive, p.accent);
  set(ImGuiCol_CheckMark, p.accent);
  set(ImGuiCol_SliderGrab, p.accent);
  set(ImGuiCol_SliderGrabActive, p.accent);
  set(ImGuiCol_Button, v.inactive.fill);
  set(ImGuiCol_ButtonHovered, v.hovered.fill);
  set(ImGuiCol_ButtonActive, v.active.fill);
  set(ImGuiCol_Header, v.selection_fill);
  set(ImGuiCol_HeaderHovered, v.hovered.fill);
  set(ImGuiCol_HeaderActive, v.active.fill);
  set(ImGuiCol_Separator, v.noninteractive.outline);
  set(ImGuiCol_SeparatorHovered, v.hovered.outline);
  set(ImGuiCol_SeparatorActive, v.active.outline);
  set(ImGuiCol_ResizeGrip, kNone);
  set(ImGuiCol_ResizeGripHovered, v.hovered.outline);
  set(ImGuiCol_ResizeGripActive, v.active.outline);
  set(ImGuiCol_Tab, v.inactive.fill);
  set(ImGuiCol_TabHovered, v.hovered.fill);
  set(ImGuiCol_TabActive, v.selection_fill);
  set(ImGuiCol_TabUnfocused, v.inactive.fill);
  set(ImGuiCol_TabUnfocusedActive, v.selection_fill);
  set(ImGuiCol_PlotLines, p.accent);
  set(ImGuiCol_PlotLinesHovered, p.cursor);
  set(ImGuiCol_PlotHistogram, p.accent);
  set(ImGuiCol_PlotHistogramHovered, p.cursor);
  set(ImGuiCol_TableHeaderBg, v.faint_fill);
  set(ImGuiCol_TableBorderStrong, p.border);
  set(ImGuiCol_TableBorderLight, p.border_faint);
  set(ImGuiCol_TableRowBg, kNone);
  set(ImGuiCol_TableRowBgAlt, v.striped_rows ? v.faint_fill : kNone);
  set(ImGuiCol_TextSelectedBg, v.selection_fill);
  set(ImGuiCol_DragDropTarget, v.selection_outline);
  set(ImGuiCol_NavHighlight, v.selection_outline);
  set(ImGuiCol_NavWindowingHighlight, v.selection_outline);
  set(ImGuiCol_NavWindowingDimBg, p.shadow);
  set(ImGuiCol_ModalWindowDimBg, p.shadow);
}

// Sizes are in unscaled points; apply_theme multiplies them by the zoom afterwards. The vertical
// frame padding fills the text up to 24 points: a body of 13 gets 5.5 above and below. Over 16 the
// minimum of 4 takes over, so a body of 24 makes a frame 32 high.
void install_spacing(const Visuals& v, float body_size, ImGuiStyle& style) {
  style.ItemSpacing = {8, 6};
  style.ItemInnerSpacing = {6, 6};
  // Interactive widgets are at least 24 points high whatever the text size.
  style.FramePadding = {9, std::max(4.0f, (24.0f - body_size) * 0.5f)};
  style.WindowPadding = {10, 10};
  style.IndentSpacing = 16;
  style.ScrollbarSize = 8;
  style.WindowRounding = v.window_rounding;
  style.PopupRounding = v.menu_rounding;
  // Every rounding below comes from the inactive state, because ImGui has one radius per kind of
  // element and not one per state.
  style.ChildRounding = v.inactive.corner_radius;
  style.FrameRounding = v.inactive.corner_radius;
  style.GrabRounding = v.inactive.corner_radius;
  style.TabRounding = v.inactive.corner_radius;
  style.ScrollbarRounding = v.inactive.corner_radius;
  style.WindowBorderSize = v.window_outline_width;
  style.PopupBorderSize = v.window_outline_width;
  style.ChildBorderSize = v.noninteractive.outline_width;
  style.FrameBorderSize = v.inactive.outline_width;
  style.TabBorderSize = 0;
}

}  // namespace

// The order matters: the fonts must exist before apply_theme, which requests the text style sizes
// only when they do, and prepare_frame comes last so that it sees every size requested.
void install_framework(FrameworkContext& ctx, const Settings& settings) {
  ctx.make_current();
  ctx.fonts.emplace(install_fonts());
  // The widgets' fixed faces and sizes, so they are baked before the first frame.
  for (FontId id : {semibold_font(14.0f), medium_font(12.0f), mono_medium_font(10.5f),
                    mono_medium_font(11.0f), FontId{11.5f, Family::Proportional}}) {
    ctx.fonts->want(id);
  }
  // Icons are rasterised by the icon cache itself, which needs nothing installed here.
  apply_theme(ctx, settings);
  ctx.prepare_frame();
}

void apply_theme_if_changed(FrameworkContext& ctx, const Settings& settings) {
  const std::uint8_t index = palette_index_for(settings.theme, ctx.system_dark);
  const auto& memo = ctx.applied;
  // The memo holds raw settings, so a font size of 30 matches itself on the next frame although 24
  // was installed. The palette is compared twice, with the memo and with the index now in force,
  // so a change to either one triggers a reinstall.
  if (memo && memo->buttons == settings.buttons && memo->font_size == settings.font_size &&
      memo->scale == settings.scale && memo->palette == index && current_palette_index() == index) {
    return;
  }
  apply_theme(ctx, settings);
  ctx.request_repaint();
}

void apply_theme(FrameworkContext& ctx, const Settings& settings) {
  ctx.make_current();
  const std::uint8_t index = palette_index_for(settings.theme, ctx.system_dark);
  set_current_palette_index(index);
  const Palette& palette = kPalettes[index];
  ctx.visuals = visuals_from_palette(palette, settings.buttons);
  ctx.text_styles = text_styles_for(settings.font_size);
  ctx.prefers_dark = palette.dark == 1;

  // The zoom is recomputed only on the first run or when the scale setting itself changed; a new
  // theme, font size or button style leaves ctx.zoom as it stands.
  if (!ctx.applied || ctx.applied->scale != settings.scale) {
    ctx.zoom = zoom_for_scale(settings.scale);
  }
  // Starts from a fresh style each time. ScaleAllSizes multiplies in place, so scaling the
  // installed style again would compound: 1.5 applied twice would give 2.25.
  ImGuiStyle style;
  if (ctx.prefers_dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  install_colors(ctx.visuals, palette, style);
  install_spacing(ctx.visuals, ctx.text_styles.body.size, style);
  // The copy is taken before scaling, so theme_window_padding can work from the unscaled margins.
  ctx.base_style = style;
  style.ScaleAllSizes(ctx.zoom);
  ImGui::GetStyle() = style;
  // Without fonts the theme still installs; only the size requests are skipped.
  if (ctx.fonts) {
    for (TextStyle s : {TextStyle::Small, TextStyle::Body, TextStyle::Button, TextStyle::Heading,
                        TextStyle::Monospace, TextStyle::Micro}) {
      ctx.fonts->want(ctx.text_styles.of(s));
    }
  }
  ctx.applied = AppliedTheme{settings.font_size, settings.scale, index, settings.buttons};
}

// Falls back to ImGui's current font when no fonts are installed or the lookup returns null, so
// widgets need no check of their own.
ImFont* font(FontId id) {
  FrameworkContext& ctx = context();
  if (!ctx.fonts) return ImGui::GetFont();
  ImFont* f = ctx.fonts->font(id);
  return f ? f : ImGui::GetFont();
}

ImFont* font(TextStyle style) {
  return font(context().text_styles.of(style));
}

float pt(float points) {
  // The product is not rounded, so a caller that needs whole pixels must round it.
  return points * context().zoom;
}
ImVec2 pt(float x, float y) {
  return {pt(x), pt(y)};
}

ImVec2 theme_window_padding() {
  const FrameworkContext& ctx = context();
  // As ImGuiStyle::ScaleAllSizes rounds it.
  const ImVec2 base = ctx.base_style.WindowPadding;
  // With the margin of 10 and a zoom of 1.25, 12.5 becomes 12, which matches the installed style.
  return {std::floor(base.x * ctx.zoom), std::floor(base.y * ctx.zoom)};
}

}  // namespace vexo::fw
