// The window's two views of the sound at the cursor: the spectrum with the comb's fundamental
// and harmonics, and the rainfall of the seconds before it with the tracked frequency.

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "app/engine_speed/engine_speed_parts.h"
#include "engine_speed_model/sound_rainfall_model.h"
#include "engine_speed_model/sound_spectrum_model.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr fw::FontId kLabelFont{10.0f, fw::Family::Monospace};

// Frequency becomes x and level y, in the order received.
std::vector<fw::plot::Point> plot_points(const std::vector<SpectrumPoint>& points) {
  std::vector<fw::plot::Point> out;
  out.reserve(points.size());
  for (const SpectrumPoint& p : points) out.push_back({p.hz, p.db});
  return out;
}

// The space left in the window, claimed as one item that only reports the hover.
ImRect claim_remaining_space() {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // At least one pixel each way, since ImGui does not accept an invisible button of zero size.
  const ImVec2 size{std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)};
  ImGui::InvisibleButton("##analyseur_area", size, ImGuiButtonFlags_None);
  return {pos, pos + size};
}

// The texture takes the new picture in place while its size stays.
void upload(KeptTexture& texture, const SoundRainfallImage& image) {
  const std::shared_ptr<fw::TextureBackend>& backend = fw::context().textures;
  // Without a texture backend nothing is uploaded, and the caller draws only the ground colour if
  // it has no texture.
  if (!backend) return;
  const fw::RgbaImage rgba{image.width, image.height, image.pixels};
  if (texture.texture && texture.width == image.width && texture.height == image.height) {
    backend->update(static_cast<ImTextureID>(texture.texture.get()), rgba);
    return;
  }
  // First picture or a changed size: a new texture replaces the kept one, and its size is recorded
  // for the comparison on the next call.
  texture.texture = fw::make_shared_texture(backend, rgba, true);
  texture.width = image.width;
  texture.height = image.height;
}

}  // namespace

void centred_label(std::string_view text) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  // Half of the free space on each side: a label 100 wide in a space of 300 starts 100 in. Text
  // larger than the space starts at the cursor instead of before it.
  ImGui::SetCursorScreenPos({pos.x + std::max((avail.x - size.x) * 0.5f, 0.0f),
                             pos.y + std::max((avail.y - size.y) * 0.5f, 0.0f)});
  // The end pointer is passed because a string_view need not end with a zero.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// Finds the comb's fundamental in the spectrum at the cursor, then plots the curve with its
// harmonics. The returned body carries a text only when the cursor has no spectrum; it is empty
// when the plot was drawn.
EngineSpeedBody spectrum_view(const AudioPcm& pcm, const AnalyseurConfig& config, double cursor_s) {
  const std::optional<DbSpectrum> spectrum = sound_spectrum_db(pcm, cursor_s, config.nfft);
  if (!spectrum) {
    const std::string text = translate("Hors de la piste son.", "Outside the sound track.");
    centred_label(text);
    return {text};
  }
  const double bw = spectrum_bin_width(pcm.rate, config.nfft);
  const FrequencyGrid grid = frequency_grid(config.pics_min, config.pics_max);
  // When the comb finds no fundamental, the low end of the band stands in, so the reading and the
  // markers still have a frequency to work with.
  const double f0 =
      comb_fundamental(harmonic_comb(*spectrum, bw, grid), grid).value_or(config.pics_min);
  ImGui::TextUnformatted(comb_reading_text(comb_reading(f0, config.cylindres, bw)).c_str());

  // Taken after the reading line, so the plot fills what is left below it.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  fw::plot::PlotSetup setup;
  setup.rect = ImRect(pos, pos + ImVec2{std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)});
  setup.x_title = "Hz";
  setup.y_title = "dB";
  fw::plot::Plot plot("analyseur_spectre", setup);
  // The top is fixed at 0 dB and the range extends downwards: a setting of 80 shows -80 to 0 dB.
  plot.set_bounds({{config.pics_min, config.pics_max}, {-config.plage_db, 0.0}});
  const fw::Palette& palette = fw::current_palette();
  const fw::Color line = palette.slot(static_cast<fw::Slot>(42));
  const fw::Color dots = palette.slot(static_cast<fw::Slot>(47));
  plot.line("spectre",
            plot_points(spectrum_points(*spectrum, bw, config.pics_min, config.pics_max)),
            {line, 1.5f});
  // The marker's height is read from the same spectrum as the curve, at the fundamental's
  // frequency.
  const fw::plot::Point fundamental{f0, spectrum_level_at(*spectrum, f0, bw)};
  plot.markers("fondamental", std::span(&fundamental, 1),
               {fw::plot::MarkerShape::Circle, 5.0f, true, dots});
  plot.markers("harmoniques", plot_points(harmonic_points(*spectrum, f0, bw, config.pics_max)),
               {fw::plot::MarkerShape::Circle, 3.0f, true, fw::scaled(dots, 0.6f)});
  plot.end();
  // The plot was placed by an explicit rectangle; this advances the ImGui layout by the same size.
  ImGui::Dummy(setup.rect.GetSize());
  return {};
}

