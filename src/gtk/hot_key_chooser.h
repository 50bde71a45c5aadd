// The hot key chooser: a small window that shows the current key and takes the next combination pressed.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace tidewick::gtk {

/// Opens the chooser above `parent` (may be null) showing `current` ("" for none) and `way`, what the key does on
/// this desktop; a key pressed that `refusal` answers with a text is refused with it. `chosen` runs once with the new
/// accelerator ("" for no hot key) or nothing when the window is closed or Escape pressed. One chooser at a time:
/// asked again while it is open, it comes forward and the first `chosen` stands.
void showHotKeyChooser(GtkWindow* parent, const std::string& current, const std::string& way,
                       std::function<std::optional<std::string>(const std::string&)> refusal,
                       std::function<void(std::optional<std::string>)> chosen);

}  // namespace tidewick::gtk
