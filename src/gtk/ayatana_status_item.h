// The tray item on libayatana-appindicator3: a StatusNotifierItem whose menu is exported over dbusmenu.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libdbusmenu-glib/server.h>

#include <string>

#include "app/ports.h"
#include "desktop/tray_activation_tokens.h"
#include "gtk/badge_icons.h"
#include "handles/glib_handle.h"

namespace tidewick::gtk {

class AyatanaStatusItem : public StatusItem {
 public:
  /// `iconThemePath` is <prefix>/share/icons, where panels find the icon ("" where the install has none).
  AyatanaStatusItem(StatusMenuDelegate& delegate, const std::string& iconThemePath);
  ~AyatanaStatusItem() override;

  void setTitle(const StatusTitle& title) override;
  void setTooltip(const std::string& tooltip) override;
  void setBadge(const std::string& badge) override;
  void setMenu(const std::vector<MenuEntry>& entries) override;
  void watchConnection(TrayHostDelegate& delegate) override;

 private:
  static gboolean onAboutToShow(gpointer root, gpointer self);

  StatusMenuDelegate& delegate;
  ObjectPtr<AppIndicator> indicator;
  ObjectPtr<GtkMenu> menu;
  // Holds the entries' key equivalents, which the menu shows beside their titles.
  ObjectPtr<GtkAccelGroup> keys;
  // The exported menu, where each entry gets its literal text as its accessible description.
  ObjectPtr<DbusmenuServer> server;
  BadgeIcons badges;
  // What the panel hands the item as it opens the menu lets the window come forward from an entry.
  desktop::TrayActivationTokens activationTokens;
  std::string shownBadge;
  gulong connectionWatch = 0;
};

}  // namespace tidewick::gtk
