#include "desktop/file_manager.h"

#include <memory>
#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {

void showInFileManager(GDBusConnection* bus, const std::string& path, std::function<void(std::string)> otherwise) {
  const GCharPtr folder{g_path_get_dirname(path.c_str())};
  const GCharPtr folderUri{g_filename_to_uri(folder.get(), nullptr, nullptr)};
  const GCharPtr fileUri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
  if (!folderUri || !fileUri) return;  // a relative path: nothing anyone could show
  struct Pending {
    std::function<void(std::string)> otherwise;
    std::string folderUri;
  };
  auto* pending = new Pending{std::move(otherwise), folderUri.get()};
  if (!bus) {
    const std::unique_ptr<Pending> owned(pending);
    owned->otherwise(owned->folderUri);
    return;
  }
  const char* uris[] = {fileUri.get(), nullptr};
  // Not auto-started: a bus that would start a file manager for the name starts it, one that cannot answers with
  // an error at once.
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
        GError* error = nullptr;
        const VariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)};
        if (reply) return;
        const ErrorPtr dropped{error};
        owned->otherwise(owned->folderUri);
      },
      pending);
}

}  // namespace tidewick::desktop
