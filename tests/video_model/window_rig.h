#pragma once
// A video window driven frame by frame on a clock the test moves, with an opener that makes
// players around channels the test holds: it feeds them frames and reads the seeks they ask.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "data/dataset.h"
#include "video_model/video_window.h"
#include "video_model/video_window_update.h"

namespace vexo::testing {

// How the next opening ends.
struct OpensPlayer {
  double duration_s = 60.0;
  double frame_rate = 30.0;
  std::size_t tracks = 1;
};
struct FailsWith {
  std::string text;
};
struct EndsWithoutSending {};
using OpeningScript = std::variant<OpensPlayer, FailsWith, EndsWithoutSending>;

struct OpeningCall {
  std::filesystem::path path;
  std::uint32_t decode_cap = 0;
  double start_s = 0.0;
};

// The decoding thread's ends of one opened player.
struct PlayerFeed {
  BoundedSender<FrameMessage> frames_tx;
  Receiver<SeekCommand> commands_rx;

  bool send(double time_s, std::uint64_t generation = 0) {
    FrameMessage msg;
    msg.generation = generation;
    msg.frames.emplace_back().time_s = time_s;
    return frames_tx.try_send(msg) == TrySend::sent;
  }
};

// Shared by the test and the opening threads.
class FakeOpenings {
 public:
  // Every opening of `path` from now on ends so; a player of 60 s at 30 fps by default.
  void script(const std::filesystem::path& path, OpeningScript next) {
    const std::lock_guard lock(mutex_);
    scripts_.insert_or_assign(path, std::move(next));
  }

  // Openings answer only once `gate` is ready, for a test that looks at one under way.
  void hold_until(std::shared_future<void> gate) {
    const std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
  }

  PlayerOpener opener(std::shared_ptr<FakeOpenings> self) {
    return [self](const std::filesystem::path& path, std::uint32_t cap, std::function<void()>,
                  double start_s) { return self->open(path, cap, start_s); };
  }

  // The opening threads call the wake once each.
  std::function<void()> wake(std::shared_ptr<FakeOpenings> self) {
    return [self] {
      const std::lock_guard lock(self->mutex_);
      ++self->wakes_;
      self->woken_.notify_all();
    };
  }

  // A bound for a thread that is already running, not a pause to let time pass.
  bool wait_for_wakes(int count) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::seconds(20), [&] { return wakes_ >= count; });
  }

  std::vector<OpeningCall> calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  // The last player opened on `path`.
  PlayerFeed& feed(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    for (auto it = feeds_.rbegin(); it != feeds_.rend(); ++it)
      if (it->first == path) return it->second;
    throw std::out_of_range("no player opened on " + path.string());
  }
  int wakes() {
    const std::lock_guard lock(mutex_);
    return wakes_;
  }

 private:
  Result<VideoPlayer> open(const std::filesystem::path& path, std::uint32_t cap, double start_s) {
    std::optional<std::shared_future<void>> gate;
    {
      const std::lock_guard lock(mutex_);
      gate = gate_;
    }
    if (gate) gate->wait();
    const std::lock_guard lock(mutex_);
    calls_.push_back({path, cap, start_s});
    const auto scripted = scripts_.find(path);
    const OpeningScript next = scripted != scripts_.end() ? scripted->second : OpensPlayer{};
    if (auto* failure = std::get_if<FailsWith>(&next)) return Err(failure->text);
    if (std::holds_alternative<EndsWithoutSending>(next)) throw std::runtime_error("gone");
    const auto& opens = std::get<OpensPlayer>(next);
    auto [ftx, frx] = make_bounded_channel<FrameMessage>(kFrameChannelCapacity);
    auto [ctx, crx] = make_channel<SeekCommand>();
    feeds_.emplace_back(path, PlayerFeed{std::move(ftx), std::move(crx)});
    return new_video_player(PlayerStart{std::move(frx), std::move(ctx),
                                        std::make_shared<kelo::video::SharedDecoderStatus>(),
                                        opens.tracks, start_s, opens.duration_s, opens.frame_rate},
                            PlayerClock::now());
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::optional<std::shared_future<void>> gate_;
  std::map<std::filesystem::path, OpeningScript> scripts_;
  std::vector<OpeningCall> calls_;
  std::deque<std::pair<std::filesystem::path, PlayerFeed>> feeds_;  // stable addresses
  int wakes_ = 0;
};

// A session whose time base runs from 0 to `end_s` every 0.1 s.
inline Dataset session_until(double end_s, std::optional<double> epoch = std::nullopt) {
  Dataset ds;
  for (int i = 0; i <= static_cast<int>(end_s * 10); ++i) ds.time.push_back(i / 10.0);
  ds.epoch_utc = epoch;
  return ds;
}

struct WindowRig {
  Dataset session = session_until(120.0);
  VideoInstant t0 = VideoClock::now();
  std::shared_ptr<FakeOpenings> openings = std::make_shared<FakeOpenings>();
  VideoWindow window =
      new_video_window(VideoSource{"/videos/lap.mp4", std::nullopt, 0.0, false}, t0);
  double cursor = 0.0;
  SoundStarter start_sound = start_video_sound;

  VideoInstant at(double seconds) const {
    return t0 +
           std::chrono::duration_cast<VideoClock::duration>(std::chrono::duration<double>(seconds));
  }

  VideoUpdateRequests step(double now_s) {
    return update_video_window(window,
                               VideoUpdateInputs{session, at(now_s), openings->wake(openings),
                                                 openings->opener(openings), start_sound},
                               cursor);
  }

  // Steps until the `count` openings started at `now_s` have answered, then takes them.
  void open_at(double now_s, int count = 1) {
    const int before = openings->wakes();
    step(now_s);
    ASSERT_TRUE(openings->wait_for_wakes(before + count));
    step(now_s);
  }
};

}  // namespace vexo::testing
