#include "gtk/gtk_window.h"

#include <gdk/gdkwayland.h>

#include <cmath>

#include "gtk/gobject_ptr.h"

namespace tidewick::gtk {
namespace {

// A global key grab takes the focus away a moment before the hot key's handler runs; a window that lost it
// this recently still counts as the one in use.
constexpr gint64 kGrabFocusLossMicroseconds = 250 * 1000;

std::string frameFilePath() {
  GCharPtr path{g_build_filename(g_get_user_state_dir(), "tidewick", "window.ini", nullptr)};
  return path.get();
}

}  // namespace

GtkMainWindow::GtkMainWindow(GtkApplication* application, const WindowSettings& settings, GtkWidget* content,
                             AppDelegate& delegate)
    : window(GTK_WINDOW(gtk_application_window_new(application))),
      controller(delegate),
      frameFile(frameFilePath()),
      frameName(settings.frameName) {
  gtk_window_set_title(window, settings.title.c_str());
  int width = static_cast<int>(std::lround(settings.contentSize.width));
  int height = static_cast<int>(std::lround(settings.contentSize.height));
  // A size kept from an earlier run wins over the computed one; the window is centred either way.
  GKeyFile* keyFile = g_key_file_new();
  if (g_key_file_load_from_file(keyFile, frameFile.c_str(), G_KEY_FILE_NONE, nullptr)) {
    const int savedWidth = g_key_file_get_integer(keyFile, frameName.c_str(), "width", nullptr);
    const int savedHeight = g_key_file_get_integer(keyFile, frameName.c_str(), "height", nullptr);
    if (savedWidth > 0 && savedHeight > 0) {
      width = savedWidth;
      height = savedHeight;
    }
  }
  g_key_file_unref(keyFile);
  gtk_window_set_default_size(window, width, height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), content);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(onActiveChanged), this);
}

void GtkMainWindow::present(const Activation& by) {
  // A Wayland compositor lets the window forward with the token the request came with; GDK hands the display's
  // startup id over as that token when it focuses the window, and forgets it then.
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!by.token.empty() && GDK_IS_WAYLAND_DISPLAY(display)) {
    gdk_wayland_display_set_startup_notification_id(display, by.token.c_str());
  }
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present_with_time(window, by.time ? by.time : gtk_get_current_event_time());
}

void GtkMainWindow::hide() {
  saveFrame();
  gtk_widget_hide(GTK_WIDGET(window));
}

void GtkMainWindow::minimize() { gtk_window_iconify(window); }

void GtkMainWindow::close() { gtk_window_close(window); }

bool GtkMainWindow::isVisible() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return false;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return !surface || !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkMainWindow::isActive() {
  if (gtk_window_is_active(window)) return true;
  return deactivatedAt != 0 && g_get_monotonic_time() - deactivatedAt < kGrabFocusLossMicroseconds;
}

void GtkMainWindow::saveFrame() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  GKeyFile* keyFile = g_key_file_new();
  g_key_file_load_from_file(keyFile, frameFile.c_str(), G_KEY_FILE_NONE, nullptr);
  g_key_file_set_integer(keyFile, frameName.c_str(), "width", width);
  g_key_file_set_integer(keyFile, frameName.c_str(), "height", height);
  GCharPtr directory{g_path_get_dirname(frameFile.c_str())};
  g_mkdir_with_parents(directory.get(), 0700);
  g_key_file_save_to_file(keyFile, frameFile.c_str(), nullptr);
  g_key_file_unref(keyFile);
}

gboolean GtkMainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing only hides: the page, its scroll position and the chat survive.
  return !static_cast<GtkMainWindow*>(self)->controller.windowShouldClose();
}

void GtkMainWindow::onActiveChanged(GObject*, GParamSpec*, gpointer self) {
  auto* main = static_cast<GtkMainWindow*>(self);
  main->deactivatedAt = gtk_window_is_active(main->window) ? 0 : g_get_monotonic_time();
}

}  // namespace tidewick::gtk
