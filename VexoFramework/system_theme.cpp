/*
 * Asks up to three sources whether the desktop wants a dark look. Each source function returns
 * true, false or nothing, and query_system_dark moves on only when one has nothing to say. The
 * calls are synchronous, so the caller waits for the portal's reply or its timeout. Each function
 * releases the GLib objects it obtained before returning.
 */
#include "VexoFramework/system_theme.h"

#include <gio/gio.h>

#include <string>

#include "base/platform.h"

namespace vexo::fw {

namespace {

// Matches a dark variant marked by a separator, as in "Adwaita-dark"; a null name counts as not
// dark.
bool name_says_dark(const char* theme) {
  if (!theme) return false;
  const std::string t = theme;
  return t.size() >= 5 &&
         (t.find("-dark") != std::string::npos || t.find("-Dark") != std::string::npos ||
          t.find(":dark") != std::string::npos);
}

// org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 no preference.
std::optional<bool> from_portal() {
  // Without a session bus GLib would try to launch one; there is then nobody to ask.
  if (!platform::env("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Frees the error and sets it back to null, as GLib requires before the same pointer goes into
  // the next call.
  g_clear_error(&error);
  if (!bus) return std::nullopt;
  // Waits at most 300 milliseconds and does not start a portal that is not running; either failure
  // leaves the reply null.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 300, nullptr, &error);
  g_clear_error(&error);
  g_object_unref(bus);
  if (!reply) return std::nullopt;
  std::optional<bool> dark;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The value arrives wrapped once or twice in variants depending on the portal version.
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    // The inner value comes with its own reference, so the outer one can be released before
    // stepping inwards.
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    const guint32 scheme = g_variant_get_uint32(value);
    // Other values leave the answer empty, so the next source is asked.
    if (scheme == 1) dark = true;
    if (scheme == 2) dark = false;
  }
  if (value) g_variant_unref(value);
  g_variant_unref(reply);
  return dark;
}

std::optional<bool> from_gnome_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  // Looked up first because g_settings_new aborts the process when the schema is not installed.
  // The key checks below matter for the same reason: reading an unknown key aborts too.
  GSettingsSchema* schema =
      g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return std::nullopt;
  std::optional<bool> dark;
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  if (g_settings_schema_has_key(schema, "color-scheme")) {
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    if (scheme && std::string(scheme) == "prefer-dark") dark = true;
    if (scheme && std::string(scheme) == "prefer-light") dark = false;
    g_free(scheme);
  }
  // The theme name is consulted only without an explicit preference, and it can only answer dark:
  // a name without the mark proves nothing.
  if (!dark && g_settings_schema_has_key(schema, "gtk-theme")) {
    gchar* theme = g_settings_get_string(settings, "gtk-theme");
    if (name_says_dark(theme)) dark = true;
    g_free(theme);
  }
  g_object_unref(settings);
  g_settings_schema_unref(schema);
  return dark;
}

std::optional<bool> from_gtk_settings_file() {
  const std::string path = std::string(g_get_user_config_dir()) + "/gtk-3.0/settings.ini";
  GKeyFile* file = g_key_file_new();
  std::optional<bool> dark;
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    GError* error = nullptr;
    const gboolean prefer =
        g_key_file_get_boolean(file, "Settings", "gtk-application-prefer-dark-theme", &error);
    // A missing key sets the error and leaves the answer empty, while a stored false counts as
    // light.
    if (!error) dark = prefer != FALSE;
    g_clear_error(&error);
    // A dark theme name overrides a false or missing preference.
    if (!dark || !*dark) {
      gchar* theme = g_key_file_get_string(file, "Settings", "gtk-theme-name", nullptr);
      if (name_says_dark(theme)) dark = true;
      g_free(theme);
    }
  }
  g_key_file_free(file);
  return dark;
}

}  // namespace

// The tests ask whether an answer exists, not whether it is true, so a source that says light also
// ends the search.
std::optional<bool> query_system_dark() {
  if (auto d = from_portal()) return d;
  if (auto d = from_gnome_settings()) return d;
  return from_gtk_settings_file();
}

}  // namespace vexo::fw
