/*
 * Loads a splat capture by mapping the file, picking a reader from the extension and copying the
 * chosen splats into a SplatCloud. Both readers work out the thinning first, then push one
 * position, one covariance and one colour per kept splat, so the three arrays stay parallel. They
 * differ in how values are stored: the .splat form holds them ready to use, while the PLY form
 * needs its header parsed for offsets and its values converted. A file cut short during the read
 * is rejected at the end.
 */
#include "splat/splat_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "data/mapped_file.h"
#include "i18n/i18n.h"
#include "splat/splat_covariance.h"

namespace vexo::splat {
namespace {

// A record is three position floats at 0, three scale floats at 12, four colour bytes at 24 and
// four rotation bytes at 28.
constexpr std::size_t kSplatRecordBytes = 32;
// end_header must lie wholly within this many bytes, so a big file without one is refused without
// scanning it all.
constexpr std::size_t kHeaderSearchBytes = 65536;

float float_at(const char* p) {
  float v;
  // Copying the bytes avoids an unaligned read: a PLY body starts wherever its header ends, at no
  // particular multiple of four.
  std::memcpy(&v, p, sizeof v);  // little-endian hosts only, as the formats are
  return v;
}

// Clamps before truncating; NaN gives 0.
std::uint8_t byte_of(float v) {
  // Written as a negation because each comparison with NaN is false; "v <= 0" would let NaN reach
  // the cast, where the result is undefined.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// NaN fails both comparisons and gives 0.
float clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Every k-th splat from the first, so that at most max_splats remain.
struct Thinning {
  std::uint64_t step = 1;
  std::uint64_t kept = 0;
};

// The step is n / max_splats rounded up. Ten splats with a limit of 4 give step 3 and keep 0, 3, 6
// and 9; a limit of 5 gives step 2 and keeps five.
Thinning thinning_for(std::uint64_t n, std::uint64_t max_splats) {
  Thinning t;
  // Adding the remainder test to the quotient rounds up without the overflow that n + max_splats -
  // 1 could have.
  if (max_splats != 0) t.step = std::max<std::uint64_t>(1, n / max_splats + (n % max_splats != 0));
  // Zero is handled apart because n - 1 would wrap round.
  t.kept = n == 0 ? 0 : (n - 1) / t.step + 1;
  return t;
}

SplatCloud cloud_for(const std::filesystem::path& path, std::uint64_t n, std::uint64_t kept) {
  SplatCloud cloud;
  cloud.path = path;
  // Holds the count before thinning, so it can exceed the size of the arrays.
  cloud.source_count = n;
  cloud.positions.reserve(kept);
  cloud.covariances.reserve(kept);
  cloud.colours.reserve(kept);
  return cloud;
}

Result<SplatCloud> read_dot_splat(std::string_view bytes, const std::filesystem::path& path,
                                  std::uint64_t max_splats) {
  // With no header to check, the size is the only test of the format; an empty file is refused
  // too.
  if (bytes.empty() || bytes.size() % kSplatRecordBytes != 0)
    return Err(translate("Fichier .splat invalide (taille non multiple de 32).",
                         "Invalid .splat file (size not a multiple of 32)."));
  const std::uint64_t n = bytes.size() / kSplatRecordBytes;
  const Thinning thin = thinning_for(n, max_splats);
  SplatCloud cloud = cloud_for(path, n, thin.kept);
  for (std::uint64_t i = 0; i < n; i += thin.step) {
    const char* rec = bytes.data() + i * kSplatRecordBytes;
    // Unsigned bytes matter below: a plain char may be signed and turn values above 127 negative.
    const auto* u = reinterpret_cast<const unsigned char*>(rec);
    cloud.positions.push_back({float_at(rec), float_at(rec + 4), float_at(rec + 8)});
    const std::array<float, 3> scale{float_at(rec + 12), float_at(rec + 16), float_at(rec + 20)};
    std::array<float, 4> rotation{};
    // Byte 0 maps to -1, 128 to 0 and 255 to about 0.99. The result is rarely of unit length,
    // which the covariance function corrects.
    for (int c = 0; c < 4; ++c) rotation[c] = (float(u[28 + c]) - 128.0f) / 128.0f;
    cloud.covariances.push_back(covariance_from_scale_rotation(scale, rotation));
    cloud.colours.push_back({u[24], u[25], u[26], u[27]});
  }
  return cloud;
}

// The tokens are views into the line, so they last only as long as the text behind it.
std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Trailing blanks leave start equal to i, and no empty token is added.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Accepts decimal digits with one optional leading plus; a lone "+", any other character or a
// value beyond 64 bits gives nothing.
std::optional<std::uint64_t> count_of(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently and yield a small,
    // plausible count.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Property names stay in file order, because a name's place in the list determines its byte offset
// in a row.
struct VertexLayout {
  std::uint64_t count = 0;
  std::vector<std::string> properties;
};

Result<VertexLayout> vertex_layout(std::string_view header) {
  VertexLayout layout;
  bool in_vertex = false;
  while (!header.empty()) {
    const std::size_t nl = header.find('\n');
    std::string_view line = header.substr(0, nl);
    header.remove_prefix(nl == std::string_view::npos ? header.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto t = tokens_of(line);
    if (t.empty()) continue;
    if (t[0] == "element") {
      // Every element line settles this afresh, so the properties of a following "face" element
      // are not taken for vertex ones.
      in_vertex = t.size() == 3 && t[1] == "vertex";
      if (in_vertex) {
        const auto count = count_of(t[2]);
        if (!count) return Err(translate("PLY : nombre de sommets.", "PLY: vertex count."));
        layout.count = *count;
      }
    } else if (in_vertex && t.size() == 3 && t[0] == "property") {
      // Only float is accepted because offsets and row size both count four bytes per property;
      // another width would shift all that follow it.
      if (t[1] != "float")
        return Err(fmt::format(fmt::runtime(translate("PLY : propriété {} de type {} (float attendu).",
                                                      "PLY: property {} of type {} (float expected).")),
                               t[2], t[1]));
      layout.properties.emplace_back(t[2]);
    }
  }
  return layout;
}

// The byte offsets in a row of the named properties, or nothing when one is missing.
template <std::size_t N>
std::optional<std::array<std::size_t, N>> offsets_of(const std::vector<std::string>& properties,
                                                     const std::array<const char*, N>& names) {
  std::array<std::size_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto it = std::find(properties.begin(), properties.end(), names[i]);
    if (it == properties.end()) return std::nullopt;
    // With x, y, z, f_dc_0 as the list, f_dc_0 has index 3 and so offset 12. Unused properties in
    // between still count.
    out[i] = static_cast<std::size_t>(it - properties.begin()) * 4;
  }
  return out;
}

Result<SplatCloud> read_ply(std::string_view bytes, const std::filesystem::path& path,
                            std::uint64_t max_splats) {
  const std::size_t marker =
      bytes.substr(0, std::min(bytes.size(), kHeaderSearchBytes)).find("end_header");
  if (marker == std::string_view::npos)
    return Err(translate("PLY : en-tête sans end_header.", "PLY: header has no end_header."));
  // This search covers the whole file, as the line's end may fall just past the marker's search
  // range.
  const std::size_t nl = bytes.find('\n', marker);
  if (nl == std::string_view::npos)
    return Err(translate("PLY : en-tête tronqué.", "PLY: truncated header."));
  // Only the header is converted, since its names can appear in error texts. The body is cut from
  // the raw bytes, so a change of length in the conversion cannot move it.
  const std::string header = unicode::to_utf8_lossy(bytes.substr(0, nl + 1));
  const std::string_view body = bytes.substr(nl + 1);
  if (header.rfind("ply", 0) != 0) return Err(translate("Pas un fichier PLY.", "Not a PLY file."));
  if (header.find("format binary_little_endian") == std::string::npos)
    return Err(translate("PLY : seul le binaire little-endian est géré.",
                         "PLY: only little-endian binary is supported."));
  auto layout = vertex_layout(header);
  if (!layout) return std::move(layout).take_error();
  const auto& props = layout->properties;
  const auto pos = offsets_of<3>(props, {"x", "y", "z"});
  if (!pos) return Err(translate("PLY : propriétés x/y/z absentes.", "PLY: x/y/z properties missing."));
  const auto dc = offsets_of<3>(props, {"f_dc_0", "f_dc_1", "f_dc_2"});
  if (!dc)
    return Err(translate("PLY : pas un modèle 3DGS (f_dc_* absents).",
                         "PLY: not a 3DGS model (f_dc_* missing)."));
  const auto shape = offsets_of<4>(props, {"opacity", "scale_0", "scale_1", "scale_2"});
  if (!shape)
    return Err(translate("PLY : opacité/échelles absentes.", "PLY: opacity/scales missing."));
  const auto rot = offsets_of<4>(props, {"rot_0", "rot_1", "rot_2", "rot_3"});
  if (!rot) return Err(translate("PLY : rotation absente.", "PLY: rotation missing."));

  // The count comes from the file: bound it by the body before anything is allocated.
  const std::uint64_t stride = 4 * std::uint64_t(props.size());
  const std::uint64_t n = layout->count;
  // Dividing avoids the overflow that n * stride could have. The divisor is not zero: the lookups
  // above found fourteen distinct names, so a row has at least 56 bytes.
  if (n > body.size() / stride)
    return Err(translate("PLY : données tronquées.", "PLY: truncated data."));

  constexpr float kC0 = 0.28209478f;
  const Thinning thin = thinning_for(n, max_splats);
  SplatCloud cloud = cloud_for(path, n, thin.kept);
  for (std::uint64_t i = 0; i < n; i += thin.step) {
    const char* row = body.data() + i * stride;
    const auto at = [row](std::size_t offset) { return float_at(row + offset); };
    cloud.positions.push_back({at((*pos)[0]), at((*pos)[1]), at((*pos)[2])});
    std::array<std::uint8_t, 4> colour{};
    // A stored 0 gives 0.5, then 127.5, truncated to 127; values outside the range are clamped
    // first.
    for (int c = 0; c < 3; ++c) colour[c] = byte_of(255.0f * clamp01(0.5f + kC0 * at((*dc)[c])));
    // The logistic function maps any stored number into 0 to 1: 0 gives 127, and large positive
    // values approach 255.
    colour[3] = byte_of(255.0f / (1.0f + std::exp(-at((*shape)[0]))));
    cloud.colours.push_back(colour);
    // Scales are stored as logarithms, so a stored 0 means a scale of 1 and the result is not
    // negative.
    const std::array<float, 3> scale{std::exp(at((*shape)[1])), std::exp(at((*shape)[2])),
                                     std::exp(at((*shape)[3]))};
    // rot_0 is passed first, where the covariance function expects w.
    const std::array<float, 4> rotation{at((*rot)[0]), at((*rot)[1]), at((*rot)[2]), at((*rot)[3])};
    cloud.covariances.push_back(covariance_from_scale_rotation(scale, rotation));
  }
  return cloud;
}

}  // namespace

Result<SplatCloud> load_splat_file(const std::filesystem::path& path, std::uint64_t max_splats) {
  const auto open_error = [](std::string_view reason) {
    return Err(fmt::format(fmt::runtime(translate("Ouverture impossible : {}", "Cannot open file: {}")),
                           reason));
  };
  auto file = MappedFile::open(path);
  if (!file) return open_error(file.error());
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // A name without a dot gets an empty extension and ends as an unsupported format.
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // Lowers ASCII letters only, whatever the locale, so "scan.PLY" is read as a PLY.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The text belongs to the mapping, which stays open in this function; the readers copy the
  // values out, so the cloud does not depend on it.
  Result<SplatCloud> cloud =
      extension == "splat" ? read_dot_splat(file->text(), path, max_splats)
      : extension == "ply"
          ? read_ply(file->text(), path, max_splats)
          : Result<SplatCloud>(Err(translate("Format non géré (attendu : .ply 3DGS ou .splat).",
                                             "Unsupported format (expected a 3DGS .ply or a .splat).")));
  // Bytes lost to another program while mapped read as zeros: the cloud is not the file's.
  if (file->cut_short())
    return open_error(translate("fichier raccourci pendant la lecture", "file cut short while read"));
  // Reached only after the check above, so a cut file is reported as such even when the reader
  // failed with an error of its own.
  return cloud;
}

}  // namespace vexo::splat
