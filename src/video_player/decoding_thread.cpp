/*
 * Decodes for one player, from its first queued command to the end of its thread. The trial of the
 * backends and the serving loop both build their frame sets through poll_decoder, whose
 * half-filled slots live in the DecoderSet between polls. The current position is replaced whole
 * by each seek, and its generation tags the sets sent, so pictures from before a seek can be told
 * from later ones. Outcomes go to the shared status under its mutex, usually followed by a
 * repaint. Clock, sleep and decoder start come in as services.
 */
#include "video_player/decoding_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "i18n/i18n.h"
#include "video_player/decoder_candidates.h"
#include "video_player/remembered_acceleration.h"

namespace vexo {

using kelo::video::backend_label;
using kelo::video::Nv12Frame;
using kelo::video::SharedDecoderStatus;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kFirstFramePoll{5};
// While serving, these three pauses bound how long a seek sits unread between two rounds of the
// loop.
constexpr milliseconds kChannelFullWait{3};
constexpr milliseconds kDecoderRunningWait{2};
constexpr milliseconds kStreamEndedWait{30};
constexpr std::uint8_t kRestartFallback = 6;  // ffmpeg on the processor

// Where the player last asked decoding to start.
struct DecodePosition {
  std::vector<bool> track_mask;
  double time_s = 0;
  std::uint64_t generation = 0;
};

void take_seek(DecodePosition& position, Seek seek) {
  position.track_mask = std::move(seek.track_mask);
  position.time_s = seek.time_s;
  position.generation = seek.generation;
}

// Returns a reference into the variant, as finished_of does, so that callers change the decoder
// itself and not a copy.
BoundedReceiver<Nv12Frame>& frames_of(TrackDecoder& decoder) {
  return std::visit([](auto& d) -> BoundedReceiver<Nv12Frame>& { return d.frames; }, decoder);
}
bool& finished_of(TrackDecoder& decoder) {
  return std::visit([](auto& d) -> bool& { return d.finished; }, decoder);
}

// An empty set counts as finished, so a start that yields no decoders ends the first wait at once
// instead of running to the limit.
bool all_finished(DecoderSet& set) {
  return std::all_of(set.decoders.begin(), set.decoders.end(),
                     [](TrackDecoder& d) { return finished_of(d); });
}

std::string attempt_text(std::uint8_t backend, std::string_view reason) {
  return fmt::format("{} : {}", backend_label(backend), reason);
}

// Ends the thread with the user's "cannot decode" text, naming the last attempt.
void report_no_backend(SharedDecoderStatus& status, const std::optional<std::string>& last) {
  std::string text =
      last ? fmt::format(fmt::runtime(translate("Décodage impossible. Dernier essai — {}",
                                                "Cannot decode. Last attempt — {}")),
                         *last)
           : std::string(translate("Décodage impossible.", "Cannot decode."));
  set_status_error(status, std::move(text));
}

// The backend a seek restarts: the candidate the status names, looked up again so that the
// label shown and the backend used never disagree.
std::uint8_t restart_backend(SharedDecoderStatus& status, const std::vector<std::uint8_t>& ids) {
  std::optional<std::string> label;
  {
    // The label is copied out so that the lock is not held during the lookup.
    const std::lock_guard lock(status.mutex);
    label = status.status.backend_label;
  }
  if (!label) return kRestartFallback;
  for (std::uint8_t id : ids) {
    if (backend_label(id) == *label) return id;
  }
  return kRestartFallback;
}

struct FirstFrames {
  DecoderSet decoder;
  std::uint8_t backend = 0;
  std::vector<Nv12Frame> frames;
};
struct NoBackend {
  std::optional<std::string> last_failure;
};
struct Stopped {};
using Trial = std::variant<FirstFrames, NoBackend, Stopped>;

struct Abandoned {
  std::string reason;  // the next candidate is tried
};
using FirstWait = std::variant<std::vector<Nv12Frame>, Abandoned, NoBackend, Stopped>;

// Polls a started backend until its first frame set, a failure or the limit.
FirstWait wait_first_frames(DecoderSet& decoder, const DecodingThreadServices& services,
                            const DecodePosition& position, const std::stop_token& stop) {
  // The limit starts anew for each candidate: with the default of 20 s, four backends that start
  // but stay silent take about 80 s before the failure is shown.
  const auto deadline = services.now() + services.first_frame_limit;
  while (!stop.stop_requested()) {
    if (services.now() >= deadline) {
      return Abandoned{translate("aucune image en 20 s", "no frame within 20 s")};
    }
    DecoderPoll polled = poll_decoder(decoder, services.end_reason);
    if (auto* failed = std::get_if<DecoderFailed>(&polled))
      return Abandoned{std::move(failed->text)};
    if (auto* frames = std::get_if<std::vector<Nv12Frame>>(&polled)) return std::move(*frames);
    // Must follow the poll, which is what sets the finished flags.
    if (all_finished(decoder)) {
      // The video has no picture at that time: another backend would find none either.
      return NoBackend{localize_numbers(
          fmt::format(fmt::runtime(translate("Aucune image à {:.1f} s.", "No frame at {:.1f} s.")),
                      position.time_s))};
    }
    services.sleep(kFirstFramePoll);
  }
  return Stopped{};
}

// Each candidate in turn, at the same position, until one delivers a frame set.
Trial try_candidates(const DecodingThreadInputs& inputs, const DecodingThreadServices& services,
                     const std::vector<std::uint8_t>& candidates, const DecodePosition& position,
                     const std::stop_token& stop) {
  std::optional<std::string> last_failure;
  for (std::uint8_t backend : candidates) {
    auto started = services.start(inputs.config, backend, position.time_s, position.track_mask);
    if (!started) {
      last_failure = attempt_text(backend, started.error());
      continue;
    }
    DecoderSet decoder = std::move(started).value();
    FirstWait waited = wait_first_frames(decoder, services, position, stop);
    if (auto* frames = std::get_if<std::vector<Nv12Frame>>(&waited)) {
      // The running decoder moves out along with its first frames, so serving continues it rather
      // than starting the backend a second time.
      return FirstFrames{std::move(decoder), backend, std::move(*frames)};
    }
    if (auto* abandoned = std::get_if<Abandoned>(&waited)) {
      last_failure = attempt_text(backend, abandoned->reason);
      continue;  // the decoder is released here
    }
    // The remaining candidates are skipped, and this reason replaces any failure noted for an
    // earlier one.
    if (auto* none = std::get_if<NoBackend>(&waited)) return std::move(*none);
    return Stopped{};
  }
  return NoBackend{std::move(last_failure)};
}

// One slot per decoder, kept across polls so that a picture taken early can wait for the other
// track's.
void size_slots(DecoderSet& set) {
  if (set.pending.size() < set.decoders.size()) set.pending.resize(set.decoders.size());
}

}  // namespace

