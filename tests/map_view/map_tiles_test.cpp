// What the map's tile providers rely on in the framework: a tile that arrives on a download
// thread asks the UI for a frame at once, and the wait of the event loop is broken.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "VexoFramework/context.h"
#include "VexoFramework/testing/headless.h"

namespace vexo {
namespace {

TEST(MapTilesWake, AWakeFromAnotherThreadMakesTheNextFrameImmediateOnce) {
  fw::testing::HeadlessUi ui;
  std::atomic<int> hooked{0};
  ui.fw().waker->set_hook([&hooked] { ++hooked; });
  EXPECT_TRUE(std::isinf(ui.fw().take_repaint_request()));

  std::thread arrival([waker = ui.fw().waker] { waker->wake(); });
  arrival.join();
  EXPECT_EQ(hooked.load(), 1);
  EXPECT_EQ(ui.fw().take_repaint_request(), 0.0);
  EXPECT_TRUE(std::isinf(ui.fw().take_repaint_request()));  // taken
}

TEST(MapTilesWake, AThreadHoldingTheWakerOutlivesTheContextHarmlessly) {
  std::shared_ptr<fw::FrameWaker> kept;
  std::atomic<int> hooked{0};
  {
    fw::testing::HeadlessUi ui;
    kept = ui.fw().waker;
    kept->set_hook([&hooked] { ++hooked; });
  }
  kept->wake();  // the context is gone and took its hook with it
  EXPECT_EQ(hooked.load(), 0);
}

}  // namespace
}  // namespace vexo
