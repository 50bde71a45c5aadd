// Baseline for the desktop measurements: one GTK window holding one WebKit view with every default, nothing
// else. Whatever tidewick costs above this is its own doing.
//
//   bare_webview <url> [<snapshot.png>]
//
// Given a path, 3.0 s after each finished load it writes a PNG of the visible region, as tidewick does with
// --snapshot.
#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr int kWidth = 1360;
constexpr int kHeight = 900;
constexpr unsigned kSnapshotDelayMilliseconds = 3000;

const char* snapshotPath = nullptr;

void onSnapshot(GObject* source, GAsyncResult* result, gpointer) {
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (!surface) return;
  cairo_surface_write_to_png(surface, snapshotPath);
  cairo_surface_destroy(surface);
}

gboolean takeSnapshot(gpointer view) {
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, onSnapshot, nullptr);
  return G_SOURCE_REMOVE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) g_timeout_add(kSnapshotDelayMilliseconds, takeSnapshot, view);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <url> [<snapshot.png>]\n", argv[0]);
    return 2;
  }
  if (argc == 3) snapshotPath = argv[2];
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  if (snapshotPath) g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
