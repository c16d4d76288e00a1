// The window's input queue: events delivered in one batch come out as the frames ImGui 1.86
// needs to see every transition, in the order they happened; and a queued tap reaches a
// widget through ImGui's own input.
#include "VexoFramework/input_queue.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "VexoFramework/imgui_input.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

constexpr int kK = static_cast<int>(Key::K);
constexpr int kBackspace = static_cast<int>(Key::Backspace);
constexpr int kCtrlKey = static_cast<int>(Key::LeftControl);
constexpr int kShiftKey = static_cast<int>(Key::LeftShift);

std::vector<FrameInput> drain(InputQueue& q, const std::vector<InputEvent>& batch) {
  for (const InputEvent& e : batch) q.push(e);
  std::vector<FrameInput> frames;
  while (!q.empty() && frames.size() < 20) frames.push_back(q.next_frame());
  return frames;
}

TEST(InputQueue, PressAndReleaseInOneBatchTakeTwoFrames) {
  InputQueue q;
  const auto frames = drain(q, {ButtonChanged{0, true}, ButtonChanged{0, false}});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0].buttons[0]);
  EXPECT_FALSE(frames[1].buttons[0]);

  // A short key press with Ctrl held: the frame of the press sees Ctrl+K.
  const auto keys = drain(q, {KeyChanged{kCtrlKey, true}, KeyChanged{kK, true},
                              KeyChanged{kK, false}, KeyChanged{kCtrlKey, false}});
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].keys[kK]);
  EXPECT_TRUE(keys[0].ctrl);
  EXPECT_FALSE(keys[1].keys[kK]);
  EXPECT_FALSE(keys[1].ctrl);

  // Two taps of the same button: four frames, down, up, down, up.
  const auto taps = drain(q, {ButtonChanged{1, true}, ButtonChanged{1, false},
                              ButtonChanged{1, true}, ButtonChanged{1, false}});
  ASSERT_EQ(taps.size(), 4u);
  for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(taps[i].buttons[1], i % 2 == 0) << i;
}

TEST(InputQueue, DifferentButtonsAndKeysShareAFrame) {
  InputQueue q;
  const auto frames = drain(q, {KeyChanged{kShiftKey, true}, ButtonChanged{0, true},
                                ButtonChanged{1, true}, KeyChanged{kK, true}, PointerMoved{3, 4}});
  // The move comes after a button changed, so it waits for the next frame.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0].shift);
  EXPECT_TRUE(frames[0].buttons[0] && frames[0].buttons[1] && frames[0].keys[kK]);
  EXPECT_FALSE(frames[0].pointer);
  ASSERT_TRUE(frames[1].pointer);
  EXPECT_EQ(frames[1].pointer->x, 3);
  // The held state stays when nothing more comes.
  EXPECT_TRUE(frames[1].buttons[0] && frames[1].keys[kK] && frames[1].shift);
  const FrameInput idle = q.next_frame();
  EXPECT_TRUE(idle.buttons[0] && idle.keys[kK]);
  EXPECT_EQ(idle.wheel_y, 0);
  EXPECT_TRUE(idle.text.empty());
}

TEST(InputQueue, ClicksLandWhereTheyWereMade) {
  InputQueue q;
  const auto frames = drain(q, {PointerMoved{1, 1}, PointerMoved{5, 5}, ButtonChanged{0, true},
                                PointerMoved{9, 9}, ButtonChanged{0, false}, PointerLeft{}});
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_TRUE(frames[0].pointer);
  EXPECT_EQ(frames[0].pointer->x, 5);  // moves before the press collapse
  EXPECT_TRUE(frames[0].buttons[0]);
  ASSERT_TRUE(frames[1].pointer);
  EXPECT_EQ(frames[1].pointer->x, 9);
  EXPECT_FALSE(frames[1].buttons[0]);
  EXPECT_FALSE(frames[2].pointer);  // left the window after the release
}

TEST(InputQueue, TextAndKeysKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<InputEvent> batch;
    std::vector<std::u32string> texts;  // per frame
  };
  const Case cases[] = {
      // Typing: each printable key with its character; its release goes with the next key.
      {"typing",
       {KeyChanged{'A', true}, TextTyped{U'a'}, KeyChanged{'A', false}, KeyChanged{'B', true},
        TextTyped{U'b'}, KeyChanged{'B', false}},
       {U"a", U"b", U""}},
      // "a", Backspace, "b": the character after Backspace waits until Backspace was seen,
      // and Backspace waits until the "a" before it was.
      {"edit",
       {TextTyped{U'a'}, KeyChanged{kBackspace, true}, KeyChanged{kBackspace, false},
        TextTyped{U'b'}},
       {U"a", U"", U"", U"b"}},
      // Shift does not order with text.
      {"shifted", {KeyChanged{kShiftKey, true}, TextTyped{U'A'}, TextTyped{U'B'}}, {U"AB"}},
  };
  for (const Case& c : cases) {
    InputQueue q;
    const auto frames = drain(q, c.batch);
    ASSERT_EQ(frames.size(), c.texts.size()) << c.name;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].text, c.texts[i]) << c.name << " frame " << i;
    }
  }
  // In the edit case Backspace is down in the second frame only.
  InputQueue q;
  const auto frames = drain(q, cases[1].batch);
  EXPECT_FALSE(frames[0].keys[kBackspace]);
  EXPECT_TRUE(frames[1].keys[kBackspace]);
  EXPECT_FALSE(frames[2].keys[kBackspace]);
}

TEST(InputQueue, WheelTurnsWhereThePointerWasAndAfterClicks) {
  InputQueue q;
  const auto frames =
      drain(q, {PointerMoved{10, 10}, Scrolled{0, 1}, Scrolled{0, 1}, PointerMoved{50, 50},
                Scrolled{0, -1}, ButtonChanged{0, true}, Scrolled{0, 2}});
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].pointer->x, 10);
  EXPECT_EQ(frames[0].wheel_y, 2);
  EXPECT_EQ(frames[1].pointer->x, 50);
  EXPECT_EQ(frames[1].wheel_y, -1);
  EXPECT_TRUE(frames[1].buttons[0]);
  EXPECT_EQ(frames[2].wheel_y, 2);
}

TEST(InputQueue, EventsThatChangeNothingAreDropped) {
  InputQueue q;
  // A release of a key never pressed, a second press of a held button, unknown codes.
  const auto frames =
      drain(q, {KeyChanged{kK, false}, ButtonChanged{0, true}, ButtonChanged{0, true},
                KeyChanged{-1, true}, KeyChanged{100000, true}, ButtonChanged{9, true}});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].buttons[0]);
  EXPECT_FALSE(frames[0].keys.any());
}

// A tap delivered between two frames clicks an ImGui button through the queue.
TEST(InputQueue, QueuedTapClicksAButton) {
  testing::HeadlessUi ui;
  InputQueue q;
  int clicks = 0;
  ImRect button;
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({200, 100});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (ImGui::Button("OK", {80, 30})) ++clicks;
    button = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    ImGui::End();
  };
  const auto frame = [&] {
    ui.fw().make_current();
    apply_frame_input(ImGui::GetIO(), q.next_frame());
    ui.frame(body);
  };
  frame();
  q.push(PointerMoved{button.GetCenter().x, button.GetCenter().y});
  frame();
  frame();  // hovered
  q.push(ButtonChanged{0, true});
  q.push(ButtonChanged{0, false});
  while (!q.empty()) frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vexo::fw
