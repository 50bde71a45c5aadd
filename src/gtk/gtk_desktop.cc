/*
 * Connects the program to GTK, GApplication and the session bus: it makes the web view, window,
 * tray item and menus, sends notifications and opens links. The view from makeWebView goes into
 * createWindow, and the window made there is remembered for createTasksMenu and quit, so
 * createWindow has to come before a tasks menu can exist. Menu items become application actions,
 * and notify refers to such an action by the same "app." name. The engine's and the sandbox
 * trial's environment changes are kept at hand so that openUrl, which openFile and showInFolder
 * also use, can undo them for the programs it launches.
 */
#include "gtk/gtk_desktop.h"

#include <gdk/gdkwayland.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <utility>

#include "desktop/dbus_launcher_entry.h"
#include "desktop/file_manager.h"
#include "desktop/sandbox_probe.h"
#include "desktop/spelling_dictionaries.h"
#include "desktop/system_watch.h"
#include "desktop/tray_host_watch.h"
#include "gtk/ayatana_status_item.h"
#include "gtk/gtk_tasks_menu.h"
#include "gtk/gtk_web_view.h"
#include "gtk/x11_hot_key.h"
#include "handles/glib_handle.h"
#include "shell/hot_key_notice.h"
#include "startup/web_inspector.h"
#include "web/spell_checking.h"

namespace tidewick::gtk {
namespace {

// What the "activate" handler of one menu item needs. The delegate is borrowed and must outlive
// the action; the struct itself belongs to the signal connection.
struct MenuActionTarget {
  ApplicationDelegate* commands;
  MainMenuAction action;
};

void onMenuAction(GSimpleAction*, GVariant*, gpointer data) {
  auto* target = static_cast<MenuActionTarget*>(data);
  target->commands->perform(target->action);
}

// Runs when GLib drops the closure, with the action or on disconnecting, so the target lives
// exactly as long as the handler that reads it.
void deleteMenuActionTarget(gpointer data, GClosure*) { delete static_cast<MenuActionTarget*>(data); }

// Blocks the caller for up to two seconds. An error or a timeout gives no reply and counts as "no
// owner".
bool nameHasOwner(GDBusConnection* bus, const char* name) {
  const VariantPtr reply{g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)};
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

// True for a service the bus can start on demand, even when it is not running yet. This also waits
// up to two seconds, and a failed call counts as false.
bool nameIsActivatable(GDBusConnection* bus, const char* name) {
  const VariantPtr reply{g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)};
  if (!reply) return false;
  // The reply is a tuple, "(as)", whose single child is the array of names.
  const VariantPtr names{g_variant_get_child_value(reply.get(), 0)};
  const gsize count = g_variant_n_children(names.get());
  for (gsize i = 0; i < count; ++i) {
    const VariantPtr each{g_variant_get_child_value(names.get(), i)};
    if (g_strcmp0(g_variant_get_string(each.get(), nullptr), name) == 0) return true;
  }
  return false;
}

// GApplication hands notifications to GTK's own notification service where it runs, to the freedesktop
// notification server otherwise, and cannot tell whether anything showed them.
bool notificationServerRuns(GDBusConnection* bus) {
  if (!bus) return false;
  // Stops at the first yes, so a running server costs one or two calls. With a bus that never
  // answers, the three calls can hold the main loop for about six seconds.
  return nameHasOwner(bus, "org.gtk.Notifications") || nameHasOwner(bus, "org.freedesktop.Notifications") ||
         nameIsActivatable(bus, "org.freedesktop.Notifications");
}

// Goes by the display GDK opened, not by the session type: a program running through XWayland in a
// Wayland session counts as X11. No display at all gives Other.
DisplayKind openedDisplayKind() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) return DisplayKind::X11;
  if (display && GDK_IS_WAYLAND_DISPLAY(display)) return DisplayKind::Wayland;
  return DisplayKind::Other;
}

}  // namespace

GtkDesktop::GtkDesktop(GtkApplication* application, desktop::EngineEnvironment engine,
                       desktop::SandboxTrialRun& sandboxTrial)
    : application(application), engine(std::move(engine)), sandboxTrial(sandboxTrial) {}

// The size of the work area in GDK's logical pixels, without the space panels reserve: a 1920×1080
// monitor with a 40 pixel panel along the bottom gives 1920×1040. The area's position is dropped.
std::optional<Size> GtkDesktop::visibleScreenFrame() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display need not name a primary monitor, and Wayland normally does not, so the first one
  // stands in.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return Size{static_cast<double>(area.width), static_cast<double>(area.height)};
}

