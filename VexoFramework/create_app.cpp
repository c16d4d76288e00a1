/*
 * Wraps a plain frame function in an App: the creator installs the framework first, then gives the
 * app its own copies of the settings and the function.
 */
#include "VexoFramework/create_app.h"

namespace vexo::fw {

namespace {

class FrameApp final : public App {
 public:
  FrameApp(Settings settings, FrameFunction frame)
      : settings_(settings), frame_(std::move(frame)) {}
  void update(FrameworkContext& ctx) override {
    // Settings changed by the frame function take effect here in the next update.
    apply_theme_if_changed(ctx, settings_);
    if (frame_) frame_(ctx, settings_);
  }

 private:
  Settings settings_;
  FrameFunction frame_;
};

}  // namespace

AppCreator create_app(FrameFunction frame) {
  return [frame = std::move(frame)](CreationContext& creation) -> std::unique_ptr<App> {
    install_framework(creation.fw, creation.settings);
    return std::make_unique<FrameApp>(creation.settings, frame);
  };
}

}  // namespace vexo::fw
