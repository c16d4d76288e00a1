// The real GTK open dialog under Xvfb: it shows with its filters (the first in force, each
// matching any letter case), a cancel closes it and gives no path, the folder chooser does
// the same, and the C locale is left as it was. A watchdog ends the run if a dialog never
// shows or never closes.

#include <gtk/gtk.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "VexoFramework/platform/file_dialogs.h"

namespace {

struct Seen {
  bool shown = false;
  int filters = 0;
  std::string active;
  bool upper_case_matches = false;
  bool other_extension_matches = true;
};

bool filter_matches(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  info.filename = name;
  return gtk_file_filter_filter(filter, &info);
}

// Polled from GTK's loop while the dialog runs: once the chooser is on screen, look at it and
// cancel it as a user would.
gboolean cancel_when_shown(gpointer data) {
  auto* seen = static_cast<Seen*>(data);
  GList* tops = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = tops; l; l = l->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) {
      dialog = GTK_WIDGET(l->data);
    }
  }
  g_list_free(tops);
  if (!dialog) return G_SOURCE_CONTINUE;
  seen->shown = true;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  seen->filters = static_cast<int>(g_slist_length(filters));
  g_slist_free(filters);
  if (GtkFileFilter* f = gtk_file_chooser_get_filter(chooser)) {
    seen->active = gtk_file_filter_get_name(f) ? gtk_file_filter_get_name(f) : "";
    seen->upper_case_matches = filter_matches(f, "RUN.V3D") && filter_matches(f, "essai.Csv");
    seen->other_extension_matches = filter_matches(f, "notes.txt");
  }
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

bool any_chooser_mapped() {
  GList* tops = gtk_window_list_toplevels();
  bool mapped = false;
  for (GList* l = tops; l; l = l->next) {
    mapped |= GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data));
  }
  g_list_free(tops);
  return mapped;
}

class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(m_);
          if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::printf("watchdog: a dialog did not close in time\n0 passed, 1 failed\n");
            std::fflush(stdout);
            std::_Exit(2);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

int main() {
  Watchdog watchdog(std::chrono::seconds(40));
  const std::string locale_before = std::setlocale(LC_ALL, nullptr);
  auto dialogs = vexo::fw::make_gtk_file_dialogs();
  int failed = 0;
  const auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("FAILED: %s\n", what);
      ++failed;
    }
  };

  Seen open;
  g_timeout_add(50, cancel_when_shown, &open);
  const auto chosen =
      dialogs->open_file({{"Données (CSV, V3D)", {"csv", "v3d"}}, {"CSV", {"csv"}}});
  check(!chosen, "a cancelled open dialog gives no path");
  check(open.shown, "the open dialog was shown");
  check(open.filters == 2, "both filters are offered");
  check(open.active == "Données (CSV, V3D)", "the first filter is in force");
  check(open.upper_case_matches, "the filter matches upper-case extensions");
  check(!open.other_extension_matches, "the filter leaves other extensions out");
  check(!any_chooser_mapped(), "the dialog is gone after the call");

  Seen folder;
  g_timeout_add(50, cancel_when_shown, &folder);
  check(!dialogs->choose_folder(), "a cancelled folder dialog gives no path");
  check(folder.shown, "the folder dialog was shown");

  check(locale_before == std::setlocale(LC_ALL, nullptr), "GTK left the C locale alone");
  std::printf("%s\n", failed == 0 ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return failed == 0 ? 0 : 1;
}
