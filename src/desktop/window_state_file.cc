#include "desktop/window_state_file.h"

#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {

std::string windowStateFilePath() {
  GCharPtr path{g_build_filename(g_get_user_state_dir(), "tidewick", "window.ini", nullptr)};
  return path.get();
}

void updateKeyFile(const std::string& path, const std::function<void(GKeyFile*)>& change) {
  const KeyFilePtr keyFileFile{g_key_file_new()};
  GKeyFile* keyFile = keyFileFile.get();
  g_key_file_load_from_file(keyFile, path.c_str(), G_KEY_FILE_NONE, nullptr);
  change(keyFile);
  gsize length = 0;
  const GCharPtr text{g_key_file_to_data(keyFile, &length, nullptr)};
  GCharPtr directory{g_path_get_dirname(path.c_str())};
  g_mkdir_with_parents(directory.get(), 0700);
  // Written beside the file, flushed to the disk and renamed onto it: a kill or a power cut leaves the old file or
  // the new one, never half of one.
  g_file_set_contents_full(path.c_str(), text.get(), static_cast<gssize>(length),
                           GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0666,
                           nullptr);
}

KeyFileZoomStore::KeyFileZoomStore(std::string path, std::string group)
    : path(std::move(path)), group(std::move(group)) {}

std::optional<double> KeyFileZoomStore::kept() {
  const KeyFilePtr keyFile{g_key_file_new()};
  if (!g_key_file_load_from_file(keyFile.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  GError* error = nullptr;
  const double zoom = g_key_file_get_double(keyFile.get(), group.c_str(), "zoom", &error);
  const ErrorPtr failed{error};  // no such key, or not a number
  if (failed) return std::nullopt;
  return zoom;
}

void KeyFileZoomStore::keep(double zoom) {
  updateKeyFile(path, [&](GKeyFile* keyFile) { g_key_file_set_double(keyFile, group.c_str(), "zoom", zoom); });
}

}  // namespace tidewick::desktop
