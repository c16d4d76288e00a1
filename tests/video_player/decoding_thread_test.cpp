// The decoding thread against fake decoders: it runs on the test's thread, and each of its
// waits advances a fake clock and hands control to the case's script, which feeds frames,
// closes decoders and sends commands. Nothing waits for real time.

#include "video_player/decoding_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "i18n/i18n.h"
#include "testing/temp_dir.h"
#include "video_player/remembered_acceleration.h"

namespace vexo {
namespace {

using kelo::video::DecoderConfig;
using kelo::video::DecoderStatus;
using kelo::video::Nv12Frame;
using kelo::video::SharedDecoderStatus;
using kelo::video::SharedText;
using kelo::video::VideoEngine;
using std::chrono::milliseconds;

// The default 4 by 2 size keeps the buffer tiny while still telling a real picture from a
// placeholder, whose width and height are 0.
Nv12Frame frame(std::uint64_t index, double time_s, std::uint32_t w = 4, std::uint32_t h = 2) {
  Nv12Frame f;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(w, h));
  f.index = index;
  f.time_s = time_s;
  f.width = w;
  f.height = h;
  return f;
}

// The feeding ends of one started fake decoder set.
struct Started {
  std::uint8_t backend = 0;
  double time_s = 0;
  std::vector<bool> mask;
  // Indexed by decoder, not by track of the video: with the mask {false, true}, entry 0 feeds
  // track 1. An entry is emptied by `end`, and that closes the channel for the decoding side.
  std::vector<std::optional<BoundedSender<Nv12Frame>>> tracks;  // per decoded track
  std::vector<std::shared_ptr<SharedText>> stderr_texts;

  // The track must not have ended, because its sender is dereferenced here. A full or closed
  // channel fails the test, but the assertion returns only from this function, so the script
  // calling it goes on.
  void feed(std::size_t track, std::uint64_t index, double time_s) {
    Nv12Frame f = frame(index, time_s);
    ASSERT_EQ(tracks.at(track)->try_send(f), TrySend::sent);
  }
  void feed_all(std::uint64_t index, double time_s) {
    for (std::size_t t = 0; t < tracks.size(); ++t) feed(t, index, time_s);
  }
  // The decoder's frames close, after `stderr` was written.
  void end(std::size_t track, const std::string& stderr_text = "") {
    // The text goes in before the sender is dropped, so whoever sees the channel closed already
    // finds the reason.
    stderr_texts.at(track)->text = stderr_text;
    tracks.at(track).reset();
  }
  void end_all() {
    for (std::size_t t = 0; t < tracks.size(); ++t) end(t);
  }
};

// Builds the set a real start would return, without threads or child processes, and leaves the
// sending ends in `out` so that the test plays the decoders' part.
DecoderSet fake_set(const DecoderConfig& config, const std::vector<bool>& mask, Started& out) {
  DecoderSet set;
  set.track_count = config.tracks.size();
  for (std::size_t i = 0; i < config.tracks.size(); ++i) {
    // Tracks past the end of the mask are decoded, so an empty mask decodes all of them.
    if (i < mask.size() && !mask[i]) continue;
    // Room for 16 pictures: the tests that feed nine in a single wait must not be refused here,
    // since the channel they want to fill is the one towards the player.
    auto [tx, rx] = make_bounded_channel<Nv12Frame>(16);
    auto text = std::make_shared<SharedText>();
    set.decoders.emplace_back(FfmpegDecoder{RetiringThread{}, ChildProcess{}, std::move(rx), text, false});
    // Remembers which track of the video this decoder serves, as skipped tracks make the decoder's
    // index differ from the track's.
    set.track_positions.push_back(i);
    out.tracks.emplace_back(std::move(tx));
    out.stderr_texts.push_back(std::move(text));
  }
  // One slot per decoder, where a picture waits until the other decoders have theirs.
  set.pending.resize(set.decoders.size());
  return set;
}

// An ffmpeg decoder's reason, as the real one words it when the child left only its
// standard error.
std::optional<std::string> stderr_reason(TrackDecoder& decoder) {
  auto& d = std::get<FfmpegDecoder>(decoder);
  const std::lock_guard lock(d.stderr_text->mutex);
  // A decoder that wrote nothing gives an empty text rather than no value. The polling tests below
  // rely on this: an empty reason is an ordinary end, any other text a failure.
  return std::string(unicode::trim(d.stderr_text->text));
}

// Holds the player's side of the decoding thread: the far ends of its channels, the shared status
// and a record of what the thread did. A test sets `config`, `start_error` and `script`, calls
// `run` once, then reads the records.
struct Harness {
  explicit Harness(std::size_t track_count = 1) {
    config.video_path = "/videos/lap.mp4";
    config.engine = VideoEngine::Ffmpeg;
    for (std::size_t i = 0; i < track_count; ++i) config.tracks.push_back(i);
    // Eight messages fit, so a ninth set has to wait in the thread; the tests of a full channel
    // depend on this number.
    auto [ftx, frx] = make_bounded_channel<FrameMessage>(8);
    // The channel ends sit in optionals so that a single one can be handed over or dropped while
    // the harness lives on.
    frames_tx.emplace(std::move(ftx));
    frames_rx.emplace(std::move(frx));
    auto [ctx, crx] = make_channel<SeekCommand>();
    commands_tx.emplace(std::move(ctx));
    commands_rx.emplace(std::move(crx));
  }

