#include "desktop/kglobalaccel_desktop_keys.h"

#include <algorithm>
#include <utility>

#include "desktop/kglobalaccel.h"
#include "handles/glib_handle.h"
#include "shell/desktop_keys.h"
#include "shell/hot_key.h"

namespace tidewick::desktop {
namespace {

// Asked before a grab, on the main loop: a kglobalaccel that answers slowly or not at all must not hold the program
// up for long, one call nor all of them (Plasma has a few dozen components).
constexpr gint64 kCallTimeoutMs = 1000;
constexpr gint64 kAllCallsMs = 3000;

// A call that never starts the service (elsewhere there is none), answered within `timeoutMs`; null on any error
// or an answer of another type.
VariantPtr call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
                const char* replyType, gint64 timeoutMs) {
  GError* error = nullptr;
  VariantPtr reply{g_dbus_connection_call_sync(bus, kGlobalAccelName, path, interface, method, nullptr,
                                               G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                               static_cast<int>(timeoutMs), nullptr, &error)};
  const ErrorPtr failed{error};
  return reply;
}

std::vector<std::string> componentPaths(GDBusConnection* bus, gint64 timeoutMs) {
  std::vector<std::string> paths;
  const VariantPtr reply = call(bus, kGlobalAccelPath, kGlobalAccelInterface, "allComponents", "(ao)", timeoutMs);
  if (!reply) return paths;
  const VariantPtr list{g_variant_get_child_value(reply.get(), 0)};
  GVariantIter iter;
  g_variant_iter_init(&iter, list.get());
  const gchar* path = nullptr;
  while (g_variant_iter_next(&iter, "&o", &path)) paths.emplace_back(path);
  return paths;
}

}  // namespace

std::vector<DesktopKeyList> KGlobalAccelDesktopKeys::keyLists() {
  std::vector<DesktopKeyList> lists;
  if (!bus) return lists;
  const gint64 deadline = g_get_monotonic_time() / 1000 + kAllCallsMs;
  auto remaining = [deadline] { return std::min(kCallTimeoutMs, deadline - g_get_monotonic_time() / 1000); };
  std::vector<std::string> ourPaths;
  for (const std::string& component : ourComponents) {
    if (std::optional<std::string> path = kglobalaccelComponentPath(component)) ourPaths.push_back(std::move(*path));
  }
  auto isOurs = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (const std::string& path : componentPaths(bus, remaining())) {
    if (isOurs(ourPaths, path)) continue;
    const gint64 left = remaining();
    if (left <= 0) break;  // what was read so far stands; the rest is left unasked
    const VariantPtr reply =
        call(bus, path.c_str(), kGlobalAccelComponent, "allShortcutInfos", "(a(ssssssaiai))", left);
    for (const GlobalAccelShortcut& shortcut : globalAccelShortcuts(reply.get())) {
      if (isOurs(ourComponents, shortcut.component)) continue;
      DesktopKeyList list{shortcut.friendlyName.empty() ? shortcut.name : shortcut.friendlyName, {}, false};
      for (const int code : shortcut.activeKeys) {
        if (std::optional<std::string> accelerator = qtKeyAccelerator(code)) {
          list.accelerators.push_back(std::move(*accelerator));
        }
      }
      if (!list.accelerators.empty()) lists.push_back(std::move(list));
    }
  }
  return lists;
}

}  // namespace tidewick::desktop
