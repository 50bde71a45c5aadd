#include "desktop/xdg_login_items.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include "handles/glib_handle.h"
#include "shell/login_entry.h"
#include "text/translation.h"

namespace tidewick::desktop {
namespace {

constexpr const char* kEntryName = "app.tidewick.Tidewick.desktop";

}  // namespace

XdgLoginItems::XdgLoginItems(std::string executable) : executable(std::move(executable)) {}

std::string XdgLoginItems::entryPath() const {
  GCharPtr path{g_build_filename(g_get_user_config_dir(), "autostart", kEntryName, nullptr)};
  return path.get();
}

LoginItemStatus XdgLoginItems::status() {
  const KeyFilePtr entryFile{g_key_file_new()};
  GKeyFile* entry = entryFile.get();
  LoginItemStatus result = LoginItemStatus::NotRegistered;
  if (g_key_file_load_from_file(entry, entryPath().c_str(), G_KEY_FILE_NONE, nullptr) &&
      !g_key_file_get_boolean(entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr)) {
    result = LoginItemStatus::Enabled;
  }
  return result;
}

std::optional<std::string> XdgLoginItems::registerItem() {
  // An installed launcher is found through the XDG data folders by its name.
  std::optional<std::string> launcherExec;
  if (const ObjectPtr<GDesktopAppInfo> launcher{g_desktop_app_info_new(kEntryName)}) {
    GCharPtr exec{g_desktop_app_info_get_string(launcher.get(), G_KEY_FILE_DESKTOP_KEY_EXEC)};
    if (exec) launcherExec = exec.get();
  }
  const std::string text = loginEntryText(launcherExec, executable);

  const std::string path = entryPath();
  GCharPtr directory{g_path_get_dirname(path.c_str())};
  GError* error = nullptr;
  if (g_mkdir_with_parents(directory.get(), 0700) != 0) {
    const int failure = errno;
    // TRANSLATORS: the first %s is a folder, the second the system's reason.
    const GCharPtr message{g_strdup_printf(_("Could not create %s: %s"), directory.get(), g_strerror(failure))};
    return std::string(message.get());
  }
  // Written to a temporary file, flushed to the disk and renamed, so a half-written entry never exists, not even
  // after a power cut.
  if (!g_file_set_contents_full(path.c_str(), text.c_str(), static_cast<gssize>(text.size()),
                                GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                                0666, &error)) {
    return std::string(ErrorPtr(error)->message);
  }
  return std::nullopt;
}

std::optional<std::string> XdgLoginItems::unregisterItem() {
  const ObjectPtr<GFile> file{g_file_new_for_path(entryPath().c_str())};
  GError* error = nullptr;
  if (g_file_delete(file.get(), nullptr, &error)) return std::nullopt;
  return std::string(ErrorPtr(error)->message);
}

}  // namespace tidewick::desktop