void GtkDesktop::installMainMenu(const std::vector<MainMenu>& menus, ApplicationDelegate& commands) {
  ObjectPtr<GMenu> bar{g_menu_new()};
  for (const MainMenu& menu : menus) {
    ObjectPtr<GMenu> submenu{g_menu_new()};
    ObjectPtr<GMenu> section{g_menu_new()};
    for (const MainMenuItem& item : menu.items) {
      // GMenu has no separator item; GTK draws the line between sections instead. A separator
      // therefore closes the section being filled and starts another: Open, separator, Quit
      // becomes the sections [Open] and [Quit].
      if (item.separator) {
        g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
        // The submenu holds its own reference to the section just appended, so this releases only
        // ours.
        section.reset(g_menu_new());
        continue;
      }
      const std::string name = actionName(item.action);
      const ObjectPtr<GSimpleAction> action{g_simple_action_new(name.c_str(), nullptr)};
      g_signal_connect_data(action.get(), "activate", G_CALLBACK(onMenuAction),
                            new MenuActionTarget{&commands, item.action}, deleteMenuActionTarget, GConnectFlags(0));
      // Actions are keyed by name. If two items share an action, the later one replaces the
      // earlier here, and its accelerators replace the earlier ones below.
      g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
      const std::string detailed = "app." + name;
      g_menu_append(section.get(), item.title.c_str(), detailed.c_str());
      std::vector<const char*> accelerators;
      for (const std::string& accelerator : item.accelerators) accelerators.push_back(accelerator.c_str());
      // GTK reads the array up to this null. An item without accelerators passes the null alone,
      // which clears any keys the action had.
      accelerators.push_back(nullptr);
      gtk_application_set_accels_for_action(application, detailed.c_str(), accelerators.data());
    }
    // No separator follows the last items, so their section is appended here.
    g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
    g_menu_append_submenu(bar.get(), menu.title.c_str(), G_MENU_MODEL(submenu.get()));
  }
  gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
}

std::unique_ptr<WebView> GtkDesktop::makeWebView(WebViewDelegate& delegate) {
  // Decided here, in the first instance only, as the one web view is made: a second launch that hands its request
  // over prints nothing.
  WebViewSetup setup{engine.compositing, sandboxTrial.decide(openedDisplayKind()), {}, false};
  // Has to wait for the sandbox decision above and come before the view is constructed below.
  if (!setup.sandboxed) desktop::takeBackOutsideSandbox(engine);
  setup.spellingLanguages =
      spellCheckingLanguages(desktop::sessionLanguageNames(), desktop::installedSpellingDictionaries());
  // An unset variable becomes nullopt while one set to nothing stays an empty string, so
  // webInspectorWanted can tell the two apart.
  const char* inspector = g_getenv(std::string(kWebInspectorSwitch).c_str());
  setup.webInspector = webInspectorWanted(inspector ? std::optional<std::string>(inspector) : std::nullopt);
  return std::make_unique<GtkWebView>(setup, delegate, notifications());
}

// Made on first use and then reused, so the web view's notifications and those of
// notifyWithButtons go through one object.
desktop::ApplicationNotifications& GtkDesktop::notifications() {
  if (!applicationNotifications) {
    applicationNotifications = std::make_unique<desktop::ApplicationNotifications>(G_APPLICATION(application));
  }
  return *applicationNotifications;
}

std::unique_ptr<Window> GtkDesktop::createWindow(const WindowSettings& settings, WebView& content,
                                                 WindowDelegate& delegate) {
  // The cast is unchecked: `content` must be a view that makeWebView returned.
  auto created = std::make_unique<GtkMainWindow>(application, settings, static_cast<GtkWebView&>(content).widget(),
                                                 visibleScreenFrame(), delegate, grabFocus);
  // The caller owns the window; this pointer only borrows it, so the window must still exist when
  // createTasksMenu or quit runs.
  window = created.get();
  return created;
}

std::unique_ptr<StatusItem> GtkDesktop::createStatusItem(StatusMenuDelegate& delegate) {
  // Where no panel hosts StatusNotifierItems the indicator falls back to a classic tray icon by itself (on X11).
  return std::make_unique<AyatanaStatusItem>(delegate, iconThemePath);
}

std::unique_ptr<Registration> GtkDesktop::watchTrayHost(TrayHostDelegate& delegate) {
  return std::make_unique<desktop::TrayHostWatch>(delegate);
}

std::unique_ptr<TasksMenu> GtkDesktop::createTasksMenu(TasksMenuDelegate& delegate) {
  // Null before createWindow has run, or when the window has no menu bar to put the menu in.
  if (!window || !window->menuBar()) return nullptr;
  return std::make_unique<GtkTasksMenu>(window->menuBar(), delegate);
}

std::unique_ptr<LauncherEntry> GtkDesktop::exportLauncherEntry(const LauncherCount& initial) {
  GDBusConnection* connection = g_application_get_dbus_connection(G_APPLICATION(application));
  if (!connection) return nullptr;
  return std::make_unique<desktop::DBusLauncherEntry>(connection, initial);
}

std::unique_ptr<HotKey> GtkDesktop::registerHotKey(const std::string& accelerator,
                                                   std::function<void(Activation)> pressed,
                                                   std::function<void(HotKeyOutcome)> outcome) {
  // False for the first registration and true for later ones, whether or not the first succeeded.
  // It is read before the flag is set on the next line.
  const bool keyChanged = hotKeyAskedBefore;
  hotKeyAskedBefore = true;
  return makeHotKeyRegistration(accelerator, keyChanged, std::move(pressed), std::move(outcome), grabFocus);
}

DisplayKind GtkDesktop::displayKind() { return openedDisplayKind(); }