  // May be called before `run`: the command then waits in the channel and is read before the first
  // start.
  void seek(std::vector<bool> mask, double time_s, std::uint64_t generation) {
    commands_tx->send(Seek{std::move(mask), time_s, generation});
  }
  void stop() { commands_tx->send(Stop{}); }

  // Moves every message waiting in the frame channel into `received`.
  void drain() {
    while (auto got = frames_rx->try_receive().value) received.push_back(std::move(*got));
  }
  Started& last() { return started.back(); }

  // Returns only when the decoding thread's main function does, so the script has to bring about
  // an end. The configuration and two channel ends are moved out, which is why a harness serves
  // for a single run.
  void run(double start_s = 0) {
    DecodingThreadInputs inputs{std::move(config),
                                std::move(*frames_tx),
                                std::move(*commands_rx),
                                [this] { ++repaints; },
                                status,
                                start_s};
    // Moving from an optional's value leaves the optional engaged. Emptying both makes it plain
    // that the harness no longer holds these ends.
    frames_tx.reset();
    commands_rx.reset();
    DecodingThreadServices services;
    services.start = [this](const DecoderConfig& c, std::uint8_t backend, double t,
                            const std::vector<bool>& mask) -> Result<DecoderSet> {
      // Recorded before the outcome is known: refused starts appear in `attempts` but not in
      // `started`. It also makes the attempt number passed to `start_error` count from 1.
      attempts.push_back(backend);
      if (auto e = start_error(backend, attempts.size())) return Err(*e);
      // Growing the vector can move its elements, so a reference obtained from `last` must not be
      // kept across a wait.
      started.push_back(Started{backend, t, mask, {}, {}});
      return fake_set(c, mask, started.back());
    };
    services.end_reason = stderr_reason;
    // Time moves only by what the thread asks to sleep, so limits can be checked exactly and on
    // any machine.
    services.now = [this] { return std::chrono::steady_clock::time_point{} + elapsed; };
    services.sleep = [this](milliseconds d) {
      elapsed += d;
      sleeps.push_back(d);
      // A thread that would loop for ever is turned into a test failure: after 100000 waits it is
      // asked to stop and the script no longer runs.
      if (sleeps.size() > 100000) {
        if (!stop_source.stop_requested()) ADD_FAILURE() << "the thread never ended";
        stop_source.request_stop();
        return;
      }
      // Runs after the clock and `sleeps` are updated, so the script sees the current wait already
      // counted.
      if (script) script(d);
    };
    // One second of fake time for a backend to deliver its first pictures.
    services.first_frame_limit = std::chrono::seconds(1);
    services.acceleration = &acceleration;
    decoding_thread_main(std::move(inputs), services, stop_source.get_token());
  }

