// The file that keeps the window's frame and the page zoom between runs, and the zoom store on it.
#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <string>

#include "app/ports.h"

namespace tidewick::desktop {

/// $XDG_STATE_HOME/tidewick/window.ini: a key file with one group for each window frame name.
std::string windowStateFilePath();

/// Loads the key file at `path` (empty where it cannot be read), lets `change` set its keys, and writes it back
/// whole, keeping what it held before.
void updateKeyFile(const std::string& path, const std::function<void(GKeyFile*)>& change);

/// The zoom as the key "zoom" in the group of the main window's frame, beside the frame's own size.
class KeyFileZoomStore : public ZoomStore {
 public:
  KeyFileZoomStore(std::string path, std::string group);

  std::optional<double> kept() override;
  void keep(double zoom) override;

 private:
  std::string path;
  std::string group;
};

}  // namespace tidewick::desktop
