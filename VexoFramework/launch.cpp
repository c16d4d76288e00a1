// Launcher and event loop.
//
// Frame flow: wait for input or the requested repaint time → rebuild the font atlas if its
// sizes or zoom changed (and upload it) → one frame's worth of the queued input → ImGui
// frame → keyboard layer → the application's update → render → swap. A few frames follow
// each wake-up so hover and layout settle, and frames follow one another without waiting
// while queued input remains.

#include "VexoFramework/launch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "VexoFramework/image_decode.h"
#include "VexoFramework/imgui_input.h"
#include "VexoFramework/input_queue.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/system_theme.h"
#include "base/unicode.h"

namespace vexo::fw {

NativeOptions native_options(const LaunchOptions& options) {
  NativeOptions n;
  n.title = fmt::format("{} \u2014 v{}", options.app_name, options.version);
  // The views are copied into owned strings, which supplies the null-terminated text that GLFW's C
  // functions need.
  n.app_id = std::string(options.app_name);
  n.inner_size = options.inner_size;
  n.min_inner_size = options.min_inner_size;
  // When decoding yields no image the icon stays empty, and launch_app then leaves the window's
  // icon alone.
  if (options.icon) n.icon = decode_image(options.icon->data(), options.icon->size());
  return n;
}

namespace {

// Ties glfwTerminate to scope, so each return from launch_app ends GLFW if it had started. It must
// be declared before the window, because locals are destroyed in reverse order and the window has
// to go first.
struct GlfwSession {
  bool ok = false;
  GlfwSession() : ok(glfwInit() == GLFW_TRUE) {}
  ~GlfwSession() {
    if (ok) glfwTerminate();
  }
};

struct WindowDeleter {
  void operator()(GLFWwindow* w) const { glfwDestroyWindow(w); }
};

// Asks GLFW for the key's printed name and accepts it only if it is exactly one character;
// otherwise the US table answers. On an AZERTY layout the key coded 'Q' is named "a" and gives
// U'a', while F1 has no name and ends up as 0.
char32_t glfw_key_char(int key) {
  const char* name = glfwGetKeyName(key, 0);
  if (!name || !*name) return us_layout_key_char(key);
  std::size_t pos = 0;
  const std::string_view s = name;
  const char32_t c = unicode::decode_utf8(s, pos);
  return pos == s.size() ? c : us_layout_key_char(key);
}

// The window's callbacks only feed the queue; ImGui is handed its input a frame at a time.
InputQueue& queue_of(GLFWwindow* window) {
  return *static_cast<InputQueue*>(glfwGetWindowUserPointer(window));
}

// The user pointer is set before the callbacks because each one that queues an event dereferences
// it. The queue must stay alive and in place until remove_input_callbacks has run.
void install_input_callbacks(GLFWwindow* window, InputQueue& queue) {
  glfwSetWindowUserPointer(window, &queue);
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    queue_of(w).push(PointerMoved{static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    // The ImGui backend installs no callbacks of its own here, so it is told directly when the
    // pointer enters or leaves.
    ImGui_ImplGlfw_CursorEnterCallback(w, entered);
    if (entered) {
      // Entering queues the current position at once, so hovering does not have to wait for the
      // first move.
      double x = 0, y = 0;
      glfwGetCursorPos(w, &x, &y);
      queue_of(w).push(PointerMoved{static_cast<float>(x), static_cast<float>(y)});
    } else {
      queue_of(w).push(PointerLeft{});
    }
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    queue_of(w).push(ButtonChanged{button, action == GLFW_PRESS});
  });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) {
    queue_of(w).push(Scrolled{static_cast<float>(dx), static_cast<float>(dy)});
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    if (action == GLFW_REPEAT) return;  // ImGui repeats held keys itself
    queue_of(w).push(KeyChanged{key, action == GLFW_PRESS});
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
    queue_of(w).push(TextTyped{static_cast<char32_t>(c)});
  });
  glfwSetWindowFocusCallback(window, ImGui_ImplGlfw_WindowFocusCallback);
}

// Must run while the queue and the ImGui backend both still exist, since the callbacks reach into
// one or the other.
void remove_input_callbacks(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, nullptr);
  glfwSetCursorEnterCallback(window, nullptr);
  glfwSetMouseButtonCallback(window, nullptr);
  glfwSetScrollCallback(window, nullptr);
  glfwSetKeyCallback(window, nullptr);
  glfwSetCharCallback(window, nullptr);
  glfwSetWindowFocusCallback(window, nullptr);
  glfwSetWindowUserPointer(window, nullptr);
}

// Reading GLFW's error also clears it, so a second call for the same failure would return an empty
// text.
std::string last_glfw_error() {
  const char* text = nullptr;
  glfwGetError(&text);
  return text ? text : "";
}

}  // namespace