  DecoderStatus status_now() {
    const std::lock_guard lock(status->mutex);
    return status->status;
  }

  DecoderConfig config;
  std::optional<BoundedSender<FrameMessage>> frames_tx;
  std::optional<BoundedReceiver<FrameMessage>> frames_rx;
  std::optional<Sender<SeekCommand>> commands_tx;
  std::optional<Receiver<SeekCommand>> commands_rx;
  std::shared_ptr<SharedDecoderStatus> status = std::make_shared<SharedDecoderStatus>();
  // Declared before `acceleration`, whose file path is built from it; members are initialized in
  // the order of their declaration.
  TempDir dir;
  AccelerationStore acceleration{dir / "acceleration.txt"};
  std::stop_source stop_source;

  // The start of `backend`, the `attempt`-th start (from 1), fails with that text.
  std::function<std::optional<std::string>(std::uint8_t backend, std::size_t attempt)> start_error =
      [](std::uint8_t, std::size_t) { return std::nullopt; };
  std::function<void(milliseconds)> script;  // runs at each of the thread's waits

  std::vector<std::uint8_t> attempts;
  std::vector<Started> started;
  std::vector<FrameMessage> received;
  std::vector<milliseconds> sleeps;
  std::chrono::steady_clock::duration elapsed{};
  int repaints = 0;
};

class DecodingThread : public ::testing::Test {
 protected:
  // The expected error texts depend on the language, which outlives a test. Each one therefore
  // starts in English and leaves French behind, whatever it switched to meanwhile.
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

std::vector<std::uint64_t> generations(const std::vector<FrameMessage>& messages) {
  std::vector<std::uint64_t> out;
  for (const auto& m : messages) out.push_back(m.generation);
  return out;
}
std::vector<std::uint64_t> indices(const std::vector<FrameMessage>& messages) {
  std::vector<std::uint64_t> out;
  // Takes the first track's picture only, and throws if a message holds no pictures.
  for (const auto& m : messages) out.push_back(m.frames.at(0).index);
  return out;
}

// [SECTION] Choosing the backend

TEST_F(DecodingThread, AFailedStartMovesOnToTheNextBackend) {
  Harness h;
  h.start_error = [](std::uint8_t b, std::size_t) -> std::optional<std::string> {
    if (b == 3) return "no VA-API device";
    return std::nullopt;
  };
  h.script = [&](milliseconds) {
    // The sender is checked because `feed` dereferences it, and `started` because a backend that
    // was refused has no entry there.
    if (h.started.size() == 1 && h.last().tracks[0] && h.received.empty()) {
      h.last().feed(0, 0, 0.0);
    }
    h.drain();
    if (!h.received.empty()) h.stop();
  };
  h.run();
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{3, 4}));
  const DecoderStatus s = h.status_now();
  EXPECT_EQ(s.backend_label, "NVDEC");
  EXPECT_TRUE(s.decoding);
  EXPECT_EQ(s.error, std::nullopt);
  // What gets remembered is the backend that delivered, id 4, and not the first candidate.
  EXPECT_EQ(h.acceleration.remembered(VideoEngine::Ffmpeg), "NVDEC");
  ASSERT_EQ(h.received.size(), 1u);
  // Before any seek the generation is 0.
  EXPECT_EQ(h.received[0].generation, 0u);
  EXPECT_GE(h.repaints, 1);
}

TEST_F(DecodingThread, TheRememberedBackendIsTriedFirst) {
  Harness h;
  // Id 5 is the Quick Sync backend, third in the usual order 3, 4, 5, 6; with it remembered, the
  // first start succeeds and no other is tried.
  h.acceleration.remember(VideoEngine::Ffmpeg, 5);
  h.script = [&](milliseconds) {
    if (h.received.empty() && h.last().tracks[0]) h.last().feed(0, 0, 0.0);
    h.drain();
    if (!h.received.empty()) h.stop();
  };
  h.run();
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{5}));
  EXPECT_EQ(h.status_now().backend_label, "Intel Quick Sync");
}

