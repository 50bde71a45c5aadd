// Which way the hot key works on this desktop, and the desktop's custom shortcut that runs Tidewick where the
// program cannot have a key itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/hot_key.h"
#include "shell/hot_key_setting.h"

namespace tidewick {

enum class HotKeyWay {
  /// Tidewick listens for the key: its own X11 grab, or the desktop's GlobalShortcuts portal.
  Listens,
  /// The desktop runs "tidewick --toggle" with a custom shortcut of its own settings, which Tidewick writes.
  DesktopShortcut,
  /// Neither: the user binds "tidewick --toggle" in the desktop's configuration (sway and other wlroots desktops).
  BindYourself,
};

/// What is known of the desktop when the way is decided.
struct HotKeyFacts {
  DisplayKind display = DisplayKind::Other;
  /// Asking the desktop's GlobalShortcuts portal showed there is none (a Wayland display's NoPortal outcome).
  bool noPortal = false;
  /// The desktop's settings hold custom shortcuts that Tidewick can write (GNOME, Cinnamon, MATE).
  bool desktopShortcuts = false;
  /// Tidewick's custom shortcut is there (made on the user's word, on this or an earlier start).
  bool shortcutInPlace = false;
};

/// Tidewick's custom shortcut, once in place, is the way on any display (the desktop runs Tidewick with the key, and
/// nothing else asks for it). Otherwise an X11 display grabs the key; a display without a grab of its own listens
/// through the portal, unless asking it showed there is none: then the desktop's custom shortcut where its settings
/// hold them, else the user's own binding.
HotKeyWay hotKeyWay(const HotKeyFacts& facts);

/// What is done to Tidewick's custom shortcut in the desktop's settings.
enum class ShortcutStep { Keep, Write, Remove };

/// `ours`: the key of Tidewick's custom shortcut, nothing when there is none; `wanted`: the hot key setting ("" for
/// none); `chosen`: the user has just chosen `wanted` in the chooser on a desktop whose way is DesktopShortcut.
/// The shortcut is made only on the user's word; once there it follows the setting, and goes with "no hot key".
ShortcutStep desktopShortcutStep(const std::optional<std::string>& ours, std::string_view wanted, bool chosen);

/// The command a custom shortcut runs: the program at `executable` (an absolute path) with --toggle, quoted for a
/// shell's word splitting where the path needs it: "/usr/bin/tidewick --toggle", "'/opt/my apps/tidewick' --toggle".
std::string toggleCommand(std::string_view executable);

/// The line of sway's configuration that binds the key: "bindsym Mod1+space exec tidewick --toggle".
std::string swayBinding(const KeyCombination& key);

/// The key `--help` names: the setting's key where the running program last kept it as working (`bound`), none
/// otherwise. `--help` reaches no running program and needs no display, so this is the best it can know.
std::optional<KeyCombination> helpHotKey(std::string_view setting, const std::optional<std::string>& bound);

/// What the chooser says of `way`, for the key named `label` ("" for none) on the desktop named `desktop` ("GNOME",
/// "" when unknown): "Tidewick listens for it", "your desktop runs Tidewick with it", or how to bind it oneself.
std::string hotKeyWayText(HotKeyWay way, const std::optional<KeyCombination>& key, std::string_view desktop);

}  // namespace tidewick
