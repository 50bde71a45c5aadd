// KDE's shortcut service, org.kde.kglobalaccel on the session bus: its names, and the shortcuts a component lists.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace tidewick::desktop {

inline constexpr char kGlobalAccelName[] = "org.kde.kglobalaccel";
inline constexpr char kGlobalAccelPath[] = "/kglobalaccel";
inline constexpr char kGlobalAccelInterface[] = "org.kde.KGlobalAccel";
inline constexpr char kGlobalAccelComponent[] = "org.kde.kglobalaccel.Component";

/// One shortcut of a component, as `allShortcutInfos` lists it; keys are Qt key codes, 0 for a slot without one.
struct GlobalAccelShortcut {
  std::string name;
  std::string friendlyName;
  std::string component;
  std::string componentFriendlyName;
  std::vector<int> activeKeys;
};

/// The shortcuts of an `allShortcutInfos` reply, `(a(ssssssaiai))`: per shortcut its name, friendly name, component,
/// component's friendly name, context, context's friendly name, active keys and default keys. None for a reply of
/// another type.
std::vector<GlobalAccelShortcut> globalAccelShortcuts(GVariant* reply);

}  // namespace tidewick::desktop
