// The tray icon with the count drawn in: the shipped drawing with a small number badge, rendered into a folder of
// our own under the user's runtime folder, one file per badge.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "handles/glib_handle.h"

namespace tidewick::gtk {

/// The name of the plain icon, found in the icon theme path or the desktop's theme.
inline constexpr const char* kPlainIconName = "app.tidewick.Tidewick";

class BadgeIcons {
 public:
  /// `iconThemePath` is <prefix>/share/icons, which holds the drawing ("" where there is none). Badge icons an
  /// earlier run left behind are removed.
  explicit BadgeIcons(std::string iconThemePath);

  /// What the indicator is to show for `badge` (a statusBadge text): the plain icon's name for "", otherwise the
  /// path of the icon drawn with it, rendered now. The plain name too when it cannot be drawn or written. Badge
  /// icons older than the one shown before are removed.
  std::string iconFor(const std::string& badge);

 private:
  std::string render(const std::string& badge);
  void shown(const std::string& file);

  std::string iconThemePath;
  std::string folder;
  ObjectPtr<GdkPixbuf> drawing;
  bool drawingLoaded = false;
  // File names in `folder`: the icon shown now and the one before ("" for the plain icon).
  std::string current;
  std::string previous;
};

}  // namespace tidewick::gtk