TEST_F(DecodingThread, GStreamerFallsBackOnFfmpegAndRemembersItUnderFfmpeg) {
  Harness h;
  h.config.engine = VideoEngine::GStreamer;
  h.start_error = [](std::uint8_t b, std::size_t) -> std::optional<std::string> {
    // Ids 0 to 2 are the GStreamer backends, so refusing them leaves the ffmpeg ones that close
    // GStreamer's list.
    if (b < 3) return "no such element";
    return std::nullopt;
  };
  h.script = [&](milliseconds) {
    h.drain();
    if (h.received.empty()) h.last().feed(0, 0, 0.0);
    if (h.received.size() == 1 && h.started.size() == 1) h.seek({true}, 2.0, 1);
    if (h.started.size() == 2) h.stop();
  };
  h.run();
  // The second 3 is the restart at the seek. It goes straight to the backend in use instead of
  // walking through 1, 0, 2 again.
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{1, 0, 2, 3, 3}));
  EXPECT_EQ(h.acceleration.remembered(VideoEngine::Ffmpeg), kelo::video::backend_label(3));
  EXPECT_EQ(h.acceleration.remembered(VideoEngine::GStreamer), std::nullopt);
}

TEST_F(DecodingThread, ABackendWithoutFramesIsAbandonedAtTheLimit) {
  Harness h(2);
  h.seek({false, true}, 7.5, 3);  // taken before the first start
  h.script = [&](milliseconds) {
    // Only the second backend is fed. The first starts without trouble but stays silent, which is
    // what uses up the limit.
    if (h.started.size() == 2 && h.received.empty()) h.last().feed_all(0, 7.5);
    h.drain();
    if (!h.received.empty()) h.stop();
  };
  // The start position 1.0 never reaches a decoder: the seek already queued replaces it with 7.5,
  // along with the mask and the generation.
  h.run(1.0);
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{3, 4}));
  // The first backend had its whole second of fake time, no more.
  const auto limit = std::chrono::seconds(1);
  EXPECT_GE(h.elapsed, limit);
  // The margin of 20 ms leaves room for the last polling wait, which may run a little past the
  // limit.
  EXPECT_LT(h.elapsed, limit + milliseconds(20));
  for (const Started& s : h.started) {
    EXPECT_EQ(s.time_s, 7.5);
    EXPECT_EQ(s.mask, (std::vector<bool>{false, true}));
  }
  ASSERT_EQ(h.received.size(), 1u);
  EXPECT_EQ(h.received[0].generation, 3u);
  // The abandoned decoder was released.
  Nv12Frame f = frame(0, 0);
  // A send reports a closed channel once the receiving end is destroyed, and that end lives inside
  // the decoder set.
  EXPECT_EQ(h.started[0].tracks[0]->try_send(f), TrySend::closed);
}

