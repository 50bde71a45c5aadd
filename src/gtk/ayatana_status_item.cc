#include "gtk/ayatana_status_item.h"

#include <gdk/gdkx.h>

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "gtk/menu_entry_items.h"

namespace tidewick::gtk {
namespace {

// A panel tells when the menu opens and closes through events on the menu's root.
gboolean onRootEvent(DbusmenuMenuitem*, const gchar* name, GVariant*, guint, gpointer delegate) {
  if (g_strcmp0(name, DBUSMENU_MENUITEM_EVENT_OPENED) == 0) static_cast<StatusMenuDelegate*>(delegate)->menuDidOpen();
  if (g_strcmp0(name, DBUSMENU_MENUITEM_EVENT_CLOSED) == 0) static_cast<StatusMenuDelegate*>(delegate)->menuDidClose();
  return FALSE;  // the library's own handling goes on
}

// Panels derive an entry's spoken name from its label by dropping the underscores the exporter doubled, so
// "Ship_release" would be read "Shiprelease"; the accessible description is read instead when there is one. The
// exported items mirror the menu's entries one for one; a tree that does not is left alone.
void describeEntries(DbusmenuMenuitem* parent, const std::vector<MenuEntry>& entries) {
  GList* children = dbusmenu_menuitem_get_children(parent);
  if (g_list_length(children) != entries.size()) return;
  auto entry = entries.begin();
  for (GList* child = children; child; child = child->next, ++entry) {
    auto* item = DBUSMENU_MENUITEM(child->data);
    if (entry->separator) continue;
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_ACCESSIBLE_DESC, entry->title.c_str());
    if (!entry->submenu.empty()) describeEntries(item, entry->submenu);
  }
}

// The library registers the item with each watcher that appears, and falls back when it goes.
void onConnectionChanged(AppIndicator*, gboolean connected, gpointer delegate) {
  static_cast<TrayHostDelegate*>(delegate)->trayHostChanged(connected ? TrayHostEvent::ItemConnected
                                                                      : TrayHostEvent::ItemDisconnected);
}

// Where no panel shows the item, the library falls back to a GtkStatusIcon. On Wayland there is no system tray for
// such an icon, and GTK prints criticals as the library sets it up; the window's Tasks menu serves there instead.
struct FallbackAwareIndicator {
  AppIndicator parent;
};
struct FallbackAwareIndicatorClass {
  AppIndicatorClass parentClass;
};

G_DEFINE_TYPE(FallbackAwareIndicator, fallback_aware_indicator, APP_INDICATOR_TYPE)

bool statusIconsCanShow() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

GtkStatusIcon* fallbackWhereShown(AppIndicator* indicator) {
  if (!statusIconsCanShow()) return nullptr;
  return APP_INDICATOR_CLASS(fallback_aware_indicator_parent_class)->fallback(indicator);
}

void unfallbackWhereShown(AppIndicator* indicator, GtkStatusIcon* icon) {
  if (icon) APP_INDICATOR_CLASS(fallback_aware_indicator_parent_class)->unfallback(indicator, icon);
}

void fallback_aware_indicator_class_init(FallbackAwareIndicatorClass* klass) {
  klass->parentClass.fallback = fallbackWhereShown;
  klass->parentClass.unfallback = unfallbackWhereShown;
}

void fallback_aware_indicator_init(FallbackAwareIndicator*) {}

AppIndicator* newIndicator(const char* id, const char* iconName) {
  // The properties app_indicator_new sets; the category by its nick.
  return APP_INDICATOR(g_object_new(fallback_aware_indicator_get_type(), "id", id, "category", "ApplicationStatus",
                                    "icon-name", iconName, nullptr));
}

}  // namespace

AyatanaStatusItem::AyatanaStatusItem(StatusMenuDelegate& delegate, const std::string& iconThemePath)
    : delegate(delegate),
      indicator(newIndicator("app.tidewick.Tidewick", kPlainIconName)),
      menu(GTK_MENU(g_object_ref_sink(gtk_menu_new()))),
      keys(gtk_accel_group_new()),
      badges(iconThemePath),
      activationTokens(ObjectPtr<GDBusConnection>{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)}.get()) {
  // Panels look up the icon's name in the desktop's data folders, which a custom prefix is not among.
  if (!iconThemePath.empty()) app_indicator_set_icon_theme_path(indicator.get(), iconThemePath.c_str());
  gtk_menu_set_accel_group(menu.get(), keys.get());
  app_indicator_set_status(indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
  // An indicator without a menu is not shown at all.
  app_indicator_set_menu(indicator.get(), menu.get());
  // Panels that announce the menu's opening get it rebuilt from the state of that moment.
  DbusmenuServer* exported = nullptr;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(indicator.get()), "dbus-menu-server")) {
    g_object_get(indicator.get(), "dbus-menu-server", &exported, nullptr);
  }
  server.reset(exported);
  if (!server) return;
  DbusmenuMenuitem* root = nullptr;
  g_object_get(server.get(), DBUSMENU_SERVER_PROP_ROOT_NODE, &root, nullptr);
  const ObjectPtr<DbusmenuMenuitem> ownedRoot{root};
  if (!root) return;
  g_signal_connect(root, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW, G_CALLBACK(onAboutToShow), this);
  g_signal_connect(root, DBUSMENU_MENUITEM_SIGNAL_EVENT, G_CALLBACK(onRootEvent), &this->delegate);
}

AyatanaStatusItem::~AyatanaStatusItem() {
  if (connectionWatch) g_signal_handler_disconnect(indicator.get(), connectionWatch);
}

void AyatanaStatusItem::watchConnection(TrayHostDelegate& delegate) {
  connectionWatch = g_signal_connect(indicator.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                                     G_CALLBACK(onConnectionChanged), &delegate);
}

void AyatanaStatusItem::setTitle(const StatusTitle& title) {
  app_indicator_set_label(indicator.get(), title.text.c_str(), title.widthGuide.c_str());
}

// Panels cache icons by name, so each badge has an icon of its own name; the label stays for panels that show it.
void AyatanaStatusItem::setBadge(const std::string& badge) {
  if (badge == shownBadge) return;
  shownBadge = badge;
  app_indicator_set_icon_full(indicator.get(), badges.iconFor(badge).c_str(), "Tidewick");
}

// The StatusNotifierItem protocol as exported here has no tool tip; its title is what panels show instead.
void AyatanaStatusItem::setTooltip(const std::string& tooltip) {
  app_indicator_set_title(indicator.get(), tooltip.c_str());
}

void AyatanaStatusItem::setMenu(const std::vector<MenuEntry>& entries) {
  const ListPtr old{gtk_container_get_children(GTK_CONTAINER(menu.get()))};
  for (GList* child = old.get(); child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  const EntryChosen chosen = [this](MenuAction action, const std::optional<Task>& task) {
    delegate.menuItemChosen(action, task, Activation{0, activationTokens.take()});
  };
  for (const MenuEntry& entry : entries) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), menuEntryItem(entry, chosen, keys.get()));
  }
  gtk_widget_show_all(GTK_WIDGET(menu.get()));
  if (!server) return;
  DbusmenuMenuitem* root = nullptr;
  g_object_get(server.get(), DBUSMENU_SERVER_PROP_ROOT_NODE, &root, nullptr);
  const ObjectPtr<DbusmenuMenuitem> ownedRoot{root};
  if (root) describeEntries(root, entries);
}

gboolean AyatanaStatusItem::onAboutToShow(gpointer, gpointer self) {
  static_cast<AyatanaStatusItem*>(self)->delegate.menuNeedsUpdate();
  return FALSE;
}

}  // namespace tidewick::gtk
