#include "gtk/gtk_window.h"

#include <gdk/gdkwayland.h>
#include <gtk/gtkx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/window_state_file.h"
#include "handles/glib_handle.h"
#include "shell/window_geometry.h"

namespace tidewick::gtk {

GtkMainWindow::GtkMainWindow(GtkApplication* application, const WindowSettings& settings, GtkWidget* content,
                             std::optional<Size> workArea, WindowDelegate& delegate, KeyGrabFocus& grabFocus)
    : window(GTK_WINDOW(gtk_application_window_new(application))),
      delegate(delegate),
      grabFocus(grabFocus),
      frameFile(desktop::windowStateFilePath()),
      frameName(settings.frameName),
      content(content),
      findBar(GTK_SEARCH_BAR(gtk_search_bar_new())),
      findEntry(GTK_ENTRY(gtk_search_entry_new())),
      findStatus(GTK_LABEL(gtk_label_new(""))) {
  gtk_window_set_title(window, settings.title.c_str());
  // The menu bar is ours rather than the application window's, so that its height is known: it adds to the window
  // and the page keeps the whole computed size.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int menuBarHeight = 0;
  if (GMenuModel* model = gtk_application_get_menubar(application)) {
    GtkWidget* menuBar = gtk_menu_bar_new_from_model(model);
    bar = GTK_MENU_SHELL(menuBar);
    gtk_box_pack_start(GTK_BOX(layout), menuBar, FALSE, FALSE, 0);
    gtk_widget_show_all(menuBar);
    gtk_widget_get_preferred_height(menuBar, nullptr, &menuBarHeight);
  }
  // The find bar sits above the page and takes no room while it is closed.
  GtkWidget* findRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_entry_set_width_chars(findEntry, 30);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(findEntry)), settings.findFieldName.c_str());
  gtk_box_pack_start(GTK_BOX(findRow), GTK_WIDGET(findEntry), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(findRow), GTK_WIDGET(findStatus), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(findBar), findRow);
  // Escape in the field closes the bar.
  gtk_search_bar_connect_entry(findBar, findEntry);
  gtk_search_bar_set_show_close_button(findBar, TRUE);
  g_signal_connect(findEntry, "search-changed", G_CALLBACK(onFindChanged), this);
  g_signal_connect(findEntry, "activate", G_CALLBACK(onFindNext), this);
  g_signal_connect(findEntry, "next-match", G_CALLBACK(onFindNext), this);
  g_signal_connect(findEntry, "previous-match", G_CALLBACK(onFindPrevious), this);
  g_signal_connect(findEntry, "key-press-event", G_CALLBACK(onFindKeyPress), this);
  g_signal_connect(findBar, "notify::search-mode-enabled", G_CALLBACK(onFindModeChanged), this);
  gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(findBar), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(layout), content, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);

  int width = static_cast<int>(std::lround(settings.contentSize.width));
  int height = static_cast<int>(std::lround(settings.contentSize.height)) + menuBarHeight;
  // A size kept from an earlier run wins over the computed one, as far as the screen has room for it; the window
  // is centred either way.
  std::optional<Size> saved;
  const KeyFilePtr keyFileFile{g_key_file_new()};
  GKeyFile* keyFile = keyFileFile.get();
  if (g_key_file_load_from_file(keyFile, frameFile.c_str(), G_KEY_FILE_NONE, nullptr)) {
    saved = Size{static_cast<double>(g_key_file_get_integer(keyFile, frameName.c_str(), "width", nullptr)),
                 static_cast<double>(g_key_file_get_integer(keyFile, frameName.c_str(), "height", nullptr))};
  }
  if (const std::optional<Size> restored = restoredWindowSize(saved, workArea)) {
    width = static_cast<int>(std::lround(restored->width));
    height = static_cast<int>(std::lround(restored->height));
  }
  gtk_window_set_default_size(window, width, height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), this);
  // Focus leaving any of the program's windows is noted, for the hot key's grab; see isActive().
  focusOutSignal = g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET);
  focusOutHook = g_signal_add_emission_hook(focusOutSignal, 0, onFocusOut, &grabFocus, nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), this);
}

GtkMainWindow::~GtkMainWindow() { g_signal_remove_emission_hook(focusOutSignal, focusOutHook); }

void GtkMainWindow::present(const Activation& by) {
  // A Wayland compositor lets the window forward with the token the request came with; GDK hands the display's
  // startup id over as that token when it focuses the window, and forgets it then.
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!by.token.empty() && GDK_IS_WAYLAND_DISPLAY(display)) {
    gdk_wayland_display_set_startup_notification_id(display, by.token.c_str());
  }
  gtk_widget_show_all(GTK_WIDGET(window));
  const guint32 when = by.time ? by.time : gtk_get_current_event_time();
  gtk_window_present_with_time(window, when);
  // The windows hidden with the application come back in front of it, a dialog above its window.
  std::vector<GtkWidget*> others = std::move(hiddenWithApplication);
  hiddenWithApplication.clear();
  for (GtkWidget* other : others) {
    g_signal_handlers_disconnect_by_func(other, reinterpret_cast<gpointer>(onHiddenWindowDestroyed), this);
    gtk_widget_show(other);
    gtk_window_present_with_time(GTK_WINDOW(other), when);
  }
}

void GtkMainWindow::hide() {
  saveFrame();
  gtk_widget_hide(GTK_WIDGET(window));
}