TEST_F(DecodingThread, FailuresEndTheThreadWithTheLastAttempt) {
  struct Case {
    const char* name;
    Lang lang;
    std::function<std::optional<std::string>(std::uint8_t)> start_error;
    std::function<void(Started&)> on_start;  // what each started decoder does
    std::vector<std::uint8_t> attempts;
    std::string error;
  };
  const auto refuse = [](std::uint8_t b) -> std::optional<std::string> {
    return "refused " + std::to_string(b);
  };
  const auto starts = [](std::uint8_t) -> std::optional<std::string> { return std::nullopt; };
  const auto none = [](Started&) {};
  // Failures of a backend lead to the next one, so the text names the last, id 6, whose label is
  // the same in both languages. A decoder that ends without pictures or error text is different:
  // the time asked for has no picture, and the list stops at 3. The timeout text is fixed and does
  // not follow the harness's one second.
  const Case cases[] = {
      {"every start refused",
       Lang::En,
       refuse,
       none,
       {3, 4, 5, 6},
       "Cannot decode. Last attempt — processeur : refused 6"},
      {"every start refused, French",
       Lang::Fr,
       refuse,
       none,
       {3, 4, 5, 6},
       "Décodage impossible. Dernier essai — processeur : refused 6"},
      {"each decoder fails with its standard error",
       Lang::En,
       starts,
       [](Started& s) { s.end(0, "  Invalid data found\n"); },
       {3, 4, 5, 6},
       "Cannot decode. Last attempt — processeur : Invalid data found"},
      {"no backend delivers in time",
       Lang::En,
       starts,
       none,
       {3, 4, 5, 6},
       "Cannot decode. Last attempt — processeur : no frame within 20 s"},
      {"no backend delivers in time, French",
       Lang::Fr,
       starts,
       none,
       {3, 4, 5, 6},
       "Décodage impossible. Dernier essai — processeur : aucune image en 20 s"},
      {"no picture at the time: no other backend tried",
       Lang::En,
       starts,
       [](Started& s) { s.end_all(); },
       {3},
       "Cannot decode. Last attempt — No frame at 7.5 s."},
      {"no picture at the time, French",
       Lang::Fr,
       starts,
       [](Started& s) { s.end_all(); },
       {3},
       "Décodage impossible. Dernier essai — Aucune image à 7,5 s."},
  };
  for (const Case& c : cases) {
    set_language(c.lang);
    Harness h;
    // 7.46 shows that the message rounds to one decimal: 7.5 in English, 7,5 in French.
    h.seek({true}, 7.46, 1);
    h.start_error = [&](std::uint8_t b, std::size_t) { return c.start_error(b); };
    std::size_t handled = 0;
    h.script = [&](milliseconds) {
      // `handled` persists between waits, so each started decoder gets its behaviour once, at the
      // first wait after its start.
      for (; handled < h.started.size(); ++handled) c.on_start(h.started[handled]);
    };
    h.run();
    EXPECT_EQ(h.attempts, c.attempts) << c.name;
    const DecoderStatus s = h.status_now();
    EXPECT_EQ(s.error, c.error) << c.name;
    // No backend delivered a picture, so none is shown as the one in use.
    EXPECT_EQ(s.backend_label, std::nullopt) << c.name;
    EXPECT_FALSE(s.decoding) << c.name;
    EXPECT_EQ(h.repaints, 1) << c.name;
    h.drain();
    EXPECT_TRUE(h.received.empty()) << c.name;
  }
}

TEST_F(DecodingThread, AStopQueuedBeforeTheStartLeavesTheStatusAlone) {
  Harness h;
  h.seek({true}, 3.0, 1);
  h.stop();
  // Set beforehand to prove that a thread stopped before its first start neither clears nor
  // replaces what the status held.
  h.status->status.error = "earlier";
  h.run();
  EXPECT_TRUE(h.attempts.empty());
  EXPECT_EQ(h.status_now().error, "earlier");
  EXPECT_EQ(h.repaints, 0);
}

TEST_F(DecodingThread, AStopRequestEndsTheWaitForFirstFrames) {
  Harness h;
  // The request comes through the stop token and not the command channel, at the first wait of the
  // first backend. It must not be taken for a failure: no next backend, no error, no repaint.
  h.script = [&](milliseconds) { h.stop_source.request_stop(); };
  h.run();
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{3}));
  EXPECT_EQ(h.status_now().error, std::nullopt);
  EXPECT_EQ(h.status_now().backend_label, std::nullopt);
  EXPECT_EQ(h.repaints, 0);
}

// [SECTION] Serving the player

TEST_F(DecodingThread, ASeekRestartsTheSameBackendWithTheNewGeneration) {
  Harness h;
  h.start_error = [](std::uint8_t b, std::size_t) -> std::optional<std::string> {
    if (b == 3) return "no VA-API device";
    return std::nullopt;
  };
  h.script = [&](milliseconds) {
    h.drain();
    if (h.started.size() == 1 && h.received.empty()) h.last().feed(0, 0, 0.0);
    // Once the first set has arrived, the seek is sent from within a wait; the restart then shows
    // as a second entry in `started`.
    if (h.started.size() == 1 && h.received.size() == 1) h.seek({true}, 12.0, 5);
    if (h.started.size() == 2 && h.received.size() == 1) h.last().feed(0, 0, 12.0);
    if (h.received.size() == 2) h.stop();
  };
  h.run();
  // Backend 3 is refused once and not asked again: the restart goes to 4, which was already
  // working.
  EXPECT_EQ(h.attempts, (std::vector<std::uint8_t>{3, 4, 4}));
  ASSERT_EQ(h.started.size(), 2u);
  EXPECT_EQ(h.started[1].time_s, 12.0);
  EXPECT_EQ(generations(h.received), (std::vector<std::uint64_t>{0, 5}));
  EXPECT_EQ(h.received[1].frames.at(0).time_s, 12.0);
  Nv12Frame f = frame(0, 0);
  EXPECT_EQ(h.started[0].tracks[0]->try_send(f), TrySend::closed) << "old decoder kept";
  // One repaint for each of the two sets delivered.
  EXPECT_EQ(h.repaints, 2);
}

