/*
 * Takes resolved inputs through the whole mode: it finds the start fix, anchors the local frame
 * there, runs the forward filter into a history, smooths that history backward and turns the
 * states into channels. Both history forms feed the same channel builder, so they differ only in
 * what is kept between the passes.
 */
#include "fusion_mono/mono_core.h"

#include <limits>

#include "fusion_mono/mono_channels.h"
#include "fusion_mono/mono_forward.h"
#include "fusion_mono/mono_history.h"
#include "fusion_mono/mono_stored_history.h"

namespace vexo::fusion {

MonoRun run_mono(const FusionInputs& in, const FusionConfig& config, MonoHistoryForm form) {
  MonoRun run;
  const std::size_t n = in.t.size();
  if (n < 3) return run;
  const std::optional<std::size_t> f = mono_start_sample(in);
  // Three entries are the least the channel builder accepts: n = 10 with f = 8 leaves two, so the
  // run ends with `start` unset.
  if (!f || n - *f < 3) return run;
  const MonoOrigin origin =
      mono_origin((*in.gps.lat)[*f], (*in.gps.lon)[*f],
                  at(in.gps.alt, *f, std::numeric_limits<double>::quiet_NaN()));
  run.start = f;
  std::vector<NominalState> xs;
  if (form == MonoHistoryForm::Slim) {
    SlimHistory history(n - *f);
    run_forward(in, config, *f, origin, history);
    xs = smooth_history(std::move(history), in, *f, config.mono);
  } else {
    StoredHistory history(n - *f);
    run_forward(in, config, *f, origin, history);
    xs = smooth_stored_history(history);
  }
  run.channels = build_mono_channels(xs, origin, in.t, *f, in.imu.wx, config.mono.roll_gyro_only);
  return run;
}

}  // namespace vexo::fusion
