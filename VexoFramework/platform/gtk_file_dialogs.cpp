// The GTK 3 file choosers behind `FileDialogs`. GLFW owns the program's window; GTK is only
// started for these dialogs, each run modally in a nested GTK loop on the UI thread.
#include <gtk/gtk.h>

#include <system_error>

#include "VexoFramework/platform/file_dialogs.h"
#include "i18n/i18n.h"

namespace vexo::fw {

namespace {

class GtkFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>& filters) override {
    if (!ready()) return std::nullopt;
    Chooser c(GTK_FILE_CHOOSER_ACTION_OPEN, translate("_Ouvrir", "_Open"));
    if (!c.dialog) return std::nullopt;
    c.add_filters(filters);
    return c.run();
  }

  std::optional<std::filesystem::path> save_file(const SaveFileRequest& request) override {
    if (!ready()) return std::nullopt;
    Chooser c(GTK_FILE_CHOOSER_ACTION_SAVE, translate("_Enregistrer", "_Save"));
    if (!c.dialog) return std::nullopt;
    c.add_filters(request.filters);
    gtk_file_chooser_set_do_overwrite_confirmation(c.chooser(), TRUE);
    // Before the name: GTK keeps the name typed in the folder it shows. A folder that is gone
    // leaves the dialog where it would have opened anyway.
    if (!request.folder.empty()) {
      gtk_file_chooser_set_current_folder(c.chooser(), request.folder.c_str());
    }
    if (!request.default_name.empty()) {
      gtk_file_chooser_set_current_name(c.chooser(), request.default_name.c_str());
    }
    // Each pass waits for the user, so this ends when they do.
    for (;;) {
      const auto chosen = c.run();
      if (!chosen) return std::nullopt;
      const std::filesystem::path completed =
          with_default_extension(*chosen, request.default_extension);
      std::error_code ec;
      if (completed == *chosen || !std::filesystem::exists(completed, ec)) return completed;
      // The completed name is an existing file that GTK's overwrite question never saw:
      // show it in the dialog again so that the question covers it.
      gtk_file_chooser_set_current_name(c.chooser(), completed.filename().c_str());
    }
  }

  std::optional<std::filesystem::path> choose_folder() override {
    if (!ready()) return std::nullopt;
    Chooser c(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, translate("_Choisir", "_Select"));
    if (!c.dialog) return std::nullopt;
    return c.run();
  }

 private:
  // One dialog, destroyed with its pending events handled so it leaves the screen at once.
  struct Chooser {
    GtkWidget* dialog = nullptr;

    Chooser(GtkFileChooserAction action, const char* accept) {
      dialog =
          gtk_file_chooser_dialog_new(nullptr, nullptr, action, translate("_Annuler", "_Cancel"),
                                      GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      gtk_file_chooser_set_local_only(chooser(), TRUE);
    }
    ~Chooser() {
      if (!dialog) return;
      gtk_widget_destroy(dialog);
      // Bounded, in case something keeps posting events.
      for (int i = 0; i < 10000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    }
    Chooser(const Chooser&) = delete;
    Chooser& operator=(const Chooser&) = delete;

    GtkFileChooser* chooser() const { return GTK_FILE_CHOOSER(dialog); }

    void add_filters(const std::vector<FileFilter>& filters) {
      for (std::size_t i = 0; i < filters.size(); ++i) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, filters[i].name.c_str());
        if (filters[i].extensions.empty()) gtk_file_filter_add_pattern(f, "*");
        for (const std::string& ext : filters[i].extensions) {
          gtk_file_filter_add_pattern(f, case_insensitive_pattern(ext).c_str());
        }
        gtk_file_chooser_add_filter(chooser(), f);  // takes the filter's floating reference
        if (i == 0) gtk_file_chooser_set_filter(chooser(), f);
      }
    }

    std::optional<std::filesystem::path> run() {
      if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_ACCEPT) return std::nullopt;
      gchar* name = gtk_file_chooser_get_filename(chooser());
      if (!name) return std::nullopt;
      std::filesystem::path out(name);
      g_free(name);
      return out;
    }
  };

  bool ready() {
    if (!started_) {
      // GTK would otherwise switch the C locale to the user's, and with it how the C
      // library reads and writes numbers.
      gtk_disable_setlocale();
      started_ = gtk_init_check(nullptr, nullptr) == TRUE;
    }
    return *started_;
  }

  std::optional<bool> started_;
};

}  // namespace

std::unique_ptr<FileDialogs> make_gtk_file_dialogs() {
  return std::make_unique<GtkFileDialogs>();
}

}  // namespace vexo::fw