void GtkMainWindow::hideApplication() {
  const ListPtr toplevels{gtk_window_list_toplevels()};
  for (GList* item = toplevels.get(); item; item = item->next) {
    GtkWidget* other = GTK_WIDGET(item->data);
    // Menus and tooltips are pop-ups and go away by themselves; a tray icon's window is not on screen as a window.
    if (other == GTK_WIDGET(window) || !gtk_widget_get_mapped(other) ||
        gtk_window_get_window_type(GTK_WINDOW(other)) != GTK_WINDOW_TOPLEVEL || GTK_IS_PLUG(other)) {
      continue;
    }
    g_signal_connect(other, "destroy", G_CALLBACK(onHiddenWindowDestroyed), this);
    hiddenWithApplication.push_back(other);
    gtk_widget_hide(other);
  }
  hide();
  // A startup id that came with the request that hid the window brought nothing forward; it must not serve a
  // later, unrelated request.
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_WAYLAND_DISPLAY(display)) gdk_wayland_display_set_startup_notification_id(display, nullptr);
}

void GtkMainWindow::minimize() { gtk_window_iconify(window); }

void GtkMainWindow::close() { gtk_window_close(window); }

bool GtkMainWindow::isVisible() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return false;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return !surface || !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkMainWindow::isActive() {
  bool active = false;
  const ListPtr toplevels{gtk_window_list_toplevels()};
  for (GList* item = toplevels.get(); item && !active; item = item->next) {
    active = gtk_window_is_active(GTK_WINDOW(item->data));
  }
  return active || grabFocus.stillInUse(MonotonicTime(g_get_monotonic_time()));
}

void GtkMainWindow::showFindBar() {
  gtk_search_bar_set_search_mode(findBar, TRUE);
  // The bar's field is realized only as it is first revealed, a frame later; the release of the key that opened it
  // goes to the focus at once, and GTK refuses events for a widget not yet realized.
  gtk_widget_realize(GTK_WIDGET(findEntry));
  // Focusing an entry selects its text, so typing replaces the last search.
  gtk_widget_grab_focus(GTK_WIDGET(findEntry));
}

void GtkMainWindow::setFindStatus(const std::string& status) { gtk_label_set_text(findStatus, status.c_str()); }

void GtkMainWindow::onFindChanged(GtkSearchEntry* entry, gpointer self) {
  static_cast<GtkMainWindow*>(self)->delegate.findBarTextChanged(gtk_entry_get_text(GTK_ENTRY(entry)));
}

void GtkMainWindow::onFindNext(GtkWidget*, gpointer self) { static_cast<GtkMainWindow*>(self)->delegate.findBarNext(); }

void GtkMainWindow::onFindPrevious(GtkWidget*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->delegate.findBarPrevious();
}

gboolean GtkMainWindow::onFindKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  // Enter is the entry's "activate"; Shift+Enter has no signal of its own.
  const bool enter =
      event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter;
  const GdkModifierType modifiers =
      GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK);
  if (!enter || !(event->state & GDK_SHIFT_MASK) || modifiers != 0) return FALSE;
  static_cast<GtkMainWindow*>(self)->delegate.findBarPrevious();
  return TRUE;
}

void GtkMainWindow::onFindModeChanged(GObject*, GParamSpec*, gpointer self) {
  auto* main = static_cast<GtkMainWindow*>(self);
  if (gtk_search_bar_get_search_mode(main->findBar)) return;
  // The next opening starts afresh; emptying the field tells the delegate too, before it hears of the close.
  gtk_entry_set_text(main->findEntry, "");
  main->delegate.findBarClosed();
  gtk_widget_grab_focus(main->content);
}

void GtkMainWindow::saveFrame() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  updateFrameFile([&](GKeyFile* keyFile) {
    g_key_file_set_integer(keyFile, frameName.c_str(), "width", width);
    g_key_file_set_integer(keyFile, frameName.c_str(), "height", height);
  });
}

void GtkMainWindow::updateFrameFile(const std::function<void(GKeyFile*)>& change) {
  desktop::updateKeyFile(frameFile, change);
}

gboolean GtkMainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing only hides: the page, its scroll position and the chat survive.
  return !static_cast<GtkMainWindow*>(self)->delegate.windowShouldClose();
}

gboolean GtkMainWindow::onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // GTK tries menu accelerators before the focused widget; a web app's own key handling comes first here. The web
  // view takes every key at once and hands back the ones its page left alone, which then arrive here again and
  // find the page declining them: only then does a menu accelerator act.
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  // What the window's own key press would do last; going on to it would hand the key to the page a second time.
  gtk_bindings_activate_event(G_OBJECT(widget), event);
  return TRUE;
}

void GtkMainWindow::onHiddenWindowDestroyed(GtkWidget* other, gpointer self) {
  std::vector<GtkWidget*>& hidden = static_cast<GtkMainWindow*>(self)->hiddenWithApplication;
  hidden.erase(std::remove(hidden.begin(), hidden.end(), other), hidden.end());
}

gboolean GtkMainWindow::onFocusOut(GSignalInvocationHint*, guint, const GValue* values, gpointer grabFocus) {
  // Any window of the program: a dialog in front loses the focus to the grab just as the main window does.
  if (GTK_IS_WINDOW(g_value_get_object(&values[0]))) {
    static_cast<KeyGrabFocus*>(grabFocus)->focusLost(MonotonicTime(g_get_monotonic_time()));
  }
  return TRUE;
}

}  // namespace tidewick::gtk
