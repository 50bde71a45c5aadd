#include "gtk/tidewick_application.h"

#include <gdk/gdkwayland.h>

#include <optional>
#include <string>
#include <string_view>

#include "startup/startup_id.h"

namespace {

struct TidewickApplication {
  GtkApplication parent;
};

struct TidewickApplicationClass {
  GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(TidewickApplication, tidewick_application, GTK_TYPE_APPLICATION)

std::optional<std::string_view> lookupString(GVariant* platformData, const char* key) {
  const gchar* value = nullptr;
  if (!platformData || !g_variant_lookup(platformData, key, "&s", &value)) return std::nullopt;
  return std::string_view(value);
}

// Runs before every activate, open and action request, with what the requesting process sent along.
void tidewickApplicationBeforeEmit(GApplication* application, GVariant* platformData) {
  G_APPLICATION_CLASS(tidewick_application_parent_class)->before_emit(application, platformData);
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return;
  const std::optional<std::string> id = tidewick::startupId(lookupString(platformData, "desktop-startup-id"),
                                                            lookupString(platformData, "activation-token"));
  if (id) gdk_wayland_display_set_startup_notification_id(display, id->c_str());
}

void tidewick_application_class_init(TidewickApplicationClass* type) {
  G_APPLICATION_CLASS(type)->before_emit = tidewickApplicationBeforeEmit;
}

void tidewick_application_init(TidewickApplication*) {}

}  // namespace

namespace tidewick::gtk {

GtkApplication* newTidewickApplication(const char* id, GApplicationFlags flags) {
  auto* application =
      GTK_APPLICATION(g_object_new(tidewick_application_get_type(), "application-id", id, "flags", flags, nullptr));
  // No resources are bundled. Looking for them would hand the icon theme a resource path during start-up and so
  // load the whole theme before the first page is asked for; the window's icon loads it anyway, but later, while
  // the engine's processes start.
  g_application_set_resource_base_path(G_APPLICATION(application), nullptr);
  return application;
}

}  // namespace tidewick::gtk
