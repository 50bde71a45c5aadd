#include "desktop/xfconf_desktop_keys.h"

#include <string_view>

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

constexpr char kChannel[] = "xfce4-keyboard-shortcuts";
// Asked before a grab, on the main loop: an xfconfd that does not answer must not hold the program up for long.
constexpr int kCallTimeoutMs = 1000;

// Every property under `base` whose value is a string: "/xfwm4/custom/<Alt>space" → "popup_menu_key".
void readStrings(GDBusConnection* bus, const char* base, std::vector<DesktopKeyList>& lists, bool commands) {
  GError* error = nullptr;
  const VariantPtr reply{g_dbus_connection_call_sync(bus, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                                     "GetAllProperties", g_variant_new("(ss)", kChannel, base),
                                                     G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                     kCallTimeoutMs, nullptr, &error)};
  const ErrorPtr failed{error};
  if (!reply) return;
  const VariantPtr properties{g_variant_get_child_value(reply.get(), 0)};
  const std::string prefix = std::string(base) + "/";
  GVariantIter iter;
  g_variant_iter_init(&iter, properties.get());
  const char* name = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    const VariantPtr owned{value};
    const std::string_view property(name);
    if (!property.starts_with(prefix) || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) continue;
    const std::string accelerator(property.substr(prefix.size()));
    // A key's name holds no slash; deeper properties are not keys.
    if (accelerator.empty() || accelerator.find('/') != std::string::npos) continue;
    lists.push_back({g_variant_get_string(value, nullptr), {accelerator}, commands});
  }
}

}  // namespace

std::vector<DesktopKeyList> XfconfDesktopKeys::keyLists() {
  std::vector<DesktopKeyList> lists;
  if (!bus) return lists;
  readStrings(bus, "/xfwm4/custom", lists, false);
  readStrings(bus, "/commands/custom", lists, true);
  return lists;
}

}  // namespace tidewick::desktop