// For example "ubuntu:GNOME wayland": the variable's whole value, then the backend GDK opened. An
// unset or empty variable gives "unknown", and without an X11 or Wayland display nothing is added.
std::string GtkDesktop::desktopName() {
  const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
  std::string name = desktop && *desktop ? desktop : "unknown";
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) {
    name += " x11";
  } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
    name += " wayland";
  }
  return name;
}

void GtkDesktop::notify(const std::string& title, const std::string& body, const std::string& button,
                        MainMenuAction action) {
  if (!notificationServerRuns(g_application_get_dbus_connection(G_APPLICATION(application)))) {
    // With no server to show it, the notice goes to standard error, so its text is not lost.
    std::fprintf(stderr, "%s\n", hotKeyNoticeLine({title, body}).c_str());
    return;
  }
  const ObjectPtr<GNotification> notification{g_notification_new(title.c_str())};
  g_notification_set_body(notification.get(), body.c_str());
  // Notifications can activate only application actions, hence the "app." prefix. The name must
  // match one registered as in installMainMenu, or choosing the notice does nothing.
  const std::string detailed = "app." + actionName(action);
  g_notification_add_button(notification.get(), button.c_str(), detailed.c_str());
  g_notification_set_default_action(notification.get(), detailed.c_str());
  // One id: a notice sent again replaces the one before rather than stacking.
  g_application_send_notification(G_APPLICATION(application), "hot-key", notification.get());
}

std::unique_ptr<Registration> GtkDesktop::watchSleepAndNetwork(SystemDelegate& delegate) {
  return std::make_unique<desktop::SystemWatch>(delegate);
}

void GtkDesktop::openUrl(const std::string& url) {
  // The engine's switches were meant for this program's own web view, not for the user's browser.
  const ObjectPtr<GAppLaunchContext> context{g_app_launch_context_new()};
  // Changes to the launch context reach only the launched program; this process keeps its own
  // environment.
  for (const std::string& name : engine.switchesSet) g_app_launch_context_unsetenv(context.get(), name.c_str());
  // The display's names chosen for the sandbox too.
  for (const auto& [name, value] : sandboxTrial.originalDisplayEnvironment()) {
    // A value is what the variable held originally and is put back; no value means it was not set,
    // so it is removed rather than left empty.
    if (value) {
      g_app_launch_context_setenv(context.get(), name.c_str(), value->c_str());
    } else {
      g_app_launch_context_unsetenv(context.get(), name.c_str());
    }
  }
  // Whether a handler took it is not looked at: the page stays either way.
  g_app_info_launch_default_for_uri_async(url.c_str(), context.get(), nullptr, nullptr, nullptr);
}

// Unlike notify, this drops the message silently when no server runs, and no button's callback is
// called.
void GtkDesktop::notifyWithButtons(const std::string& id, const std::string& title, const std::string& body,
                                   std::vector<NotificationButton> buttons) {
  // GLib warns on standard error when no server takes it.
  if (!notificationServerRuns(g_application_get_dbus_connection(G_APPLICATION(application)))) return;
  std::vector<desktop::ApplicationNotifications::Button> shown;
  for (NotificationButton& button : buttons) shown.push_back({std::move(button.label), std::move(button.chosen)});
  // Choosing the notification itself does what its first button does.
  std::function<void()> clicked = shown.empty() ? std::function<void()>() : shown.front().chosen;
  // `clicked` was copied from the first button before `shown` is moved away here; with no buttons
  // it is an empty function.
  notifications().show(id, title, body, std::move(clicked), std::move(shown));
}

void GtkDesktop::openFile(const std::string& path) {
  const GCharPtr uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
  if (uri) openUrl(uri.get());
}

void GtkDesktop::showInFolder(const std::string& path) {
  // The callback captures this object, which must be alive whenever it is called. Folders opened
  // that way get the cleaned environment of openUrl.
  desktop::showInFileManager(g_application_get_dbus_connection(G_APPLICATION(application)), path,
                             [this](const std::string& folderUri) { openUrl(folderUri); });
}

void GtkDesktop::quit() {
  if (window) window->saveFrame();
  // A message window holds its own main loop until it is answered, and the application's loop cannot end inside
  // it: every window but the main one is closed, which answers it as its close button would (Cancel).
  const ListPtr toplevels{gtk_window_list_toplevels()};
  for (GList* item = toplevels.get(); item; item = item->next) {
    GtkWindow* other = GTK_WINDOW(item->data);
    // Left alone are the main window, popups such as menus and tool tips, and plugs, which are
    // embedded in another program's window, as the classic tray icon on X11 is. Without a main
    // window the first test matches nothing.
    if ((window && other == window->gtkWindow()) || gtk_window_get_window_type(other) != GTK_WINDOW_TOPLEVEL ||
        GTK_IS_PLUG(other)) {
      continue;
    }
    // This queues the close instead of destroying the window at once, so the list stays valid
    // during the walk. A message window's own loop then handles the close and returns.
    gtk_window_close(other);
  }
  g_application_quit(G_APPLICATION(application));
}

}  // namespace tidewick::gtk