TEST_F(DecodingThread, AFailureWhileServingEndsTheThreadWithItsText) {
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(std::size_t attempt)> start_error;
    std::function<void(Harness&)> after_first_set;
    std::vector<std::uint8_t> attempts;
    std::string error;
  };
  // Once a set has been served, a failure no longer leads to another backend. Its text is shown as
  // it is, without the sentence about the last attempt.
  const Case cases[] = {
      {"the restart at a seek fails",
       [](std::size_t attempt) -> std::optional<std::string> {
         // Attempt 1 is the first start, attempt 2 the restart at the seek.
         if (attempt == 2) return "the file is gone";
         return std::nullopt;
       },
       [](Harness& h) { h.seek({true}, 4.0, 1); },
       {3, 3},
       "the file is gone"},
      {"the decoder fails",
       [](std::size_t) { return std::nullopt; },
       [](Harness& h) {
         // The script may come here at more than one wait, and `end` is needed only once.
         if (h.last().tracks[0]) h.last().end(0, "\n  Error while decoding stream #0:0  \n");
       },
       {3},
       "Error while decoding stream #0:0"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.start_error = [&](std::uint8_t, std::size_t attempt) { return c.start_error(attempt); };
    h.script = [&](milliseconds) {
      h.drain();
      if (h.received.empty()) {
        h.last().feed(0, 0, 0.0);
      } else {
        c.after_first_set(h);
      }
    };
    h.run();
    EXPECT_EQ(h.attempts, c.attempts) << c.name;
    const DecoderStatus s = h.status_now();
    EXPECT_EQ(s.error, c.error) << c.name;
    // The label and the decoding flag remain from the time the backend worked; only the error is
    // added.
    EXPECT_EQ(s.backend_label, kelo::video::backend_label(3)) << c.name;
    EXPECT_TRUE(s.decoding) << c.name;
    // One repaint for the set, one for the error.
    EXPECT_EQ(h.repaints, 2) << c.name;
  }
}

