/*
 * Runs the engine-speed estimate one frame at a time. Each frame compares a key of the inputs with
 * the last one computed, requests a computation once a changed key has settled, and steps the job
 * while it is not idle. A finished track is stored in session time, and the channel is built from
 * it by queueing changes for the session. The stored track outlives the job, so a deleted channel
 * or a new cylinder count needs no new sound analysis. The functions share the estimate's keys,
 * track and flags in the attached media.
 */
#include "session/video/engine_speed_frame.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "i18n/i18n.h"
#include "video_model/video_clocks.h"
#include "video_model/video_window_update.h"

namespace vexo {

namespace {

using std::chrono::milliseconds;

constexpr std::string_view kRpmChannel = "RPM_VIDEO";

// Channels earlier ways of reading the sound left in session files; the estimate replaces
// them.
constexpr std::array<std::string_view, 10> kFormerSoundChannels = {
    "son_pic_hz",    "son_pic_bas_hz",  "son_pic_haut_hz",       "son_pic_suivi_hz",
    "rpm_sound",     "son_freq_max_hz", "son_freq_max_plage_hz", "son_freq_continu_hz",
    "regime_estime", "regime_estime_2"};

// A request not yet started already counts as busy, so the frame steps it and holds back the
// channel's installation.
bool job_idle(const EngineSpeedAnalyser& analyser) {
  return std::holds_alternative<FreqIdle>(analyser.job);
}

bool has_rpm_channel(const Dataset& ds) {
  return find_channel_exact(ds, kRpmChannel).has_value();
}

// Looks at computed channels alone, so that a channel of the same name read from a file is never
// queued for removal.
bool has_computed_channel(const Dataset& ds, std::string_view name) {
  return std::any_of(ds.channels.begin(), ds.channels.end(),
                     [&](const Channel& ch) { return ch.is_virtual && ch.name == name; });
}

// Makes this key the current one and requests its computation. Clearing the failure flag gives the
// new inputs their own try.
void commit_key(EngineSpeedEstimate& est, EngineSpeedAnalyser& analyser, std::string key) {
  est.pending_key.reset();
  est.last_key = std::move(key);
  est.failed = false;
  // A superseded computation is dropped with its job, which stops it at its next step.
  analyser.job = FreqRequested{};
}

class RepaintAsk {
 public:
  // Keeps the shortest delay asked for: 400 ms, then 100 ms, gives 100 ms.
  void after(milliseconds delay) { delay_ = delay_ ? std::min(*delay_, delay) : delay; }
  std::optional<milliseconds> delay() const { return delay_; }