// [SECTION] Frame assembly

DecoderPoll poll_decoder(DecoderSet& set, const DecoderEndReason& end_reason) {
  size_slots(set);
  for (std::size_t i = 0; i < set.decoders.size(); ++i) {
    // A decoder with a full slot is not read again, so a faster track cannot run ahead: its next
    // picture stays in its channel until the set is taken.
    if (set.pending[i]) continue;
    TrackDecoder& decoder = set.decoders[i];
    auto got = frames_of(decoder).try_receive();
    if (got.value) {
      set.pending[i] = std::move(got.value);
    } else if (got.closed) {
      finished_of(decoder) = true;
      // An empty reason counts like none: the track simply ended, and the loop goes on to the
      // other decoders.
      if (auto reason = end_reason(decoder); reason && !reason->empty()) {
        return DecoderFailed{std::move(*reason)};
      }
    }
  }
  // The empty check is needed because all_of is true over no slots, and taken.front() below would
  // then read an empty vector.
  if (set.decoders.empty() || !std::all_of(set.pending.begin(), set.pending.end(),
                                           [](const auto& p) { return p.has_value(); })) {
    return std::monostate{};
  }
  std::vector<Nv12Frame> taken;
  taken.reserve(set.pending.size());
  for (auto& slot : set.pending) {
    taken.push_back(std::move(*slot));
    // Moving the value out leaves the optional engaged; without the reset the next poll would take
    // the slot for a full one.
    slot.reset();
  }
  std::vector<Nv12Frame> frames(set.track_count);
  // The time and index are read before the pictures move out of `taken`. With track_count 2 and
  // track_positions {1}, the one picture lands in frames[1] and frames[0] stays a placeholder.
  for (Nv12Frame& placeholder : frames) {
    placeholder.time_s = taken.front().time_s;
    placeholder.index = taken.front().index;
  }
  // A picture without a place among the tracks is dropped.
  for (std::size_t k = 0; k < taken.size() && k < set.track_positions.size(); ++k) {
    const std::size_t position = set.track_positions[k];
    if (position < frames.size()) frames[position] = std::move(taken[k]);
  }
  return frames;
}

void set_status_error(SharedDecoderStatus& status, std::string text) {
  const std::lock_guard lock(status.mutex);
  status.status.error = std::move(text);
}

// [SECTION] The thread