TEST_F(DecodingThread, AtTheEndOfTheVideoItIdlesUntilASeek) {
  Harness h;
  h.script = [&](milliseconds) {
    h.drain();
    if (h.started.size() == 1 && h.received.empty()) h.last().feed(0, 0, 0.0);
    // Ending without error text after a picture was delivered means the end of the video, not a
    // failure.
    if (h.started.size() == 1 && h.received.size() == 1 && h.last().tracks[0]) h.last().end(0);
    // Three idle waits, then the player seeks back.
    const auto idle = std::count(h.sleeps.begin(), h.sleeps.end(), milliseconds(30));
    // The current wait is already in `sleeps`, so the seek leaves during the third idle wait of 30
    // ms. It shows that the thread still listens with no decoder left to read.
    if (idle == 3 && h.started.size() == 1) h.seek({true}, 0.0, 1);
    if (h.started.size() == 2 && h.received.size() == 1) h.last().feed(0, 0, 0.0);
    if (h.received.size() == 2) h.stop();
  };
  h.run();
  EXPECT_EQ(generations(h.received), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(h.status_now().error, std::nullopt);
}

TEST_F(DecodingThread, AFullFrameChannelKeepsTheSetWaiting) {
  Harness h;
  bool fed = false;
  bool drained_once = false;
  h.script = [&](milliseconds d) {
    if (!fed) {
      // Nine sets against eight places: numbers 0 to 7 fill the frame channel and number 8 has to
      // stay with the thread.
      for (std::uint64_t i = 0; i < 9; ++i) h.last().feed(0, i, i / 30.0);
      fed = true;
    }
    // A wait of 3 ms is the thread's pause while it has a set and no room to send it. Nothing is
    // drained before it, so the channel is really full.
    if (d == milliseconds(3) && !drained_once) {
      h.drain();
      EXPECT_EQ(h.received.size(), 8u);
      drained_once = true;
    } else if (drained_once) {
      h.drain();
      if (h.received.size() == 9) h.stop();
    }
  };
  h.run();
  // Number 8 arrives last and once: waiting for room neither loses, repeats nor reorders a set.
  EXPECT_EQ(indices(h.received), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DecodingThread, ASeekIsSeenWhileTheFrameChannelIsFull) {
  Harness h;
  bool fed = false;
  bool seek_sent = false;
  bool fed_new = false;
  h.script = [&](milliseconds d) {
    if (!fed) {
      for (std::uint64_t i = 0; i < 9; ++i) h.last().feed(0, i, i / 30.0);
      fed = true;
    }
    if (d == milliseconds(3) && !seek_sent) {
      h.seek({true}, 20.0, 2);
      seek_sent = true;
      // Leaves without draining, so the seek has to be noticed while the channel is still full.
      return;
    }
    if (seek_sent) {
      if (h.started.size() == 2 && !fed_new) {
        h.last().feed(0, 100, 20.0);
        fed_new = true;
      }
      h.drain();
      if (!h.received.empty() && h.received.back().generation == 2) h.stop();
    }
  };
  h.run();
  // The set that waited for room belonged to the old generation: dropped by the seek.
  EXPECT_EQ(indices(h.received), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 100}));
  EXPECT_EQ(generations(h.received).back(), 2u);
}

TEST_F(DecodingThread, ThePlayerLeavingEndsTheThread) {
  struct Case {
    const char* name;
    std::function<void(Harness&)> leave;
  };
  const Case cases[] = {
      {"frame channel dropped", [](Harness& h) { h.frames_rx.reset(); }},
      {"command channel dropped", [](Harness& h) { h.commands_tx.reset(); }},
  };
  for (const Case& c : cases) {
    Harness h;
    h.script = [&](milliseconds) {
      if (h.frames_rx) h.drain();
      if (h.frames_rx && h.received.empty()) {
        h.last().feed(0, 0, 0.0);
        return;
      }
      // Runs again at later waits, which does no harm because resetting an empty optional does
      // nothing.
      c.leave(h);
      // More pictures keep coming: only the player's leaving can end the thread.
      if (!h.last().tracks[0]->receiver_gone()) h.last().feed(0, 1, 0.1);
    };
    h.run();
    // The player leaving is a normal end, so no error is written and the status stays as it was.
    EXPECT_EQ(h.status_now().error, std::nullopt) << c.name;
    EXPECT_TRUE(h.status_now().decoding) << c.name;
  }
}

// [SECTION] Frame assembly

struct TwoTrackSet {
  // Calls the polling function's parts without a thread: the test feeds through `feed` and polls
  // `set` itself.
  explicit TwoTrackSet(const std::vector<bool>& mask) {
    config.tracks = {0, 1};
    set = fake_set(config, mask, feed);
  }
  DecoderConfig config;
  Started feed;
  DecoderSet set;
};