void rainfall_view(EngineSpeedAnalyser& analyser, const AudioPcm& pcm,
                   const AnalyseurConfig& config, KeptTexture& texture, double cursor_s) {
  // The analyser's rainfall state is passed in by reference and lives on between calls; the
  // picture, track and frequency edges used below all come from this one frame.
  const RainfallFrame frame = rainfall_frame(analyser.rainfall, pcm, config, cursor_s);
  upload(texture, frame.image);

  const ImRect area = claim_remaining_space();
  // Leaves 38 pixels on the left for the time labels and 16 below for the frequency labels.
  const ImRect image{{area.Min.x + 38.0f, area.Min.y}, {area.Max.x, area.Max.y - 16.0f}};
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImU32 ground =
      IM_COL32(kRainfallGround[0], kRainfallGround[1], kRainfallGround[2], kRainfallGround[3]);
  // Painted first, so the area has its ground colour even without a texture.
  painter->AddRectFilled(image.Min, image.Max, ground);
  if (texture.texture) {
    painter->AddImage(static_cast<ImTextureID>(texture.texture.get()), image.Min, image.Max);
  }

  const fw::Palette& palette = fw::current_palette();
  const ImU32 dot = fw::to_im_u32(palette.slot(static_cast<fw::Slot>(47)));
  const float w = image.GetWidth();
  const float h = image.GetHeight();
  const float radius = rainfall_dot_radius(h);
  for (const RainfallDot& d : rainfall_dots(frame.track, frame.edges)) {
    // `x` is a fraction of the width, and the column index counts rows down the picture; the added
    // half centres the dot in its row. With a width of 400 and rows 4 pixels high, x = 0.25 in
    // column 0 lands 100 right and 2 down.
    painter->AddCircleFilled(
        {image.Min.x + static_cast<float>(d.x) * w,
         image.Min.y + (static_cast<float>(d.column) + 0.5f) * h / kRainfallColumns},
        radius, dot);
  }

  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const std::array<std::string, 5> freqs = rainfall_frequency_labels(frame.edges);
  for (int i = 0; i < 5; ++i) {
    if (freqs[i].empty()) continue;
    // The outer labels align inwards so they do not stick out past the picture; the three between
    // are centred on their quarter points.
    const fw::Align x = i == 0 ? fw::Align::Min : i == 4 ? fw::Align::Max : fw::Align::Center;
    fw::paint_localized_text(painter, {image.Min.x + i * w / 4.0f, image.Max.y + 2.0f},
                             {x, fw::Align::Min}, freqs[i], kLabelFont, text);
  }
  const std::array<std::string, 3> times = rainfall_time_labels(config.duree_s);
  for (int i = 0; i < 3; ++i) {
    // Top, middle and bottom of the picture, right-aligned to end 4 pixels before its left edge.
    fw::paint_localized_text(painter, {image.Min.x - 4.0f, image.Min.y + i * h / 2.0f},
                             {fw::Align::Max, fw::Align::Center}, times[i], kLabelFont, text);
  }
}

}  // namespace vexo
