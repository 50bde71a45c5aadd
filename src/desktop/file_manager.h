// The desktop's file manager, asked over the session bus to show a file.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace tidewick::desktop {

/// Asks org.freedesktop.FileManager1 on `bus` to show the local file `path` selected in its folder (ShowItems).
/// Where no file manager answers (none owns the name, or it answers with an error), `otherwise` runs on the main
/// thread with the folder's file URI, for the folder to be opened another way.
void showInFileManager(GDBusConnection* bus, const std::string& path, std::function<void(std::string)> otherwise);

}  // namespace tidewick::desktop
