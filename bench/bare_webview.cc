// Baseline for the desktop measurements: one GTK window holding one WebKit view with every default, nothing
// else. Whatever tidewick costs above this is its own doing.
//
//   bare_webview [--tidewick-engine] <url> [<snapshot.png>]
//
// --tidewick-engine makes the engine choices tidewick makes, with tidewick's own code where it decides: the
// rendering choice and its engine switches in the environment (the same function tidewick's start-up calls), no
// compositing where that choice says so, and web content in the sandbox. It is the floor: what the engine costs
// when used as tidewick uses it.
//
// Given a path, 3.0 s after each finished load it writes a PNG of the visible region, as tidewick does with
// --snapshot.
#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "desktop/rendering_facts.h"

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
  const bool tidewickEngine = argc > 1 && std::strcmp(argv[1], "--tidewick-engine") == 0;
  const int first = tidewickEngine ? 2 : 1;
  if (argc - first != 1 && argc - first != 2) {
    std::fprintf(stderr, "usage: %s [--tidewick-engine] <url> [<snapshot.png>]\n", argv[0]);
    return 2;
  }
  const char* url = argv[first];
  if (argc - first == 2) snapshotPath = argv[first + 1];
  // Before GTK starts, as in tidewick: GDK reads its GL switch as it opens the display.
  const tidewick::Compositing compositing =
      tidewickEngine ? tidewick::desktop::prepareEngineEnvironment().compositing : tidewick::Compositing::EngineDefault;
  gtk_init(nullptr, nullptr);
  if (tidewickEngine) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  if (compositing == tidewick::Compositing::Off) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  if (snapshotPath) g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