// Sets up GLFW, the window, its GL context, the framework context, the ImGui backends, the
// callbacks and the application in that order, each needing what came before. Then it loops until
// a close is allowed and takes things down from the application backwards. Failures during setup
// return an error text in the chosen language.
Result<void> launch_app(const LaunchOptions& options, Settings settings, Lang language,
                        std::optional<std::string> startup_file, AppCreator create_app) {
  set_language(language);
  const NativeOptions native = native_options(options);

  GlfwSession glfw;
  if (!glfw.ok) {
    return Err(is_english()
                   ? fmt::format("The window system cannot be started ({}).", last_glfw_error())
                   : fmt::format("Le système de fenêtres ne démarre pas ({}).", last_glfw_error()));
  }
  // Hints affect only windows created after them. The 3.3 core context matches the "#version 330
  // core" shaders requested from the ImGui renderer below.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, native.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, native.decorated ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, native.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, native.app_id.c_str());
  std::unique_ptr<GLFWwindow, WindowDeleter> window(
      glfwCreateWindow(static_cast<int>(native.inner_size.x), static_cast<int>(native.inner_size.y),
                       native.title.c_str(), nullptr, nullptr));
  if (!window) {
    return Err(is_english()
                   ? fmt::format("The window cannot be created ({}).", last_glfw_error())
                   : fmt::format("La fenêtre ne peut pas être créée ({}).", last_glfw_error()));
  }
  glfwSetWindowSizeLimits(window.get(), static_cast<int>(native.min_inner_size.x),
                          static_cast<int>(native.min_inner_size.y), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  if (native.icon) {
    // GLFW copies the pixels before returning and only reads them, which is why the const_cast is
    // acceptable and the local struct may go.
    GLFWimage icon{native.icon->width, native.icon->height,
                   const_cast<unsigned char*>(native.icon->pixels.data())};
    glfwSetWindowIcon(window.get(), 1, &icon);
  }
  glfwMakeContextCurrent(window.get());
  // The swap waits for the display's refresh, which paces the loop when frames follow one another
  // without sleeping.
  glfwSwapInterval(1);

  auto ctx = std::make_unique<FrameworkContext>(make_gl_textures());
  ctx->make_current();
  // Views of our own draw into the window's default framebuffer, which does not encode sRGB.
  ctx->render_handles = RenderHandles{.srgb_target = false};
  ctx->key_namer = glfw_key_char;
  ctx->waker->set_hook([] { glfwPostEmptyEvent(); });  // thread-safe in GLFW
  ctx->system_dark = query_system_dark();
  InputQueue input;
  // Passing false keeps the backend from installing callbacks; input has to go through the queue
  // instead.
  if (!ImGui_ImplGlfw_InitForOpenGL(window.get(), false) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    return Err(translate("Le rendu OpenGL 3.3 ne peut pas démarrer.",
                         "The OpenGL 3.3 renderer cannot start."));
  }
  install_input_callbacks(window.get(), input);

  CreationContext creation{*ctx, settings, std::move(startup_file)};
  // The application may be null, if no creator was given or it returned none; the loop then draws
  // just the background.
  std::unique_ptr<App> app = create_app ? create_app(creation) : nullptr;

  using Clock = std::chrono::steady_clock;
  auto last_theme_probe = Clock::now();
  int settle_frames = 3;
  while (true) {
    if (glfwWindowShouldClose(window.get()) || ctx->close_requested()) {
      if (!app || app->close_allowed(*ctx)) break;
      // A refused close clears both GLFW's flag and the context's own, or the next pass would ask
      // again. The repaint gives the application a frame in which to show its question.
      glfwSetWindowShouldClose(window.get(), GLFW_FALSE);
      ctx->cancel_close();
      ctx->request_repaint();
    }
    const double repaint = ctx->take_repaint_request();
    // Sleeps only when no input is left over and no settling frames remain. If a wait brings a
    // click's press and release together, the press is drawn first, the release in a second frame
    // without sleeping, then two settling frames follow before the next wait.
    if (!input.empty()) {
      glfwPollEvents();
    } else if (settle_frames > 0) {
      glfwPollEvents();
      --settle_frames;
    } else if (repaint == std::numeric_limits<double>::infinity()) {
      glfwWaitEvents();
      settle_frames = 2;
    } else {
      // GLFW requires a timeout that is not negative, so an overdue repaint time becomes 0.
      glfwWaitEventsTimeout(std::max(repaint, 0.0));
      settle_frames = 1;
    }
    if (glfwGetWindowAttrib(window.get(), GLFW_ICONIFIED)) {
      // No frames while minimised: the queue keeps only what is held.
      while (!input.empty()) input.next_frame();
      continue;
    }

    // The probe runs only when the loop passes here, so a sleeping window notices a theme change
    // at its next wake-up.
    if (Clock::now() - last_theme_probe > std::chrono::seconds(2)) {
      ctx->system_dark = query_system_dark();
      last_theme_probe = Clock::now();
    }
    // The font texture is replaced between ImGui frames, before any draw data of the new frame can
    // refer to it.
    if (ctx->prepare_frame()) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();  // display size and time; the input comes from the queue
    // Comes after the backend's NewFrame so that the queue's values are the ones that stand, and
    // before ImGui::NewFrame, which reads them.
    apply_frame_input(ImGui::GetIO(), input.next_frame());
    ImGui::NewFrame();
    ctx->begin_frame();
    if (app) app->update(*ctx);
    // A focused text field's caret blinks; ImGui 1.86 blinks it every 0.6 s.
    if (text_field_has_focus()) ctx->request_repaint(0.3);
    ImGui::Render();

    int w = 0, h = 0;
    // The viewport is measured in pixels, not window units: on a screen with a scale of 2, a 1200
    // by 800 window has a 2400 by 1600 framebuffer.
    glfwGetFramebufferSize(window.get(), &w, &h);
    glViewport(0, 0, w, h);
    const ImVec4 bg = to_im_vec4(current_palette().panel_fill);
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (app) app->after_render(*ctx);
    glfwSwapBuffers(window.get());
  }

  // The application goes first, since it was created with a reference to the context.
  app.reset();
  remove_input_callbacks(window.get());
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ctx.reset();  // textures go while the GL context is still current
  return Ok();
}

}  // namespace vexo::fw
