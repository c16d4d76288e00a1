#include "video_model/video_sidecar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "i18n/i18n.h"
#include "json/json_reader.h"
#include "json/json_record.h"
#include "json/json_writer.h"

namespace vexo {

namespace {

// Far beyond any list of views; a larger file is not ours.
constexpr std::size_t kSidecarLimitBytes = 1 << 20;

// A null stands for a value that was not finite when written: it reads back as NaN, and the
// clamping of `apply_video_sidecar` then gives the default, rather than the whole file
// being lost to one odd direction.
using SidecarAngle = json::NullAsNan<json::F32>;

template <class Self>
auto regard_table(Self& v) {
  return json::table(json::required<SidecarAngle>("lacet", v.lacet),
                     json::required<SidecarAngle>("tangage", v.tangage),
                     json::required<SidecarAngle>("champ", v.champ));
}

void write_regard(json::Writer& w, const Regard& v) {
  json::write_record(w, regard_table(v));
}

Result<Regard> read_regard(json::Reader& r) {
  return json::read_with<Regard>(r, "struct Regard", regard_table<Regard>);
}

template <class Self>
auto angles_table(Self& v) {
  using Vues = json::List<json::Codec<read_regard, write_regard>>;
  return json::table(json::with_default<Vues>("vues", v.vues),
                     json::with_default<SidecarAngle>("montage_deg", v.montage_deg));
}

float sidecar_yaw(float lacet) {
  return std::isfinite(lacet) ? lacet : 0.0f;
}

float sidecar_pitch(float tangage) {
  return std::isfinite(tangage) ? std::clamp(tangage, -90.0f, 90.0f) : 0.0f;
}

float sidecar_fov(float champ) {
  return std::isfinite(champ) && champ > 0 ? std::clamp(champ, 30.0f, 140.0f) : 100.0f;
}

}  // namespace

std::filesystem::path video_sidecar_path(const std::filesystem::path& video) {
  std::filesystem::path sidecar = video;
  sidecar += ".vexoviewer.json";
  return sidecar;
}

std::optional<Angles> read_video_sidecar(const std::filesystem::path& video) {
  auto bytes = read_file_bytes_at_most(video_sidecar_path(video), kSidecarLimitBytes);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto angles = json::read_document(text, [](json::Reader& r) {
    return json::read_with<Angles>(r, "struct Angles", angles_table<Angles>);
  });
  if (!angles) return std::nullopt;
  return std::move(angles).value();
}

Result<void> write_video_sidecar(const std::filesystem::path& video, const Angles& angles) {
  const std::filesystem::path sidecar = video_sidecar_path(video);
  // The replacement would take the link's place and leave the file it pointed to stale;
  // a link beside a video is nothing this program made, so it is left alone.
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(sidecar, ec))) {
    return Err(std::string(translate("le fichier des angles est un lien symbolique",
                                     "the angles file is a symbolic link")));
  }
  std::string text;
  json::Writer w(text, json::Form::Pretty);
  json::write_record(w, angles_table(angles));
  return write_file_atomic(sidecar, text);
}

void apply_video_sidecar(VideoWindow& window) {
  window.pending_angles.reset();
  if (!window.spherical) {
    window.saved_angles.reset();
    return;
  }
  const std::optional<Angles> angles = read_video_sidecar(window.path);
  if (angles && !angles->vues.empty()) {
    window.views.clear();
    window.next_view_id = 0;
    for (const Regard& regard : angles->vues) {
      VideoView& view = add_video_view(window);
      view.yaw = sidecar_yaw(regard.lacet);
      view.pitch = sidecar_pitch(regard.tangage);
      view.fov = sidecar_fov(regard.champ);
    }
    if (std::isfinite(angles->montage_deg)) window.settings.mount_deg = angles->montage_deg;
  }
  window.saved_angles = angles_snapshot(window);
}

AnglesSnapshot angles_snapshot(const VideoWindow& window) {
  AnglesSnapshot snapshot;
  snapshot.views.reserve(window.views.size());
  for (const VideoView& view : window.views)
    snapshot.views.push_back({view.yaw, view.pitch, view.fov});
  snapshot.mount_deg = video_mount_deg(window.settings);
  return snapshot;
}

Angles angles_of(const AnglesSnapshot& snapshot) {
  Angles angles;
  angles.vues.reserve(snapshot.views.size());
  for (const AnglesSnapshot::Look& look : snapshot.views)
    angles.vues.push_back({look.yaw, look.pitch, look.fov});
  angles.montage_deg = snapshot.mount_deg;
  return angles;
}

}  // namespace vexo
