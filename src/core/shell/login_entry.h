// The "Open at login" entry: its command line and its whole text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// One argument of a desktop entry's Exec line, quoted so that any path survives: reserved characters behind a
/// backslash inside double quotes, and "%" doubled since it starts a field code.
std::string quotedExecArgument(std::string_view argument);

/// What the login entry runs: the program with "--background", which starts it without showing the window. The
/// program is the installed launcher's command when the desktop has one (so the entry does not
/// point at a copy that may go away, such as a build tree), without its field codes since nothing is opened at
/// login; otherwise the running executable. A launcher command that is blank once the field codes are gone counts
/// as none.
std::string loginEntryExec(std::optional<std::string_view> launcherExec, std::string_view executable);

/// A desktop entry's string value as it is written in the file: a backslash doubled, line breaks and carriage
/// returns as \n and \r, and blanks at the start as \s and \t (they would be trimmed when read back). The
/// escapes GLib's key files write and read.
std::string desktopEntryValue(std::string_view value);

/// The autostart entry's whole text: an application named Tidewick with the program's icon, running
/// loginEntryExec's command, enabled for desktops that read GNOME's own key too.
///
///   [Desktop Entry]
///   Type=Application
///   Name=Tidewick
///   Exec="/usr/bin/tidewick"
///   Icon=app.tidewick.Tidewick
///   X-GNOME-Autostart-enabled=true
std::string loginEntryText(std::optional<std::string_view> launcherExec, std::string_view executable);

}  // namespace tidewick