void decoding_thread_main(DecodingThreadInputs inputs, const std::stop_token& stop) {
  decoding_thread_main(std::move(inputs), DecodingThreadServices{}, stop);
}

void decoding_thread_main(DecodingThreadInputs inputs, const DecodingThreadServices& services,
                          const std::stop_token& stop) {
  AccelerationStore& acceleration =
      services.acceleration ? *services.acceleration : process_acceleration_store();
  SharedDecoderStatus& status = *inputs.status;
  const auto repaint = [&] {
    if (inputs.repaint) inputs.repaint();
  };

  // 1. The commands sent before the thread ran: the last seek counts, a Stop ends it.
  DecodePosition position{std::vector<bool>(inputs.config.tracks.size(), true), inputs.start_s, 0};
  // Drains what is queued without waiting: with seeks to 3 s and then 8 s, decoding starts at 8 s.
  // A closed channel is not noticed here but in the serving loop.
  while (auto got = inputs.commands.try_receive().value) {
    if (std::holds_alternative<Stop>(*got)) return;
    take_seek(position, std::get<Seek>(std::move(*got)));
  }

  // 2. The backends in order, until one delivers.
  const auto candidates_now = [&] {
    return decoder_candidates(inputs.config.scaled, inputs.config.engine,
                              remembered_backends(acceleration));
  };
  // Commands are not read during the trial: a Stop sent meanwhile is seen only once serving
  // begins, while a request on the stop token ends the wait at its next round.
  Trial trial = try_candidates(inputs, services, candidates_now(), position, stop);
  // A requested stop is no failure, so no error is written and no repaint is asked for.
  if (std::holds_alternative<Stopped>(trial)) return;
  if (auto* none = std::get_if<NoBackend>(&trial)) {
    report_no_backend(status, none->last_failure);
    repaint();
    return;
  }
  auto& first = std::get<FirstFrames>(trial);
  {
    // The three fields change under one lock, so a reader that takes it sees the label, the
    // decoding flag and the cleared error together.
    const std::lock_guard lock(status.mutex);
    status.status.backend_label = std::string(backend_label(first.backend));
    status.status.decoding = true;
    status.status.error.reset();
  }
  // Filed under the engine of the backend that delivered, which is not the configured one when a
  // GStreamer player fell back on ffmpeg.
  acceleration.remember(kelo::video::backend_engine(first.backend), first.backend);
  // Must come after the status update, since the lookup reads the label just written. The choice
  // is made once: later seeks restart this backend and do not go through the candidates again.
  const std::uint8_t backend = restart_backend(status, candidates_now());
  DecoderSet decoder = std::move(first.decoder);
  std::optional<FrameMessage> waiting = FrameMessage{std::move(first.frames), position.generation};

  // 3. Serving: a command first, else the waiting set, else one poll of the decoder.
  while (!stop.stop_requested()) {
    auto command = inputs.commands.try_receive();
    if (command.value) {
      if (std::holds_alternative<Stop>(*command.value)) return;
      // This set belongs to the old position and would otherwise still be sent, under the old
      // generation, after the seek.
      waiting.reset();
      take_seek(position, std::get<Seek>(std::move(*command.value)));
      auto started = services.start(inputs.config, backend, position.time_s, position.track_mask);
      if (!started) {
        set_status_error(status, started.error());
        repaint();
        return;
      }
      // Replacing the whole set also drops its pending slots, so no picture from before the seek
      // is paired with one from after it.
      decoder = std::move(started).value();
      continue;
    }
    if (command.closed) return;
    if (!waiting) {
      DecoderPoll polled = poll_decoder(decoder, services.end_reason);
      if (auto* failed = std::get_if<DecoderFailed>(&polled)) {
        // Once serving, a failure ends the thread; the other candidates are no longer tried.
        set_status_error(status, std::move(failed->text));
        repaint();
        return;
      }
      if (auto* frames = std::get_if<std::vector<Nv12Frame>>(&polled)) {
        waiting = FrameMessage{std::move(*frames), position.generation};
      } else {
        // After the last picture the thread stays alive at a slower pace, 30 ms instead of 2,
        // because a seek can still restart decoding.
        services.sleep(all_finished(decoder) ? kStreamEndedWait : kDecoderRunningWait);
        continue;
      }
    }
    // A full channel leaves the set in `waiting`, to be offered again after the commands have been
    // looked at; a blocking send would hold up seeks.
    switch (inputs.frames.try_send(*waiting)) {
      case TrySend::sent:
        waiting.reset();
        repaint();
        break;
      case TrySend::full:
        services.sleep(kChannelFullWait);
        break;
      case TrySend::closed:
        return;
    }
  }
}

}  // namespace vexo