TEST(PollDecoder, ATwoTrackSetWaitsForBothTracks) {
  TwoTrackSet t({true, true});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(poll_decoder(t.set, stderr_reason)));
  t.feed.feed(0, 0, 1.0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(poll_decoder(t.set, stderr_reason)));
  t.feed.feed(0, 1, 1.0 + 1 / 30.0);  // track 0 runs ahead: it stays in its channel
  // Completes the first set. Pictures pair up in order of arrival on each track, and their indices
  // need not match: 0 goes with 1000, then 1 with 1001.
  t.feed.feed(1, 1000, 1.0);
  auto polled = poll_decoder(t.set, stderr_reason);
  auto* frames = std::get_if<std::vector<Nv12Frame>>(&polled);
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_EQ((*frames)[0].index, 0u);
  EXPECT_EQ((*frames)[1].index, 1000u);
  // Track 0 has its second picture ready, but the set stays incomplete until track 1 delivers
  // again.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(poll_decoder(t.set, stderr_reason)));
  t.feed.feed(1, 1001, 1.0 + 1 / 30.0);
  polled = poll_decoder(t.set, stderr_reason);
  // Fetched anew because the assignment to `polled` replaced the value the old pointer led to.
  frames = std::get_if<std::vector<Nv12Frame>>(&polled);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ((*frames)[0].index, 1u);
  EXPECT_EQ((*frames)[1].index, 1001u);
}

TEST(PollDecoder, AnUndecodedTrackGetsAPlaceholderWithTheDecodedTime) {
  TwoTrackSet t({false, true});
  ASSERT_EQ(t.set.decoders.size(), 1u);
  // Feeds track 1 of the video, the only one decoded, through entry 0.
  t.feed.feed(0, 42, 2.5);
  auto polled = poll_decoder(t.set, stderr_reason);
  auto* frames = std::get_if<std::vector<Nv12Frame>>(&polled);
  ASSERT_NE(frames, nullptr);
  // The result keeps one entry per track of the video, so positions stay valid whatever the mask.
  ASSERT_EQ(frames->size(), 2u);
  const Nv12Frame& placeholder = (*frames)[0];
  EXPECT_TRUE(placeholder.data.empty());
  EXPECT_EQ(placeholder.width, 0u);
  EXPECT_EQ(placeholder.height, 0u);
  EXPECT_EQ(placeholder.time_s, 2.5);
  EXPECT_EQ(placeholder.index, 42u);
  EXPECT_EQ((*frames)[1].width, 4u);
  EXPECT_FALSE((*frames)[1].data.empty());
}

TEST(PollDecoder, APositionPastTheTracksIsDropped) {
  TwoTrackSet t({true, true});
  // The set has two tracks, so position 5 fits nowhere. Its picture is discarded and slot 1 keeps
  // an empty placeholder instead of being written out of range.
  t.set.track_positions[1] = 5;
  t.feed.feed_all(0, 0.0);
  auto polled = poll_decoder(t.set, stderr_reason);
  auto* frames = std::get_if<std::vector<Nv12Frame>>(&polled);
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_EQ((*frames)[0].width, 4u);
  EXPECT_EQ((*frames)[1].width, 0u);
}

TEST(PollDecoder, AnEndedDecoderIsFinishedAndSaysWhy) {
  TwoTrackSet t({true, true});
  t.feed.end(0);
  t.feed.feed(1, 1000, 0.0);
  // Track 1 has a picture, yet no set comes out, since track 0 has ended and can never complete
  // it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(poll_decoder(t.set, stderr_reason)));
  EXPECT_TRUE(std::get<FfmpegDecoder>(t.set.decoders[0]).finished);
  EXPECT_FALSE(std::get<FfmpegDecoder>(t.set.decoders[1]).finished);

  TwoTrackSet u({true, true});
  u.feed.end(0, " \tmoov atom not found\n");
  u.feed.feed(1, 1000, 0.0);
  auto polled = poll_decoder(u.set, stderr_reason);
  auto* failed = std::get_if<DecoderFailed>(&polled);
  ASSERT_NE(failed, nullptr);
  // The tab before the text and the line break after it are trimmed off.
  EXPECT_EQ(failed->text, "moov atom not found");
  // The decoders after the failing one are not polled.
  EXPECT_FALSE(u.set.pending[1].has_value());
}

TEST(SetStatusError, ReplacesTheErrorOnly) {
  SharedDecoderStatus status;
  // The fields are the error, the backend label and the decoding flag, in that order.
  status.status = {"old", "NVDEC", true};
  set_status_error(status, "new");
  EXPECT_EQ(status.status.error, "new");
  EXPECT_EQ(status.status.backend_label, "NVDEC");
  EXPECT_TRUE(status.status.decoding);
}

}  // namespace
}  // namespace vexo