 private:
  std::optional<milliseconds> delay_;
};

// Forgets the keys as well as the track, so that switching the estimate on again computes at once,
// as for a first key. It runs on each frame while the estimate is off, and so must bear
// repetition.
void estimate_off(LoadedSession& loaded, AttachedMedia& media) {
  if (loaded.session && has_computed_channel(*loaded.session, kRpmChannel))
    loaded.channel_changes.add(RemoveComputedChannel{std::string(kRpmChannel)});
  EngineSpeedEstimate& est = media.engine_speed_estimate;
  est.last_key.reset();
  est.pending_key.reset();
  est.track.reset();
  // Nobody waits for the computation under way any more.
  media.engine_speed.job = FreqIdle{};
}

// Decides whether a computation is due; the caller has checked that a session is loaded. Example:
// key A is current and B appears at 0 ms, so B becomes pending. At 150 ms B is unchanged and a
// repaint is asked for in 250 ms; at 400 ms B is committed.
void settle_request(const LoadedSession& loaded, AttachedMedia& media,
                    const AnalyseurConfig& config, const std::filesystem::path& video,
                    std::chrono::steady_clock::time_point now, RepaintAsk& repaint) {
  EngineSpeedEstimate& est = media.engine_speed_estimate;
  EngineSpeedAnalyser& analyser = media.engine_speed;
  const Dataset& session = *loaded.session;
  std::string key = engine_speed_request_key(video, session.source, config);
  if (key == est.last_key) {
    // Going back to the current inputs before the delay is over cancels the pending change.
    est.pending_key.reset();
    // The channel was deleted with nothing to rebuild it from: compute it again.
    if (!has_rpm_channel(session) && !est.track && !est.failed && job_idle(analyser))
      analyser.job = FreqRequested{};
    return;
  }
  if (key == est.pending_key) {
    const auto waited = std::chrono::duration_cast<milliseconds>(now - est.pending_since);
    if (waited >= kEngineSpeedSettle) {
      commit_key(est, analyser, std::move(key));
    } else {
      repaint.after(std::max(milliseconds(1), kEngineSpeedSettle - waited));
    }
    return;
  }
  if (!est.last_key) {
    commit_key(est, analyser, std::move(key));  // the first key waits for nothing
    return;
  }
  // A third key arriving during the wait replaces the pending one and restarts the delay, so
  // dragging a setting does not start a computation at each value.
  est.pending_key = std::move(key);
  est.pending_since = now;
  repaint.after(kEngineSpeedSettle);
}

std::string progress_text(const EngineSpeedAnalyser& analyser) {
  if (const auto* ex = std::get_if<SoundExtracting>(&analyser.sound)) {
    return fmt::format(fmt::runtime(translate("Estimation du régime : lecture de la bande son… "
                                              "{:.0f} %",
                                              "Engine speed estimate: reading the sound track… "
                                              "{:.0f}%")),
                       static_cast<double>(ex->progress) * 100.0);
  }
  return std::string(
      translate("Estimation du régime : calcul…", "Engine speed estimate: computing…"));
}

// Stores a finished track and marks the channel as not installed, so that it is rebuilt even when
// the cylinder count is unchanged.
void take_track(const LoadedSession& loaded, AttachedMedia& media, StatusLine& status,
                SoundFreqTrack&& track) {
  if (!media.video || !loaded.session) return;  // its video or session is gone
  const VideoWindow& video = *media.video;
  const Dataset& session = *loaded.session;
  EngineSpeedTrack stored;
  stored.times_s.reserve(track.times_s.size());
  // Times are converted once, with the video's alignment at this moment; later rebuilds reuse
  // them.
  for (const double t : track.times_s) stored.times_s.push_back(session_time_of(video, session, t));
  stored.freq_hz.assign(track.freq_hz.begin(), track.freq_hz.end());
  EngineSpeedEstimate& est = media.engine_speed_estimate;
  est.track = std::move(stored);
  est.installed = false;
  // Removes the progress text, which would otherwise stay after the work is done.
  status.status_note.reset();
}

// Asks for "RPM_VIDEO" built or refreshed from the stored track: nothing while it stands as
// built for the current cylinder count.
void install_sound_rpm_channel(LoadedSession& loaded, EngineSpeedEstimate& est,
                               const AnalyseurConfig& config) {
  if (!config.estimer_regime || !est.track || !loaded.session) return;
  const Dataset& ds = *loaded.session;
  // The flag alone is not enough: if the channel has been deleted since, it is built again from
  // the track.
  if (est.installed && est.installed_cylinders == config.cylindres && has_rpm_channel(ds)) return;

  ChannelChanges& changes = loaded.channel_changes;
  for (const std::string_view name : kFormerSoundChannels) {
    if (has_computed_channel(ds, name)) changes.add(RemoveComputedChannel{std::string(name)});
  }
  // A four-stroke engine fires each cylinder once every two turns.
  const double cylinders = config.cylindres == 0 ? 1.0 : static_cast<double>(config.cylindres);
  const EngineSpeedTrack& track = *est.track;
  Samples rpm(track.freq_hz.size());
  // The frequency is the cylinders' firing rate, rpm / 60 × cylinders / 2, hence rpm = 120 f /
  // cylinders: 100 Hz with 4 cylinders gives 3000. A count of 0 is taken as 1.
  std::transform(track.freq_hz.begin(), track.freq_hz.end(), rpm.begin(),
                 [cylinders](double f) { return f * 120.0 / cylinders; });
  // The times are copied because the stored track must survive for the next rebuild.
  changes.add(StoreComputedChannel{std::string(kRpmChannel), std::move(rpm),
                                   SharedTime(Samples(track.times_s)), "tr/min"});
  est.installed = true;
  est.installed_cylinders = config.cylindres;
}

}  // namespace

// The cylinder count is left out on purpose: it only scales the result, so changing it rebuilds
// the channel without analysing the sound again. Any new setting that affects the analysis must be
// added here, or changing it would not start a computation.
std::string engine_speed_request_key(const std::filesystem::path& video,
                                     const std::string& session_source,
                                     const AnalyseurConfig& config) {
  return fmt::format("{}|{}|{}|{}|{}|{}", video.string(), session_source, config.nfft,
                     config.pics_min, config.pics_max, config.saut_max_pct);
}

std::optional<milliseconds> engine_speed_frame_step(LoadedSession& loaded, AttachedMedia& media,
                                                    StatusLine& status,
                                                    const AnalyseurConfig& config,
                                                    const EngineSpeedFrameInputs& in) {
  RepaintAsk repaint;
  std::optional<std::filesystem::path> video;
  if (media.video) video = resolve_playback_path(*media.video);

  // The estimator window shows the sound of the video the frame plays: its extraction is
  // started and followed here, never by the window's drawing.
  if (config.open) ensure_sound_pcm(media.engine_speed, video);

  if (!config.estimer_regime) {
    estimate_off(loaded, media);
  } else if (video && loaded.session) {
    settle_request(loaded, media, config, *video, in.now, repaint);
  }

  // Read after the request step, so a key committed in this frame is stepped at once.
  EngineSpeedAnalyser& analyser = media.engine_speed;
  if (!job_idle(analyser)) {
    AnalysisNews news = in.step(analyser, config, video);
    if (std::holds_alternative<std::monostate>(news)) {
      // Rewritten at each poll, which replaces whatever note was there.
      status.status_note = StatusNote{progress_text(analyser), false};
      repaint.after(kEngineSpeedPoll);
    } else if (auto* error = std::get_if<AnalysisError>(&news)) {
      status.status_note.reset();
      // Keeps settle_request from asking again on each frame for inputs that have just failed; a
      // new key lifts it.
      media.engine_speed_estimate.failed = true;
      status.error_text = fmt::format(fmt::runtime(translate("Analyse du son impossible : {}",
                                                             "Sound analysis impossible: {}")),
                                      error->text);
    } else {
      // The track is moved out, but the variant still holds the same alternative, so the test
      // below stays valid.
      take_track(loaded, media, status, std::get<SoundFreqTrack>(std::move(news)));
    }
    // The status line and the channel list were drawn before this step, and no job wakes
    // the frame: without one more frame they would show "computing…" until the next input.
    if (!std::holds_alternative<std::monostate>(news)) repaint.after(milliseconds(0));
  }
  // While a newer computation is pending, the channel is not rebuilt from the older track.
  if (job_idle(analyser)) install_sound_rpm_channel(loaded, media.engine_speed_estimate, config);
  return repaint.delay();
}

}  // namespace vexo
